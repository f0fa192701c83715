/*
 * Turns the game's calls into named analytics events with fixed parameter names, once the
 * dependency check begun in Awake has succeeded. The answer sets firebaseIsReady, and each sending
 * method tests that flag first, so an early call is neither sent nor queued for later. Callers
 * pass plain values; the strings that reports are built on are written here, and changing one
 * splits the data of that event.
 */
#include "services/FirebaseController.h"

#include <vector>

#include "engine/base/Log.h"
#include "sdk/NumberText.h"
#include "sdk/Sdks.h"

void FirebaseController::Awake() {
    SingletonSceneComponent<FirebaseController>::Awake();
    // The answer arrives through a callback that may outlive this component, so the callback holds
    // a Ref and asks it for the object instead of capturing this.
    engine::Ref<FirebaseController> self = this;
    sdk::Sdks::analytics().CheckAndFixDependencies([self](sdk::DependencyStatus status) {
        FirebaseController* c = self.Get();
        if (!c) return;  // a copy destroyed on waking, or a wrapper gone before the answer
        if (status != sdk::DependencyStatus::Available) {
            engine::LogError(std::string("Could not resolve all Firebase dependencies: ") + sdk::ToString(status));
            return;
        }
        // The flag goes up before the event is raised, so a handler of OnFirebaseReady can already
        // send events and user properties.
        c->firebaseIsReady = true;
        if (c->OnFirebaseReady.HasSubscribers()) c->OnFirebaseReady.Invoke();
    });
}

void FirebaseController::SetUserId(const std::string& userId) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().SetUserId(userId);
}

void FirebaseController::SetUserProperty(const std::string& key, const std::string& value) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().SetUserProperty(key, value);
}

// The result lets a caller notice a lost event and send it again later; the other logging methods
// drop theirs silently.
bool FirebaseController::LogEvent(const std::string& name) {
    if (!firebaseIsReady) return false;
    sdk::Sdks::analytics().LogEvent(name);
    return true;
}

// The event name is a parameter because one impression can be reported under several names with
// the same values. An absent position is passed on as an absent value, not replaced by a text.
void FirebaseController::LogEventAdsRevenue(const std::string& event_name, const std::optional<std::string>& position,
                                            const std::string& ad_unit, const std::string& network_placement,
                                            const std::string& ad_network, const std::string& ad_format, double revenue,
                                            const std::string& currency) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent(event_name, {
                                                    {"ad_platform", "AppLovin"},
                                                    {"position", position},
                                                    {"ad_unit_name", ad_unit},
                                                    {"ad_format", ad_format},
                                                    {"placement", network_placement},
                                                    {"ad_source", ad_network},
                                                    {"currency", currency},
                                                    {"value", revenue},
                                                });
}

void FirebaseController::LogEventStageComplete(const std::string& name) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent("stage_complete", {{"name", name}});
}

// Start and finish share one event name and differ in the action parameter: level 3 with start
// true gives level "3" and action "start". The level is sent as text, the duration as a number.
void FirebaseController::LogEventLevelComplete(int level, float duration, bool start) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent("level_completed", {
                                                           {"level", std::to_string(level)},
                                                           {"action", start ? "start" : "finish"},
                                                           {"duration", static_cast<double>(duration)},
                                                       });
}

void FirebaseController::LogEventInterstitialAd(const std::string& position) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent("ad_impression_interstitial", {{"position", position}});
}

void FirebaseController::LogEventRewardedAd(const std::string& position) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent("ad_impression_rewarded", {{"position", position}});
}

void FirebaseController::LogEventUnlock(const std::string& type, const std::string& id, const std::string& currency) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent("unlock", {{"type", type}, {"id", id}, {"currency", currency}});
}

void FirebaseController::LogEventPurchase(const std::string& productId, const std::string& price) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent("iap", {{"product_id", productId}, {"price", price}});
}

// Here name is the event name itself, so each kind of error becomes its own event, with message as
// its one parameter.
void FirebaseController::LogEventError(const std::string& name, const std::string& message) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent(name, {{"message", message}});
}

void FirebaseController::LogEventAdsImpression(const std::string& position, const std::string& ad_format, double revenue,
                                               const std::string& currency) {
    if (!firebaseIsReady) return;
    sdk::Sdks::analytics().LogEvent("ad_impr", {
                                                   {"position", position},
                                                   {"ad_format", ad_format},
                                                   {"currency", currency},
                                                   {"value", revenue},
                                               });
    // Written only when ready, after the event was handed over. Position "home", format "banner"
    // and revenue 0.0012 give "home|banner|0.0012".
    engine::LogWarning(position + "|" + ad_format + "|" + sdk::FormatNumber(revenue));
}
