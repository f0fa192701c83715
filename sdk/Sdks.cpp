/*
 * Holds one instance of each SDK and the settings for the whole process, creating any that is
 * asked for before it was set. InstallLocal replaces them all from one settings object, the Set
 * functions replace them singly, and Reset empties the store so that the next access starts from
 * defaults again. Tick forwards the frame to the SDKs that exist.
 */
#include "sdk/Sdks.h"

#include "sdk/LocalAdsSdk.h"
#include "sdk/LocalAnalyticsSdk.h"
#include "sdk/LocalAttributionSdk.h"
#include "sdk/LocalRemoteConfigSdk.h"
#include "sdk/Scenario.h"

namespace sdk {
namespace {
struct Instances {
    std::unique_ptr<IAdsSdk> ads;
    std::unique_ptr<IAnalyticsSdk> analytics;
    std::unique_ptr<IRemoteConfigSdk> remoteConfig;
    std::unique_ptr<IAttributionSdk> attribution;
    std::unique_ptr<SdkSettings> settings;
};
// A function-local static is built on first use, so other static initialisers can call the
// accessors whatever the order of the source files.
Instances& I() {
    static Instances instances;
    return instances;
}
}  // namespace

// The reference is good only until SetAds, InstallLocal or Reset destroys the instance, so callers
// should ask again instead of storing it. The other accessors work the same way.
IAdsSdk& Sdks::ads() {
    if (!I().ads) I().ads = std::make_unique<LocalAdsSdk>();
    return *I().ads;
}
IAnalyticsSdk& Sdks::analytics() {
    if (!I().analytics) I().analytics = std::make_unique<LocalAnalyticsSdk>();
    return *I().analytics;
}
IRemoteConfigSdk& Sdks::remoteConfig() {
    if (!I().remoteConfig) I().remoteConfig = std::make_unique<LocalRemoteConfigSdk>();
    return *I().remoteConfig;
}
IAttributionSdk& Sdks::attribution() {
    if (!I().attribution) I().attribution = std::make_unique<LocalAttributionSdk>();
    return *I().attribution;
}
const SdkSettings& Sdks::settings() {
    if (!I().settings) I().settings = std::make_unique<SdkSettings>(SdkSettings::Placeholders());
    return *I().settings;
}
LocalAdsSdk* Sdks::localAds() { return dynamic_cast<LocalAdsSdk*>(&ads()); }

void Sdks::InstallLocal(const SdkSettings& settings) {
    // Loaded once and shared out, so a bad scenario file is reported a single time.
    const Scenario scenario = Scenario::Load(settings.scenarioPath);
    SetSettings(settings);
    SetAds(std::make_unique<LocalAdsSdk>(scenario));
    SetAnalytics(std::make_unique<LocalAnalyticsSdk>(scenario.analytics));
    SetRemoteConfig(std::make_unique<LocalRemoteConfigSdk>(settings.remoteConfigServerPath, scenario.offline));
    SetAttribution(std::make_unique<LocalAttributionSdk>(scenario.attribution));
}

void Sdks::SetAds(std::unique_ptr<IAdsSdk> ads) { I().ads = std::move(ads); }
void Sdks::SetAnalytics(std::unique_ptr<IAnalyticsSdk> analytics) { I().analytics = std::move(analytics); }
void Sdks::SetRemoteConfig(std::unique_ptr<IRemoteConfigSdk> remoteConfig) { I().remoteConfig = std::move(remoteConfig); }
void Sdks::SetAttribution(std::unique_ptr<IAttributionSdk> attribution) { I().attribution = std::move(attribution); }
void Sdks::SetSettings(const SdkSettings& settings) { I().settings = std::make_unique<SdkSettings>(settings); }

// Assigning a fresh set destroys the old instances at once, and references to them end here.
void Sdks::Reset() { I() = Instances{}; }

void Sdks::Tick() {
    // Only the instances in use; ticking must not create any.
    Instances& i = I();
    if (i.ads) i.ads->Tick();
    if (i.analytics) i.analytics->Tick();
    if (i.remoteConfig) i.remoteConfig->Tick();
    if (i.attribution) i.attribution->Tick();
}

}  // namespace sdk
