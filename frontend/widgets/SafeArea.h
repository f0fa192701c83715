#pragma once
// Fits the layout rectangle on its object to the screen's safe area (the part free of notches and
// rounded corners), and fits it again in the first frame that sees the safe area, the screen size or
// the orientation change. Inside the editor a simulated device's safe area can stand in for the real one.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/async/Behaviour.h"
#include "engine/base/Object.h"
#include "engine/device/Screen.h"
#include "engine/ui/RectTransform.h"

namespace Utils {

class SafeArea : public engine::Behaviour {
public:
    enum class SimDevice : int32_t { None = 0, iPhoneX = 1, iPhoneXsMax = 2, Pixel3XL_LSL = 3, Pixel3XL_LSR = 4 };

    // The device simulated inside the editor; None uses the screen's own safe area.
    static inline SimDevice Sim = SimDevice::None;

    // Normalised safe areas (fractions of the screen): taller than wide first, otherwise second.
    std::array<engine::ScreenRect, 2> NSA_iPhoneX;
    std::array<engine::ScreenRect, 2> NSA_iPhoneXsMax;
    std::array<engine::ScreenRect, 2> NSA_Pixel3XL_LSL;
    std::array<engine::ScreenRect, 2> NSA_Pixel3XL_LSR;

    engine::Ref<engine::RectTransform> Panel;  // the layout rectangle on this object, taken when it wakes
    engine::ScreenRect LastSafeArea{0, 0, 0, 0};
    std::array<int32_t, 2> LastScreenSize{0, 0};
    // None stands for auto-rotation, which no reading of the screen's orientation equals.
    std::optional<engine::ScreenOrientation> LastOrientation;
    bool ConformX = true;
    bool ConformY = true;
    bool Logging = false;

    SafeArea();

    void Awake() override;
    void Update() override;

    void Refresh();
    engine::ScreenRect GetSafeArea() const;
    void ApplySafeArea(engine::ScreenRect r);
};

}  // namespace Utils
