#include "engine/ui/Ui.h"

#include <algorithm>

#include "engine/base/FrameHooks.h"
#include "engine/device/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/InputPointer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Render2DUiRenderer.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

namespace {
struct State {
    std::vector<Ref<Canvas>> canvases;  // in the order they were enabled
    UiRenderer* renderer = nullptr;
    bool installed = false;
    HookId eventsHook = 0, renderHook = 0;
};
State& S() {
    static State s;
    return s;
}

// The first enabled graphic on the object. Asked of every object of every canvas in each frame the
// pointer is held, so through the kept per-type cast rather than a dynamic_cast of each component.
Graphic* GraphicOf(const GameObject* g) {
    for (auto& c : g->components())
        if (auto* gr = detail::ComponentAs<Graphic>(c.get()); gr && gr->enabled() && !gr->destroyRequested()) return gr;
    return nullptr;
}
Mask* MaskOf(const GameObject* g) {
    auto* m = g->GetComponent<Mask>();
    return m && m->enabled() ? m : nullptr;
}

// Draws an object before its children, so children paint over it. depth is the number of masks
// around the object, and a Mask without a Graphic is ignored because it has no shape to draw.
void DrawTree(GameObject* g, UiRenderer& r, int depth, float screenH) {
    if (!g->activeInHierarchy()) return;
    Graphic* graphic = GraphicOf(g);
    Mask* mask = graphic ? MaskOf(g) : nullptr;
    int childDepth = depth;
    if (mask) {
        // The mask's shape raises the stencil where it is drawn (inside any outer mask), so its
        // children test against depth + 1; the same shape lowers it again afterwards.
        UiStencil write = graphic->RenderStencil(depth);
        write.op = StencilOp::Increment;
        write.colorWrite = mask->showMaskGraphic;
        graphic->Draw(r, write, screenH);
        childDepth = depth + 1;
    } else if (graphic) {
        graphic->Draw(r, graphic->RenderStencil(depth), screenH);
    }
    for (Transform* child : g->transform->children()) DrawTree(child->gameObject, r, childDepth, screenH);
    if (mask) {
        // Under one outer mask the children were drawn at depth 1, so this matches stencil 1 and
        // brings it back to 0. Inner masks have already undone their own step by then. Without it,
        // later siblings would meet a raised stencil.
        UiStencil undo;
        undo.comp = stencil::kEqual;
        undo.ref = childDepth;
        undo.op = StencilOp::Decrement;
        undo.colorWrite = false;
        graphic->Draw(r, undo, screenH);
    }
}

// Pre-order over one canvas, in draw order; hits are appended, so the last one is the topmost.
void RaycastTree(GameObject* g, Vector2 p, bool clipped, std::vector<GameObject*>& hits) {
    if (!g->activeInHierarchy()) return;
    Graphic* graphic = GraphicOf(g);
    if (graphic && !clipped && graphic->raycastTarget && graphic->Raycast(p)) hits.push_back(g);
    // Children of a mask are hit only inside its shape.
    if (graphic && MaskOf(g) && !graphic->Raycast(p)) clipped = true;
    // clipped is passed by value, so it holds for the whole subtree below a missed mask but not
    // for that mask's siblings.
    for (Transform* child : g->transform->children()) RaycastTree(child->gameObject, p, clipped, hits);
}
}  // namespace

void Ui::AddCanvas(Canvas* c) {
    auto& list = S().canvases;
    // Dropping an earlier entry first prevents duplicates and moves a canvas that is enabled again
    // to the end. Dead references are cleared on the way.
    std::erase_if(list, [&](const Ref<Canvas>& r) { return !r || r.Get() == c; });
    list.emplace_back(c);
}

void Ui::RemoveCanvas(Canvas* c) {
    std::erase_if(S().canvases, [&](const Ref<Canvas>& r) { return !r || r.Get() == c; });
}

std::vector<Canvas*> Ui::Canvases() {
    std::vector<Canvas*> out;
    for (auto& r : S().canvases)
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Stability is what keeps canvases of equal order in the sequence they were enabled.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

std::vector<GameObject*> Ui::RaycastAll(Vector2 p) {
    std::vector<GameObject*> hits;
    for (Canvas* c : Canvases()) RaycastTree(c->gameObject, p, false, hits);
    // Hits were gathered in paint order, bottom to top; callers want the topmost first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

GameObject* Ui::Raycast(Vector2 p) {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front();
}

void Ui::SetRenderer(UiRenderer* renderer) { S().renderer = renderer; }
UiRenderer* Ui::renderer() { return S().renderer; }

void Ui::DrawCanvases(UiRenderer& r) {
    const float h = static_cast<float>(Screen::height());
    for (Canvas* c : Canvases()) {
        // Tints are applied before any graphic of this canvas is drawn.
        for (Button* b : c->GetComponentsInChildren<Button>()) b->ApplyTint();
        DrawTree(c->gameObject, r, 0, h);
    }
}

void Ui::DrawFrame() {
    UiRenderer* r = S().renderer;
    if (!r || !r->active()) return;
    r->BeginFrame(Screen::width(), Screen::height());
    DrawCanvases(*r);
    // Immediate-mode drawing has a target only during this pass, and it comes after the canvases
    // so that it lands on top of them.
    Gui::SetTarget(r);
    World::GuiPass();
    Gui::SetTarget(nullptr);
    r->EndFrame();
}

void Ui::Install() {
    State& s = S();
    if (s.installed) return;
    s.installed = true;
    RegisterUiComponents();
    // The real pointer and the renderer's 2D batch unless a test (or a tool) has set its own.
    if (!EventSystem::hasPointerSource()) EventSystem::SetPointerSource(PointerFromInput);
    if (!s.renderer) {
        // Static, so the hook's pointer stays valid, and an Install after Reset uses the same
        // batch again.
        static Render2DUiRenderer batch;
        s.renderer = &batch;
    }
    s.eventsHook = AddFrameHook(FrameStage::UiEvents, [] {
        // Asked again on each run, since the source can be changed after Install.
        if (EventSystem::hasPointerSource()) EventSystem::Process(EventSystem::ReadPointer());
    });
    s.renderHook = AddFrameHook(FrameStage::Render, [] { DrawFrame(); }, kRenderOrder);
}

// Hooks are removed only if they were added; the rest is cleared either way, so a renderer set
// without Install is forgotten too.
void Ui::Reset() {
    State& s = S();
    if (s.installed) {
        RemoveFrameHook(s.eventsHook);
        RemoveFrameHook(s.renderHook);
    }
    s.installed = false;
    s.renderer = nullptr;
    Gui::SetTarget(nullptr);
    EventSystem::Reset();
}

}  // namespace engine
