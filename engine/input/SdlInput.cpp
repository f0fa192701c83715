/*
 * Translates SDL events into calls on Input's queue. OnEvent picks the pointer or key out of an
 * event, ToScreen converts mouse positions, and MapKey and ButtonIndex translate codes; buttons
 * and keys without a mapping are dropped. Mouse and touch share one pointer path. The finger being
 * followed is remembered between events, so they must arrive in the order they happened.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include "engine/device/Screen.h"
#include "engine/input/Input.h"

namespace engine {
namespace {
// SDL numbers left, middle and right as 1, 2 and 3, while the result puts right before middle.
// Minus one tells OnEvent to ignore the button.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Letters and digits pass straight through because KeyCode gives them the same character values.
// None means the key has no mapping, and OnEvent queues nothing for it.
KeyCode MapKey(SDL_Keycode sym) {
    if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) return static_cast<KeyCode>(sym);
    switch (sym) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::F1) + (sym - SDLK_F1));
    return KeyCode::None;
}
}  // namespace

void SdlInput::ToScreen(uint32_t windowId, float x, float y, float& outX, float& outY) {
    // Mouse events come in window units, which differ from drawable pixels on high-density displays.
    float sx = 1, sy = 1;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        // A zero size would mean dividing by zero; the scale then stays 1, as it does for an
        // unknown window id.
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    outX = x * sx;
    // SDL's y grows downwards and the screen's upwards. With a window 600 units high on a 1200
    // pixel screen, y = 150 becomes 1200 - 300 = 900.
    outY = static_cast<float>(Screen::height()) - y * sy;
}

void SdlInput::OnEvent(const SDL_Event& e) {
    float x = 0, y = 0;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // the finger events below carry touches
            ToScreen(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
            Input::QueuePointer(PointerPhase::Move, {x, y}, 0);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const int b = ButtonIndex(e.button.button);
            if (b < 0) return;
            ToScreen(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
            Input::QueuePointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, {x, y}, b);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One pointer: the first finger down; others are ignored until it lifts.
            if (e.type == SDL_FINGERDOWN && !fingerDown_) {
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
            } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                return;
            }
            // Finger coordinates are fractions of the window from 0 to 1, so they scale by the
            // screen size directly and need no ToScreen.
            x = e.tfinger.x * static_cast<float>(Screen::width());
            y = (1.0f - e.tfinger.y) * static_cast<float>(Screen::height());
            PointerPhase phase = PointerPhase::Move;
            if (e.type == SDL_FINGERDOWN) phase = PointerPhase::Down;
            if (e.type == SDL_FINGERUP) {
                phase = PointerPhase::Up;
                // Cleared only after the id check above, so lifting another finger leaves the
                // followed one active.
                fingerDown_ = false;
            }
            Input::QueuePointer(phase, {x, y}, 0);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Holding a key makes SDL send repeated key-downs; only the first press is queued.
            if (e.key.repeat) return;
            const KeyCode k = MapKey(e.key.keysym.sym);
            if (k != KeyCode::None) Input::QueueKey(k, e.type == SDL_KEYDOWN);
            return;
        }
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has focus never reach us.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::QueueReleaseAll();
            return;
        default:
            return;
    }
}

}  // namespace engine
