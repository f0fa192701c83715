/*
 * Passes 2D quads and stencil changes to the GLRenderer set as the current target, and drops them
 * when there is none. The target and the quad count are shared through Render2DBackend, which the
 * frame's render hooks use to open and close drawing.
 */
#include "engine/render/Render2D.h"

#include "engine/render/GLRenderer.h"
#include "engine/render/Render2DBackend.h"

namespace engine {
namespace {
GLRenderer* g_target = nullptr;
int g_quads = 0;
}  // namespace

void Render2DBackend::StartFrame() {
    g_quads = 0;
    g_target = nullptr;
}
void Render2DBackend::SetTarget(GLRenderer* target) { g_target = target; }
GLRenderer* Render2DBackend::current() { return g_target; }

void Render2D::DrawQuad(const PixelRect& r, const Color& color, const Texture2D* texture, const PixelRect& uv) {
    // Corners and uvs run in the same order, from bottom left counter-clockwise, so each uv stays
    // with its corner.
    const Vector2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
    const Color colors[4] = {color, color, color, color};
    DrawQuad(corners, uvs, colors, texture);
}

void Render2D::DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4], const Texture2D* texture) {
    // Counted before the target is checked, so the count also works when nothing is drawn.
    ++g_quads;
    if (g_target) g_target->Quad(corners, uvs, colors, texture);
}

void Render2D::SetStencil(const StencilState& state) {
    if (g_target) g_target->SetStencil(state);
}

void Render2D::ClearStencil(int value) {
    if (g_target) g_target->ClearStencil(value);
}

bool Render2D::active() { return g_target != nullptr; }
int Render2D::quadsThisFrame() { return g_quads; }

}  // namespace engine
