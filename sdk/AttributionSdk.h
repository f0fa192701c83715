#pragma once
// The attribution SDK as the game sees it: start-up with a receiver of its conversion callbacks, named
// events with text values, advertising-revenue records and its own log.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdk {

// Receives the SDK's conversion callbacks, from the main-thread queue. The SDK keeps no owning
// reference: a receiver destroyed before a callback arrives is skipped (with a warning line).
class ConversionReceiver {
public:
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;

    // Expires when the receiver is destroyed.
    std::weak_ptr<const void> lifetime() const { return alive_; }

protected:
    ConversionReceiver() = default;
    // A copy is a new receiver with a life of its own.
    ConversionReceiver(const ConversionReceiver&) {}
    ConversionReceiver& operator=(const ConversionReceiver&) { return *this; }
    virtual ~ConversionReceiver() = default;

private:
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// The attribution SDK's identifiers of mediation services: only the ones the game uses; 3 is the
// advertising mediation service behind IAdsSdk.
enum class MediationNetwork : int { Custom = 0, AdsMediation = 3 };

// Text values in the order they were given.
using TextValues = std::vector<std::pair<std::string, std::string>>;

class IAttributionSdk {
public:
    virtual ~IAttributionSdk() = default;

    virtual void InitSdk(const std::string& devKey, const std::string& appId, ConversionReceiver* receiver) = 0;
    virtual void StartSdk() = 0;
    // Starts the advertising-revenue module; LogAdRevenue needs it.
    virtual void StartAdRevenue() = 0;
    virtual void SendEvent(const std::string& eventName, const TextValues& values) = 0;
    virtual void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork, double revenue,
                              const std::string& currency, const TextValues& additionalParameters) = 0;
    // The SDK's own log: the calling method's name and a text.
    virtual void Log(const std::string& method, const std::string& text) = 0;

    // Called once per frame at the callbacks stage, before the main-thread queue drains.
    virtual void Tick() {}
};

}  // namespace sdk
