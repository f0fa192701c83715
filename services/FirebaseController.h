#pragma once
// The game's only door to the analytics SDK. It becomes ready once the SDK's dependency check reports
// the dependencies available; until then, and for good when the check fails, every call is dropped.
#include <optional>
#include <string>

#include "core/SingletonSceneComponent.h"
#include "engine/base/Event.h"

class FirebaseController : public SingletonSceneComponent<FirebaseController> {
public:
    // Raised once, when the wrapper becomes ready; a handler added later is never called.
    engine::Event<> OnFirebaseReady;

    void Awake() override;

    bool IsReady() const { return firebaseIsReady; }
    void SetUserId(const std::string& userId);
    void SetUserProperty(const std::string& key, const std::string& value);
    // False when not ready (the event is lost).
    bool LogEvent(const std::string& name);
    // position may be absent (a format whose placement nothing records).
    void LogEventAdsRevenue(const std::string& event_name, const std::optional<std::string>& position, const std::string& ad_unit,
                            const std::string& network_placement, const std::string& ad_network, const std::string& ad_format,
                            double revenue, const std::string& currency);
    void LogEventStageComplete(const std::string& name);
    void LogEventLevelComplete(int level, float duration, bool start);
    void LogEventInterstitialAd(const std::string& position);
    void LogEventRewardedAd(const std::string& position);
    void LogEventUnlock(const std::string& type, const std::string& id, const std::string& currency);
    void LogEventPurchase(const std::string& productId, const std::string& price);
    void LogEventError(const std::string& name, const std::string& message);
    void LogEventAdsImpression(const std::string& position, const std::string& ad_format, double revenue, const std::string& currency);

private:
    bool firebaseIsReady = false;
};
