/*
 * Turns queued raw events into the pointer and key state that the game reads during a frame.
 * Window, test and script events meet in one first-in, first-out queue. BeginFrame, run by the
 * hook that Install adds, clears the last frame's edges and motion, adds the script events that
 * are due, then applies events until one has to wait. The getters read the result, so what they
 * return holds still until the next BeginFrame or Reset.
 */
#include "engine/input/Input.h"

#include <deque>
#include <set>
#include <unordered_map>

#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"

namespace engine {
namespace {

// held lasts from press to release; down and up mark the frame of the change, and at most one of
// the two is set in a frame.
struct Switch {
    bool held = false, down = false, up = false;
};

struct Queued {
    bool isKey = false;
    PointerPhase phase = PointerPhase::Move;
    Vector2 position{0, 0};
    int button = 0;
    KeyCode key = KeyCode::None;
    bool keyDown = false;
};

struct State {
    Switch buttons[Input::kButtonCount];
    std::unordered_map<int32_t, Switch> keys;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    std::deque<Queued> pending;
    std::vector<InputScriptEvent> script;
    size_t scriptNext = 0;
    std::function<Vector2(Vector2)> worldToScreen;
    std::set<std::string> reportedNames;
    bool reportedNoConverter = false;
    HookId hook = 0;
};
State& S() {
    static State s;
    return s;
}

// An unknown axis or key name is a fault in the caller's code: say so once, not every frame.
void ReportNameOnce(const std::string& what) {
    if (S().reportedNames.insert(what).second) LogError(what);
}

std::optional<KeyCode> Key(const std::string& name) {
    auto k = KeyFromName(name);
    if (!k) ReportNameOnce("input: no key named \"" + name + "\"");
    return k;
}

// Looks the key up without adding it. Null means that no event for it has been applied since the
// last Reset, which the getters take as not pressed.
const Switch* KeyState(KeyCode key) {
    auto it = S().keys.find(static_cast<int32_t>(key));
    return it == S().keys.end() ? nullptr : &it->second;
}

// Script events that are due join the queue, their points turned into pixels now (the camera may move).
void TakeDueScriptEvents() {
    State& s = S();
    const long long frame = Time::frameCount();
    // Stops at the first event that is not due, so the script has to be in frame order; events for
    // frames already past are taken at once.
    while (s.scriptNext < s.script.size() && s.script[s.scriptNext].frame <= frame) {
        const InputScriptEvent& e = s.script[s.scriptNext++];
        Vector2 pixels;
        if (e.world) {
            if (!s.worldToScreen) {
                if (!s.reportedNoConverter) LogError("input script: a world point needs the main camera, and none is set");
                s.reportedNoConverter = true;
                continue;
            }
            pixels = s.worldToScreen(e.point);
        } else {
            // These points are fractions of the screen with y measured from the top, so y is
            // flipped: at 540 by 960, (0.5, 0.25) becomes (270, 720).
            pixels = Vector2(e.point.x * static_cast<float>(Screen::width()),
                             (1.0f - e.point.y) * static_cast<float>(Screen::height()));
        }
        Queued q;
        q.phase = e.phase;
        q.position = pixels;
        s.pending.push_back(q);
    }
}

// Applies one queued event; false when it would be the second change of its button or key this frame.
bool Apply(const Queued& q) {
    State& s = S();
    if (q.isKey) {
        Switch& k = s.keys[static_cast<int32_t>(q.key)];
        if (q.keyDown == k.held) return true;  // no change: a repeat, or a release of a key never pressed
        // Checked before anything is changed, so the refused event can be applied again next
        // frame: a press and release queued together give down in this frame and up in the next.
        if (k.down || k.up) return false;
        k.held = q.keyDown;
        (q.keyDown ? k.down : k.up) = true;
        return true;
    }
    Switch& b = s.buttons[q.button];
    if (q.phase != PointerPhase::Move) {
        const bool press = q.phase == PointerPhase::Down;
        if (press != b.held) {
            if (b.down || b.up) return false;
            b.held = press;
            (press ? b.down : b.up) = true;
        }
    }
    // A press may land anywhere (a touch); only moving and lifting count as pointer motion.
    if (q.phase != PointerPhase::Down) s.delta += q.position - s.position;
    // Set after delta has used the old position, and for presses too: a press at (100, 50) and
    // then a move to (110, 50) give a delta of 10, however far the press jumped.
    s.position = q.position;
    return true;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < kButtonCount && S().buttons[button].down; }
bool Input::GetMouseButton(int button) { return button >= 0 && button < kButtonCount && S().buttons[button].held; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < kButtonCount && S().buttons[button].up; }
Vector3 Input::mousePosition() { return Vector3(S().position, 0.0f); }

float Input::GetAxis(const std::string& axisName) {
    if (axisName == "Mouse X") return S().delta.x * kMouseAxisPerPixel;
    if (axisName == "Mouse Y") return S().delta.y * kMouseAxisPerPixel;
    ReportNameOnce("input: no axis named \"" + axisName + "\"");
    return 0.0f;
}

bool Input::GetKeyDown(KeyCode key) {
    const Switch* k = KeyState(key);
    return k && k->down;
}
bool Input::GetKey(KeyCode key) {
    const Switch* k = KeyState(key);
    return k && k->held;
}
bool Input::GetKeyUp(KeyCode key) {
    const Switch* k = KeyState(key);
    return k && k->up;
}
bool Input::GetKeyDown(const std::string& keyName) {
    auto k = Key(keyName);
    return k && GetKeyDown(*k);
}
bool Input::GetKey(const std::string& keyName) {
    auto k = Key(keyName);
    return k && GetKey(*k);
}
bool Input::GetKeyUp(const std::string& keyName) {
    auto k = Key(keyName);
    return k && GetKeyUp(*k);
}

void Input::QueuePointer(PointerPhase phase, Vector2 pixels, int button) {
    if (button < 0 || button >= kButtonCount) return;  // extra mouse buttons mean nothing to the game
    Queued q;
    q.phase = phase;
    q.position = pixels;
    q.button = button;
    S().pending.push_back(q);
}

void Input::QueueKey(KeyCode key, bool down) {
    Queued q;
    q.isKey = true;
    q.key = key;
    q.keyDown = down;
    S().pending.push_back(q);
}

void Input::QueueReleaseAll() {
    State& s = S();
    // Goes through the queue rather than clearing held directly, so the game still sees an up edge
    // for each button and key let go.
    for (int b = 0; b < kButtonCount; ++b)
        if (s.buttons[b].held) QueuePointer(PointerPhase::Up, s.position, b);
    for (auto& [key, k] : s.keys)
        if (k.held) QueueKey(static_cast<KeyCode>(key), false);
}

void Input::BeginFrame() {
    State& s = S();
    // Edges and delta last one frame; held and the position carry over.
    for (Switch& b : s.buttons) b.down = b.up = false;
    for (auto& [key, k] : s.keys) k.down = k.up = false;
    s.delta = Vector2(0, 0);
    TakeDueScriptEvents();
    while (!s.pending.empty()) {
        if (!Apply(s.pending.front())) break;  // this and everything after it wait, in order
        s.pending.pop_front();
    }
}

void Input::Install() {
    State& s = S();
    // The old hook goes first, or BeginFrame would run twice a frame and the second run would wipe
    // the edges of the first.
    if (s.hook) RemoveFrameHook(s.hook);
    // After the window's event poll (order 0) in the same stage, so this frame sees its events.
    s.hook = AddFrameHook(FrameStage::Input, [] { BeginFrame(); }, 100);
    if (!App::options().input.empty()) LoadScript(App::options().input);
}

void Input::Uninstall() {
    State& s = S();
    if (s.hook) RemoveFrameHook(s.hook);
    s.hook = 0;
}

void Input::Reset() {
    State& s = S();
    // The hook stays registered through a reset, so its id must survive; without it Uninstall
    // would have nothing to remove.
    const HookId hook = s.hook;
    s = State{};
    s.hook = hook;
}

bool Input::LoadScript(const std::string& file) {
    std::string error;
    auto events = InputScript::LoadFile(file, error);
    if (!events) {
        LogError(error);
        // A bad file also drops the script loaded before it, so no earlier events play on.
        SetScript({});
        return false;
    }
    SetScript(std::move(*events));
    return true;
}

void Input::SetScript(std::vector<InputScriptEvent> events) {
    State& s = S();
    s.script = std::move(events);
    s.scriptNext = 0;
}

// Counts script events not yet taken; those already moved to the queue are not included.
size_t Input::pendingScriptEvents() { return S().script.size() - S().scriptNext; }

void Input::SetWorldToScreen(std::function<Vector2(Vector2)> converter) { S().worldToScreen = std::move(converter); }

}  // namespace engine
