#pragma once
// A trail behind a moving object: while emitting, the object's position is recorded every frame it has
// moved at least minVertexDistance, and each point fades out `time` seconds of game time after it was
// recorded. Drawn from the oldest point (end width / colour) to the object (start width / colour).
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    TrailRenderer() = default;

    float time = 0.5f;
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.05f;
    bool emitting = true;

    // Forgets every recorded point (a pooled projectile reused elsewhere must not draw a streak there).
    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const;
    // Records and ages points by `now` (game time); LateUpdate calls it with Time::time().
    void Advance(double now);
    // The drawn points, oldest first, ending at the object's current position.
    std::vector<Vector3> DrawnPositions() const;

    void LateUpdate() override;

protected:
    std::shared_ptr<Material> DefaultMaterial() const override { return Material::defaultUnlit(); }

private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::vector<Point> points_;
};

}  // namespace engine
