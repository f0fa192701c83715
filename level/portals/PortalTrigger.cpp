#include "level/portals/PortalTrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"

namespace Blocks {

void PortalTrigger::Segment(const engine::CapsuleCollider& trigger, engine::Vector3& a, engine::Vector3& b, float& radius) {
    const int axis = std::clamp(trigger.direction, 0, 2);
    const engine::Vector3 scale = glm::abs(trigger.transform->lossyScale());
    const float along = scale[axis];
    float across = 0;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, scale[i]);
    radius = trigger.radius * across;
    // The caps' centres, in the object's frame; a capsule shorter than its two caps is a sphere.
    const float half = std::max(0.0f, trigger.height * 0.5f * along - radius) / std::max(along, 1e-6f);
    engine::Vector3 offset(0, 0, 0);
    offset[axis] = half;
    a = trigger.transform->TransformPoint(trigger.center - offset);
    b = trigger.transform->TransformPoint(trigger.center + offset);
}

std::vector<engine::Ref<engine::Collider>> PortalTrigger::Entered(const engine::CapsuleCollider& trigger) {
    engine::Vector3 a, b;
    float radius = 0;
    Segment(trigger, a, b, radius);
    // Spheres along the segment a quarter of the radius apart cover the capsule to within 1%.
    const float length = glm::distance(a, b);
    const int steps = radius > 0 ? static_cast<int>(std::ceil(length / (radius * 0.25f))) : 0;
    std::vector<engine::Ref<engine::Collider>> inside;
    for (int i = 0; i <= steps; ++i) {
        const engine::Vector3 centre = steps == 0 ? a : a + (b - a) * (static_cast<float>(i) / steps);
        for (engine::Collider* c : engine::Physics::OverlapSphere(centre, radius)) {
            if (c == &trigger) continue;
            if (std::find(inside.begin(), inside.end(), engine::Ref<engine::Collider>(c)) == inside.end()) inside.emplace_back(c);
        }
    }
    std::vector<engine::Ref<engine::Collider>> entered;
    for (const auto& c : inside)
        if (std::find(_inside.begin(), _inside.end(), c) == _inside.end()) entered.push_back(c);
    _inside = std::move(inside);
    return entered;
}

}  // namespace Blocks
