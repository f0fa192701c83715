/*
 * Acts out an advertising SDK from a scenario: loads answer after a delay, full-screen
 * advertisements play a list of steps, and the banner and medium rectangle load, refresh and earn.
 * Calls from the game change state here, and the answers go out through timeline_ rather than
 * inside the call. Tick drives everything: due timers first, then the shows, then view
 * impressions, so a view filled by a timer can earn in the same Tick. A full-screen unit goes from
 * Idle through Loading to Ready and back to Idle when shown, and game time is held while it is up.
 */
#include "sdk/LocalAdsSdk.h"

#include <algorithm>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace sdk {
namespace {
constexpr float kMRecWidthDp = 300;
constexpr float kMRecHeightDp = 250;

// Showing an advertisement holds game time, so its age has to be measured in real time; otherwise
// it would never grow old enough to close.
double Now() { return engine::Time::realtimeSinceStartup(); }

// A rewarded advertisement stays up at least until its reward is due: with duration 5 and
// rewardAfter 10 it closes after 10 seconds, while an interstitial closes after 5.
double AutoCloseAfter(const AdFormat format, const AdUnitScenario& sc) {
    return format == AdFormat::Rewarded ? std::max(sc.duration, sc.rewardAfter) : sc.duration;
}
}  // namespace

LocalAdsSdk::LocalAdsSdk(Scenario scenario) : scenario_(std::move(scenario)) {}

LocalAdsSdk::~LocalAdsSdk() {
    // Game time must not stay frozen by an advertisement that no longer exists.
    for (ShownAd& ad : shown_)
        if (!ad.closed) engine::Time::Release();
}

void LocalAdsSdk::InitializeSdk() {
    // initializing_ is never cleared, so one accepted call is the limit. A call refused for want
    // of a key leaves it unset, and a later call can still succeed.
    if (initializing_ || initialized_) {
        engine::LogWarning("ads: InitializeSdk called again; ignored");
        return;
    }
    if (sdkKey_.empty()) {
        engine::LogError("ads: InitializeSdk called without an SDK key; the SDK stays uninitialised");
        return;
    }
    initializing_ = true;
    // No timer is set, so initialized_ stays false and later loads fail with kNotInitialized.
    if (scenario_.initNoAnswer) return;
    timeline_.After(scenario_.initDelay, [this] {
        // Set before the event is posted, so a handler of onSdkInitialized can start loading at
        // once.
        initialized_ = true;
        timeline_.Post([this] { onSdkInitialized.Invoke(SdkConfiguration{true, "ZZ"}); });
    });
}

// ---- full-screen formats ----

FullscreenAdEvents& LocalAdsSdk::FullscreenEvents(AdFormat format) {
    // Whatever is neither rewarded nor app-open gets the interstitial events, so banner and medium
    // rectangle must use ViewEvents instead.
    if (format == AdFormat::Rewarded) return rewarded;
    if (format == AdFormat::AppOpen) return appOpen;
    return interstitial;
}

AdInfo LocalAdsSdk::InfoFor(AdFormat format, const std::string& adUnitId, const AdUnitScenario& sc) const {
    return AdInfo{adUnitId, FormatLabel(format), sc.networkName, sc.networkPlacement, sc.placement, sc.revenue};
}

bool LocalAdsSdk::Fills(const AdUnitScenario& sc, int loadNumber) const {
    // Load numbers start at 1: with failFirst 2, loads 1 and 2 fail and load 3 is the first that
    // can fill. A fill of 1 or more, or 0 or less, is then settled without a random draw.
    if (sc.offline || loadNumber <= sc.failFirst) return false;
    if (sc.fill >= 1) return true;
    if (sc.fill <= 0) return false;
    return engine::Random::value() < sc.fill;
}

ErrorInfo LocalAdsSdk::LoadError(const AdUnitScenario& sc) {
    if (sc.offline) return ErrorInfo{AdError::kNoNetwork, "No network connection"};
    return ErrorInfo{sc.errorCode, sc.errorMessage};
}

void LocalAdsSdk::Load(AdFormat format, const std::string& adUnitId) {
    // A load refused here creates no unit and does not count towards failFirst.
    if (!initialized_) {
        timeline_.Post([this, format, adUnitId] {
            FullscreenEvents(format).onAdLoadFailed.Invoke(adUnitId, ErrorInfo{AdError::kNotInitialized, "SDK not initialised"});
        });
        return;
    }
    FullscreenUnit& unit = units_[{format, adUnitId}];
    if (unit.state == LoadState::Loading) return;  // one load at a time; it will answer
    // A ready unit answers again with the information it already holds; no new load is counted.
    if (unit.state == LoadState::Ready) {
        const AdInfo info = unit.info;
        timeline_.Post([this, format, adUnitId, info] { FullscreenEvents(format).onAdLoaded.Invoke(adUnitId, info); });
        return;
    }
    unit.state = LoadState::Loading;
    ++unit.loads;
    const AdUnitScenario sc = scenario_.ForUnit(format, adUnitId);
    // The unit stays Loading from here on, so further loads of it return without an answer and it
    // cannot be shown.
    if (sc.noAnswer) return;
    // The outcome is settled now and captured by value; the delay only postpones its delivery.
    const bool fills = Fills(sc, unit.loads);
    const ErrorInfo error = LoadError(sc);
    const AdInfo info = InfoFor(format, adUnitId, sc);
    timeline_.After(sc.latency, [this, format, adUnitId, fills, error, info] {
        // State changes before the event is posted, so a handler finds the unit ready after
        // success, or Idle and free to load again after failure.
        FullscreenUnit& u = units_[{format, adUnitId}];
        if (fills) {
            u.state = LoadState::Ready;
            u.info = info;
            timeline_.Post([this, format, adUnitId, info] { FullscreenEvents(format).onAdLoaded.Invoke(adUnitId, info); });
        } else {
            u.state = LoadState::Idle;
            timeline_.Post([this, format, adUnitId, error] { FullscreenEvents(format).onAdLoadFailed.Invoke(adUnitId, error); });
        }
    });
}

bool LocalAdsSdk::IsReady(AdFormat format, const std::string& adUnitId) const {
    auto it = units_.find({format, adUnitId});
    return it != units_.end() && it->second.state == LoadState::Ready;
}

void LocalAdsSdk::DisplayFailed(AdFormat format, const std::string& adUnitId, ErrorInfo error) {
    // Built from the scenario rather than the unit, because a show can fail for a unit that was
    // never loaded.
    const AdInfo info = InfoFor(format, adUnitId, scenario_.ForUnit(format, adUnitId));
    timeline_.Post([this, format, adUnitId, error, info] { FullscreenEvents(format).onAdDisplayFailed.Invoke(adUnitId, error, info); });
}

void LocalAdsSdk::Show(AdFormat format, const std::string& adUnitId) {
    if (!initialized_) return DisplayFailed(format, adUnitId, {AdError::kNotInitialized, "SDK not initialised"});
    // The order of the checks picks the error: a unit that is not ready gets kAlreadyShowing while
    // another advertisement is up. These early refusals leave a ready unit ready.
    const bool anotherUp = std::any_of(shown_.begin(), shown_.end(), [](const ShownAd& a) { return !a.closed; });
    if (anotherUp) return DisplayFailed(format, adUnitId, {AdError::kAlreadyShowing, "Another full-screen ad is showing"});
    auto it = units_.find({format, adUnitId});
    if (it == units_.end() || it->second.state != LoadState::Ready)
        return DisplayFailed(format, adUnitId, {AdError::kNotReady, "Ad not ready"});
    FullscreenUnit& unit = it->second;
    unit.state = LoadState::Idle;  // an advertisement is shown once
    const AdUnitScenario sc = scenario_.ForUnit(format, adUnitId);
    // The unit is already Idle, so a failed display uses up the loaded advertisement and a new
    // load is needed.
    if (sc.displayFails) return DisplayFailed(format, adUnitId, {AdError::kDisplayFailed, "Ad failed to display"});
    // Nothing is raised here; AdvanceShows plays the steps from the first one at the next Tick,
    // using this copy of the scenario.
    shown_.push_back(ShownAd{format, adUnitId, sc, unit.info, sc.StepsFor(format), Now(), 0, false});
    // Paired with one Release, in Close or in the destructor.
    engine::Time::Hold();
}

void LocalAdsSdk::Close(ShownAd& ad) {
    // Keeps Release to once per advertisement, whichever way it is closed.
    if (ad.closed) return;
    ad.closed = true;
    engine::Time::Release();
}

// Plays each advertisement's steps as far as they can go now; a step that must wait also holds
// back those after it. With steps Displayed, Reward, Hidden and rewardAfter 5, the first Tick
// posts Displayed, the first Tick at 5 seconds or later posts the reward, and Hidden follows once
// the advertisement is closed.
void LocalAdsSdk::AdvanceShows() {
    const double now = Now();
    for (ShownAd& ad : shown_) {
        const double elapsed = now - ad.shownAt;
        // Closing comes before the steps so that Hidden can go out in this same pass.
        if (!ad.closed && autoClose_ && elapsed >= AutoCloseAfter(ad.format, ad.scenario)) Close(ad);
        FullscreenAdEvents& events = FullscreenEvents(ad.format);
        // Copied for the posted functions, which may run after the advertisement has been erased;
        // events may be captured by reference because it is a member of this object.
        const std::string unit = ad.adUnitId;
        const AdInfo info = ad.info;
        bool waiting = false;
        while (!waiting && ad.next < ad.steps.size()) {
            switch (ad.steps[ad.next]) {
                case AdStep::Displayed:
                    timeline_.Post([&events, unit, info] { events.onAdDisplayed.Invoke(unit, info); });
                    break;
                case AdStep::Clicked:
                    timeline_.Post([&events, unit, info] { events.onAdClicked.Invoke(unit, info); });
                    break;
                case AdStep::Revenue: {
                    std::optional<AdInfo> paid;
                    if (!ad.scenario.revenueInfoAbsent) paid = info;
                    timeline_.Post([&events, unit, paid] { events.onAdRevenuePaid.Invoke(unit, paid); });
                    break;
                }
                case AdStep::Reward:
                    if (ad.format != AdFormat::Rewarded) break;  // only rewarded advertisements reward
                    if (elapsed < ad.scenario.rewardAfter) {
                        waiting = true;
                        // Continues the while loop, skipping the increment below, so the same step
                        // is tried again at the next Tick.
                        continue;
                    }
                    timeline_.Post([this, unit, info, reward = AdReward{ad.scenario.rewardLabel, ad.scenario.rewardAmount}] {
                        rewarded.onAdReceivedReward.Invoke(unit, reward, info);
                    });
                    break;
                case AdStep::Hidden:
                    if (!ad.closed) {
                        waiting = true;
                        continue;
                    }
                    timeline_.Post([&events, unit, info] { events.onAdHidden.Invoke(unit, info); });
                    break;
            }
            ++ad.next;
        }
    }
    // An advertisement closed between two Ticks stays listed until its remaining steps are posted;
    // meanwhile it no longer blocks Show.
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [](const ShownAd& a) { return a.closed && a.next >= a.steps.size(); }),
                 shown_.end());
}

bool LocalAdsSdk::CloseFullscreenAd() {
    const double now = Now();
    for (ShownAd& ad : shown_) {
        if (ad.closed) continue;
        // Refusing an early close keeps the reward from being skipped: with rewardAfter 5, a close
        // at 3 seconds returns false and the advertisement stays up.
        if (ad.format == AdFormat::Rewarded && now - ad.shownAt < ad.scenario.rewardAfter) return false;
        Close(ad);
        return true;
    }
    return false;
}

// ---- banner and medium rectangle ----

void LocalAdsSdk::CreateBanner(const std::string& adUnitId, AdViewPosition position) { CreateView(AdFormat::Banner, adUnitId, position); }
void LocalAdsSdk::CreateMRec(const std::string& adUnitId, AdViewPosition position) { CreateView(AdFormat::MRec, adUnitId, position); }

// There is one view per format, so creating another replaces it, and creating the same unit again
// starts it afresh.
void LocalAdsSdk::CreateView(AdFormat format, const std::string& adUnitId, AdViewPosition position) {
    AdView& view = ViewOf(format);
    if (view.created && view.adUnitId != adUnitId)
        engine::LogWarning(std::string("ads: a second ") + FormatKey(format) + " unit replaces the first");
    // Also clears the load count, so failFirst applies anew to the new view.
    view = AdView{};
    view.created = true;
    view.adUnitId = adUnitId;
    view.position = position;
    // Timers of the previous view carry the old number and drop out when they fire, even if the
    // unit identifier is the same.
    view.generation = ++viewGeneration_;
    // Until shown, a created view stays hidden, unless a show came before it existed.
    auto early = earlyVisibility_.find({format, adUnitId});
    if (early != earlyVisibility_.end()) {
        view.shown = early->second;
        earlyVisibility_.erase(early);
    }
    LoadView(format);
}

void LocalAdsSdk::LoadView(AdFormat format) {
    AdView& view = ViewOf(format);
    const std::string unit = view.adUnitId;
    const uint64_t generation = view.generation;
    const AdUnitScenario sc = scenario_.ForUnit(format, unit);
    // Refreshes count as loads too, so failFirst can cover them.
    ++view.loads;
    // The refresh is scheduled by the answer, so a view without an answer never refreshes either.
    if (sc.noAnswer) return;
    // Initialisation is judged when the load starts, so a view created too early fails even if the
    // SDK is ready by the time the answer is due.
    const bool fills = initialized_ && Fills(sc, view.loads);
    const ErrorInfo error = initialized_ ? LoadError(sc) : ErrorInfo{AdError::kNotInitialized, "SDK not initialised"};
    const AdInfo info = InfoFor(format, unit, sc);
    const double refresh = sc.refresh;
    timeline_.After(sc.latency, [this, format, unit, generation, fills, error, info, refresh] {
        AdView& v = ViewOf(format);
        if (v.generation != generation) return;  // replaced meanwhile
        if (fills) {
            v.loaded = true;
            // Each filled load can earn once, so a refreshed banner pays again.
            v.impressionPaid = false;
            v.info = info;
            timeline_.Post([this, format, unit, info] { ViewEvents(format).onAdLoaded.Invoke(unit, info); });
        } else {
            // loaded and info stay as they were, so a failed refresh keeps the previous
            // advertisement up.
            timeline_.Post([this, format, unit, error] { ViewEvents(format).onAdLoadFailed.Invoke(unit, error); });
        }
        // Runs after failures as well, which makes the refresh the retry. With refresh 30 and
        // latency 1, answers come about 31 seconds apart.
        if (refresh > 0) ScheduleViewRefresh(format, generation, refresh);
    });
}

void LocalAdsSdk::ScheduleViewRefresh(AdFormat format, uint64_t generation, double seconds) {
    timeline_.After(seconds, [this, format, generation, seconds] {
        AdView& v = ViewOf(format);
        if (v.generation != generation) return;
        // A hidden view does not refresh; it looks again a period later.
        if (!v.shown) return ScheduleViewRefresh(format, generation, seconds);
        LoadView(format);
    });
}

LocalAdsSdk::AdView* LocalAdsSdk::CreatedView(AdFormat format, const std::string& adUnitId, const char* call) {
    AdView& view = ViewOf(format);
    // A unit since replaced by another identifier counts as not created, so callers must handle
    // null.
    if (view.created && view.adUnitId == adUnitId) return &view;
    engine::LogWarning(std::string("ads: ") + call + " before the " + FormatKey(format) + " was created; ignored");
    return nullptr;
}

void LocalAdsSdk::SetBannerPosition(const std::string& adUnitId, AdViewPosition position) {
    if (AdView* v = CreatedView(AdFormat::Banner, adUnitId, "SetBannerPosition")) v->position = position;
}

void LocalAdsSdk::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) {
    if (AdView* v = CreatedView(AdFormat::Banner, adUnitId, "SetBannerExtraParameter")) v->extraParameters[key] = value;
}

void LocalAdsSdk::SetBannerBackgroundColor(const std::string& adUnitId, const engine::Color& color) {
    if (AdView* v = CreatedView(AdFormat::Banner, adUnitId, "SetBannerBackgroundColor")) v->backgroundColor = color;
}

void LocalAdsSdk::SetViewShown(AdFormat format, const std::string& adUnitId, bool shown) {
    AdView& view = ViewOf(format);
    // Showing or hiding a unit that is not the current view is remembered without a warning; the
    // latest call wins and CreateView applies it.
    if (view.created && view.adUnitId == adUnitId) view.shown = shown;
    else earlyVisibility_[{format, adUnitId}] = shown;
}

// The width has no effect; overlay draws the banner at this same height.
float LocalAdsSdk::GetAdaptiveBannerHeight(float /*widthDp*/) const { return scenario_.bannerHeightDp; }

void LocalAdsSdk::PayViewImpressions() {
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec}) {
        AdView& v = ViewOf(format);
        // A view filled while hidden earns only once it is shown. The flag set below stops the
        // next Tick from paying again.
        if (!v.created || !v.shown || !v.loaded || v.impressionPaid) continue;
        v.impressionPaid = true;
        std::optional<AdInfo> paid;
        if (!scenario_.ForUnit(format, v.adUnitId).revenueInfoAbsent) paid = v.info;
        timeline_.Post([this, format, unit = v.adUnitId, paid] { ViewEvents(format).onAdRevenuePaid.Invoke(unit, paid); });
    }
}

// ---- the frame and the screen ----

void LocalAdsSdk::Tick() {
    timeline_.RunDue();
    AdvanceShows();
    PayViewImpressions();
}

bool LocalAdsSdk::ClickAd(AdFormat format) {
    if (format == AdFormat::Banner || format == AdFormat::MRec) {
        const AdView& v = ViewOf(format);
        if (!v.created || !v.shown || !v.loaded) return false;
        // One posted function raises all three events, so a click is always followed by expansion
        // and collapse in that order.
        timeline_.Post([this, format, unit = v.adUnitId, info = v.info] {
            AdViewEvents& events = ViewEvents(format);
            events.onAdClicked.Invoke(unit, info);
            events.onAdExpanded.Invoke(unit, info);
            events.onAdCollapsed.Invoke(unit, info);
        });
        return true;
    }
    // This click comes on top of any Clicked step in the advertisement's own list and does not
    // advance it.
    for (const ShownAd& ad : shown_) {
        if (ad.closed || ad.format != format) continue;
        timeline_.Post([this, format, unit = ad.adUnitId, info = ad.info] { FullscreenEvents(format).onAdClicked.Invoke(unit, info); });
        return true;
    }
    return false;
}

// Builds a fresh snapshot at each call, so the drawing side holds no references into this state.
AdsOverlay LocalAdsSdk::overlay() const {
    AdsOverlay o;
    const double now = Now();
    for (const ShownAd& ad : shown_) {
        if (ad.closed) continue;
        const double elapsed = now - ad.shownAt;
        o.fullscreen.shown = true;
        o.fullscreen.format = ad.format;
        o.fullscreen.adUnitId = ad.adUnitId;
        o.fullscreen.secondsShown = elapsed;
        if (ad.format == AdFormat::Rewarded) o.fullscreen.rewardSecondsLeft = std::max(0.0, ad.scenario.rewardAfter - elapsed);
        // Matches the limit in CloseFullscreenAd: with rewardAfter 5, at 3 seconds 2 are left and
        // closing is unavailable; at 5 none are left and it is allowed.
        o.fullscreen.closeAvailable = o.fullscreen.rewardSecondsLeft <= 0;
    }
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec}) {
        const AdView& v = ViewOf(format);
        AdViewOverlay& out = format == AdFormat::Banner ? o.banner : o.mrec;
        out.created = v.created;
        out.shown = v.created && v.shown;
        out.loaded = v.loaded;
        out.adUnitId = v.adUnitId;
        out.position = v.position;
        out.backgroundColor = v.backgroundColor;
        out.extraParameters = v.extraParameters;
        // A width of -1 stands for the full screen width, as in GetAdaptiveBannerHeight.
        out.widthDp = format == AdFormat::Banner ? -1 : kMRecWidthDp;
        out.heightDp = format == AdFormat::Banner ? scenario_.bannerHeightDp : kMRecHeightDp;
    }
    return o;
}

}  // namespace sdk
