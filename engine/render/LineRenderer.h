#pragma once
// A polyline drawn as a camera-facing strip: positions in world space (or in the object's local space
// when useWorldSpace is false), a width and colour running from the first point to the last, optionally
// closed into a loop. Unlit and blended; the material's texture runs once along the whole line.
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    LineRenderer() = default;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points start at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    // An index outside 0..positionCount-1 is refused with an error line.
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }
    const std::vector<Vector3>& positions() const { return positions_; }
    // The points in world space, as drawn.
    std::vector<Vector3> WorldPositions() const;

    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();

    // Both widths / both colours at once.
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(const Color& c) { startColor = endColor = c; }

protected:
    std::shared_ptr<Material> DefaultMaterial() const override { return Material::defaultUnlit(); }

private:
    friend void RegisterRenderComponents();
    std::vector<Vector3> positions_;
};

}  // namespace engine
