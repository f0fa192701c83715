#pragma once
// The UI toolkit's entry points: installing it into the frame, the canvases in sort order, raycasts,
// and drawing a frame (canvases, then the immediate-mode pass) through a UiRenderer.
#include <vector>

#include "engine/ui/UiTypes.h"

namespace engine {

class Canvas;
class GameObject;
class UiRenderer;

class Ui {
public:
    // Draw order of the UI among the render hooks: after the 3D pass.
    static constexpr int kRenderOrder = 100;

    // Registers the components and adds the event-system and drawing hooks; a second call does nothing.
    // Unless already set, the pointer comes from engine/input and frames go to the renderer's 2D batch.
    static void Install();
    // Removes the hooks and forgets the renderer, pointer source and event state (tests).
    static void Reset();

    // Where frames are drawn; null, or a renderer that is not active (headless), draws nothing and runs
    // no GUI pass.
    static void SetRenderer(UiRenderer* renderer);
    static UiRenderer* renderer();
    // Canvases in draw order, then the immediate-mode pass (every component's OnGUI).
    static void DrawFrame();
    // The canvases only.
    static void DrawCanvases(UiRenderer& renderer);

    // The topmost raycast target under a screen point (y-up), null when none.
    static GameObject* Raycast(Vector2 screenPoint);
    // Every raycast target under the point, topmost first.
    static std::vector<GameObject*> RaycastAll(Vector2 screenPoint);

    // Root canvases, lowest sorting order first (ties keep the order they were enabled in).
    static std::vector<Canvas*> Canvases();
    static void AddCanvas(Canvas* c);
    static void RemoveCanvas(Canvas* c);
};

// Registers RectTransform, Canvas, Image, Text, Button, Mask, Scrollbar and ScrollRect with their fields.
void RegisterUiComponents();

}  // namespace engine
