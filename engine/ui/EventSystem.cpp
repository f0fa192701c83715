/*
 * Turns pointer samples into down, up, click and drag calls on UI components. Process runs Press,
 * Move and Release in that order on one State shared by the whole process. Press picks the
 * receivers by raycast, and the later steps keep sending to those objects wherever the pointer
 * goes. They are held as Refs and resolved again before each use, since a handler may destroy them
 * in mid-press.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"

namespace engine {

namespace {
struct State {
    float threshold = 10.0f;
    PointerEventData data;
    Ref<GameObject> clickTarget;
    float thresholdPixels = 10.0f;
    bool pressing = false;
    bool seen = false;
    Vector2 lastPosition{0, 0};
    std::function<PointerState()> source;
};
State& S() {
    static State s;
    return s;
}

// The first object from `g` up that has a component of interface I (enabled and active).
template <class I> GameObject* FindHandler(GameObject* g) {
    // A disabled handler doesn't stop the search, so the event falls through to the nearest
    // ancestor with a live one.
    for (; g; g = g->parentObject()) {
        if (!g->activeInHierarchy()) continue;
        for (auto& c : g->components())
            if (c->enabled() && !c->destroyRequested() && detail::ComponentAs<I>(c.get())) return g;
    }
    return nullptr;
}

// Calls `fn` on every handler of I on the object, each call on its own (a throw ends only that one).
template <class I, class F> void Send(GameObject* g, const char* what, F&& fn) {
    if (!g || !g->activeInHierarchy()) return;
    // Collected before the first call, because a handler may add or remove components and upset a
    // loop over the live list.
    std::vector<Ref<Component>> targets;
    for (auto& c : g->components())
        if (c->enabled() && !c->destroyRequested() && detail::ComponentAs<I>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.Get()) World::Call(c, what, [&] { fn(*detail::ComponentAs<I>(c)); });
}

// The walk goes on to the top, so the outermost canvas sets the scale; with no canvas or no hit it
// is 1.
float ScaleOf(GameObject* g) {
    Canvas* root = nullptr;
    for (GameObject* p = g; p; p = p->parentObject())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return root ? root->scaleFactor() : 1.0f;
}

void Press(State& s, Vector2 pos) {
    PointerEventData& d = s.data;
    GameObject* hit = Ui::Raycast(pos);
    d = PointerEventData{};
    d.position = d.pressPosition = pos;
    d.pointerEnter = hit;
    d.eligibleForClick = true;
    s.pressing = true;
    // Fixed for the whole press: a threshold of 10 on a canvas scaled by 2 needs 20 screen pixels.
    s.thresholdPixels = s.threshold * ScaleOf(hit);
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    s.clickTarget = FindHandler<IPointerClickHandler>(hit);
    d.pointerPress = press ? press : s.clickTarget.Get();
    d.pointerDrag = FindHandler<IDragHandler>(hit);
    if (press) Send<IPointerDownHandler>(press, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void Move(State& s, Vector2 pos) {
    PointerEventData& d = s.data;
    d.delta = pos - d.position;
    d.position = pos;
    d.pointerEnter = Ui::Raycast(pos);
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    if (!d.dragging && glm::length(pos - d.pressPosition) >= s.thresholdPixels) {
        d.dragging = true;
        d.eligibleForClick = false;
        Send<IBeginDragHandler>(drag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    }
    // The first OnDrag follows OnBeginDrag at once and carries only the last step: after two moves
    // of 6 pixels against a threshold of 10, delta is 6, not 12.
    if (d.dragging && d.delta != Vector2(0, 0)) Send<IDragHandler>(drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(d); });
}

void Release(State& s, Vector2 pos) {
    PointerEventData& d = s.data;
    s.pressing = false;
    if (GameObject* press = d.pointerPress.Get())
        Send<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // Cast after the up handlers have run, so what they show or hide counts for the click.
    // Comparing click handlers rather than hit objects lets a release over another child of the
    // same button still click.
    GameObject* over = Ui::Raycast(pos);
    GameObject* target = s.clickTarget.Get();
    if (d.eligibleForClick && target && FindHandler<IPointerClickHandler>(over) == target)
        Send<IPointerClickHandler>(target, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        if (GameObject* drag = d.pointerDrag.Get())
            Send<IEndDragHandler>(drag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    s.clickTarget = nullptr;
}
}  // namespace

float EventSystem::dragThreshold() { return S().threshold; }
// At 0 a drag handler starts dragging in the frame of the press, as a distance of 0 already meets
// the threshold.
void EventSystem::SetDragThreshold(float referencePixels) { S().threshold = referencePixels < 0 ? 0 : referencePixels; }
const PointerEventData& EventSystem::current() { return S().data; }

void EventSystem::Process(const PointerState& p) {
    State& s = S();
    s.seen = true;
    s.lastPosition = p.position;
    if (p.down) {
        // A press without the release of the one before (a lost event) ends that one first.
        if (s.pressing) Release(s, s.data.position);
        Press(s, p.position);
    }
    // Runs before the release, so a jump past the threshold in the last frame becomes a drag
    // instead of a click.
    if (s.pressing && (p.held || p.up || p.down)) Move(s, p.position);
    if (p.up && s.pressing) Release(s, p.position);
}

bool EventSystem::IsPointerOverGameObject() {
    const State& s = S();
    // Until the first Process there is no real position to test, and the answer is false.
    return s.seen && Ui::Raycast(s.lastPosition) != nullptr;
}

void EventSystem::SetPointerSource(std::function<PointerState()> source) { S().source = std::move(source); }
PointerState EventSystem::ReadPointer() {
    const State& s = S();
    return s.source ? s.source() : PointerState{};
}

bool EventSystem::hasPointerSource() { return static_cast<bool>(S().source); }

void EventSystem::Reset() {
    State& s = S();
    // Also drops the pointer source and the set threshold; a press in progress ends without up or
    // end-drag calls.
    s = State{};
}

}  // namespace engine
