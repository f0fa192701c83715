#pragma once
// Facts about the device: its lasting identifier and whether the internet can be reached.
#include <optional>
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

std::string ToString(NetworkReachability r);
std::optional<NetworkReachability> ParseNetworkReachability(const std::string& name);

class Device {
public:
    // Where the identifier is kept, in the data folder: a file of its own, so clearing preferences
    // never changes it.
    static constexpr const char* kIdFile = "device-id.txt";
    // Resource path of the device settings ({"internetReachability": "...", "isEditor": false}).
    static constexpr const char* kSettings = "Settings/Device";

    // 32 hex digits, made (from the random engine) the first time it is asked for in a data folder and
    // read back from kIdFile ever after.
    static std::string uniqueIdentifier();

    // A desktop is taken to be on a local network unless the settings or a test say otherwise.
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // Reads kSettings when a content root has it; a bad file gives one error line and changes nothing.
    static bool LoadSettings();
    // Back to the defaults (tests): reachability, editor flag, the identifier read again from disk.
    static void Reset();
};

}  // namespace engine
