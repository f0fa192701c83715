/*
 * Turns a JSON description of how the local SDKs behave into a Scenario, then answers per-unit
 * questions from it. Load reads and parses the file and hands the object to FromJson, which fills
 * the general, analytics and attribution fields at once but keeps the blocks under "adUnits" as
 * raw JSON. ForUnit later merges those blocks for one unit through ReadUnit, the same reader
 * FromJson uses to check them. A bad field leaves the value before it in place, so one mistake
 * does not discard the rest.
 */
#include "sdk/Scenario.h"

#include <fstream>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "sdk/JsonFields.h"

namespace sdk {
namespace {

using nlohmann::json;

// Builds a separate list and assigns it at the end, so a value that is not a list leaves out
// untouched. A bad entry is reported and skipped while its neighbours stay: ["displayed", "oops",
// "hidden"] gives Displayed, Hidden. An empty list, or one with only bad entries, empties out, and
// StepsFor then falls back to the format's default.
void ReadSteps(const json& list, std::vector<AdStep>& out, JsonFields& f) {
    if (!list.is_array()) {
        f.Wrong("order", "a list");
        return;
    }
    std::vector<AdStep> steps;
    for (const json& s : list) {
        const std::string name = s.is_string() ? s.get<std::string>() : "";
        if (name == "displayed") steps.push_back(AdStep::Displayed);
        else if (name == "revenue") steps.push_back(AdStep::Revenue);
        else if (name == "reward") steps.push_back(AdStep::Reward);
        else if (name == "clicked") steps.push_back(AdStep::Clicked);
        else if (name == "hidden") steps.push_back(AdStep::Hidden);
        else f.Wrong("order", "\"displayed\", \"revenue\", \"reward\", \"clicked\" or \"hidden\" in the list");
    }
    out = std::move(steps);
}

// Writes into u only what the block gives, so calling it with several blocks on the same u merges
// them, the later one winning.
void ReadUnit(const json& block, const std::string& where, bool report, AdUnitScenario& u) {
    JsonFields f(block, where, report);
    if (f.Has("fill")) {
        const json& v = block.at("fill");
        // A JSON boolean is not a number, so it needs its own branch. A number outside 0 to 1,
        // such as 1.5, is reported and u keeps the fill it came with.
        if (v.is_boolean()) u.fill = v.get<bool>() ? 1 : 0;
        else if (v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1) u.fill = v.get<double>();
        else f.Wrong("fill", "true, false or a chance from 0 to 1");
    }
    f.Int("failFirst", u.failFirst);
    f.Int("errorCode", u.errorCode);
    f.Text("errorMessage", u.errorMessage);
    f.Seconds("latency", u.latency);
    f.Bool("noAnswer", u.noAnswer);
    f.Bool("displayFails", u.displayFails);
    f.Bool("offline", u.offline);
    if (f.Has("order")) ReadSteps(block.at("order"), u.order, f);
    f.Seconds("duration", u.duration);
    f.Seconds("rewardAfter", u.rewardAfter);
    f.Text("rewardLabel", u.rewardLabel);
    f.Int("rewardAmount", u.rewardAmount);
    f.Number("revenue", u.revenue);
    f.Bool("revenueInfoAbsent", u.revenueInfoAbsent);
    f.Text("networkName", u.networkName);
    f.Text("networkPlacement", u.networkPlacement);
    f.Text("placement", u.placement);
    f.Seconds("refresh", u.refresh);
    f.ReportUnknown();
}

}  // namespace

std::vector<AdStep> AdUnitScenario::StepsFor(AdFormat format) const {
    // A scripted order is returned as it stands for every format, so it is not checked against the
    // format.
    if (!order.empty()) return order;
    if (format == AdFormat::Rewarded) return {AdStep::Displayed, AdStep::Revenue, AdStep::Reward, AdStep::Hidden};
    return {AdStep::Displayed, AdStep::Revenue, AdStep::Hidden};
}

Scenario Scenario::Load(const std::string& path) {
    if (path.empty()) return Scenario{};
    std::string what, text;
    if (!engine::json::ReadText(path, text, what)) {
        engine::LogError(path + ": scenario file " + (what == "cannot be read" ? std::string("not found") : what) +
                         "; every advertisement works after a short delay");
        return Scenario{};
    }
    auto parsed = engine::json::Parse(text, what);
    if (!parsed || !parsed->is_object()) {
        // The reason in brackets is added only when parsing failed; a file holding a valid list,
        // for example, has no parse error to quote.
        engine::LogError(path + ": scenario is not a JSON object" + (parsed ? std::string() : " (" + what + ")") +
                         "; every advertisement works after a short delay");
        return Scenario{};
    }
    const json& j = *parsed;
    return FromJson(j, path);
}

Scenario Scenario::FromJson(const json& j, const std::string& source) {
    Scenario s;
    // Load has already checked this, but FromJson is public and may be given any JSON value.
    if (!j.is_object()) {
        engine::LogError(source + ": scenario is not a JSON object");
        return s;
    }
    JsonFields top(j, source, true);
    top.Bool("offline", s.offline);
    if (const json* ads = top.Object("ads")) {
        JsonFields f(*ads, source + ".ads", true);
        f.Seconds("initDelay", s.initDelay);
        f.Bool("initNoAnswer", s.initNoAnswer);
        f.Number("bannerHeightDp", s.bannerHeightDp);
        f.ReportUnknown();
    }
    if (const json* units = top.Object("adUnits")) {
        for (const auto& [key, block] : units->items()) {
            const std::string where = source + ".adUnits." + key;
            if (!block.is_object()) {
                engine::LogError(where + ": expected an object");
                continue;
            }
            // The result is discarded: this pass runs for its error lines, with report true.
            // ForUnit reads the same block again with report false.
            AdUnitScenario check;
            ReadUnit(block, where, true, check);
            // The raw block is kept, not the parsed struct, because a struct cannot tell a field
            // that was given from one at its default, and merging needs that. Blocks that are not
            // objects were skipped above, so ForUnit meets only objects.
            s.adUnits_[key] = block;
        }
    }
    if (const json* a = top.Object("analytics")) {
        JsonFields f(*a, source + ".analytics", true);
        // Starts as the default's name, so the parse below has a name to work on even when the key
        // is absent.
        std::string status = ToString(s.analytics.dependencyStatus);
        f.Text("dependencyStatus", status);
        if (auto parsed = ParseDependencyStatus(status)) s.analytics.dependencyStatus = *parsed;
        else f.Wrong("dependencyStatus", "a dependency status name");
        f.Seconds("delay", s.analytics.delay);
        f.ReportUnknown();
    }
    if (const json* a = top.Object("attribution")) {
        JsonFields f(*a, source + ".attribution", true);
        AttributionScenario& at = s.attribution;
        f.Choice("conversion", at.conversion, {"success", "fail", "none"});
        f.Text("conversionData", at.conversionData);
        f.Text("conversionError", at.conversionError);
        f.Choice("appOpenAttribution", at.appOpenAttribution, {"success", "fail", "none"});
        f.Text("appOpenData", at.appOpenData);
        f.Text("appOpenError", at.appOpenError);
        f.Seconds("delay", at.delay);
        f.ReportUnknown();
    }
    top.ReportUnknown();
    return s;
}

// Starts from the defaults and lays the blocks over them, the most specific last. With "default"
// giving latency 1 and fill 0, and "rewarded" giving fill 0.5, a rewarded unit without its own
// block gets latency 1 and fill 0.5. Keys without a block are passed over.
AdUnitScenario Scenario::ForUnit(AdFormat format, const std::string& adUnitId) const {
    AdUnitScenario u;
    for (const std::string& key : {std::string("default"), std::string(FormatKey(format)), adUnitId}) {
        auto it = adUnits_.find(key);
        if (it != adUnits_.end()) ReadUnit(*it, key, false, u);
    }
    // The scenario-wide switch wins: a unit's "offline": false cannot undo it.
    u.offline = u.offline || offline;
    return u;
}

}  // namespace sdk
