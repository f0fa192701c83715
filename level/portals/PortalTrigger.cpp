#include "level/portals/PortalTrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Bounds.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Blocks {

namespace {

// The lists are empty on most looks: that answer takes no call.
inline bool Contains(const std::vector<engine::Ref<engine::Collider>>& list, const engine::Collider* c) {
    return !list.empty() &&
           std::any_of(list.begin(), list.end(), [c](const engine::Ref<engine::Collider>& r) { return r.Get() == c; });
}

// The bodies portals moved to their exits, each with its place in the count of jumps told. A look only
// asks about the jumps since it last remembered a body, so the list keeps the latest ones.
uint64_t g_jumpCount = 0;
std::vector<std::pair<engine::Ref<engine::GameObject>, uint64_t>> g_jumps;
constexpr size_t kJumpsKept = 64;

// Whether the collider's object, or an object above it, was moved by a portal after the `since`th jump.
bool JumpedSince(const engine::Collider* c, uint64_t since) {
    if (since == g_jumpCount) return false;
    for (const engine::Transform* t = c->transform; t; t = t->parent())
        for (const auto& [body, n] : g_jumps)
            if (n > since && body.Get() == t->gameObject) return true;
    return false;
}

}  // namespace

void PortalTrigger::Jumped(engine::GameObject* body) {
    if (!body) return;
    if (g_jumps.size() >= kJumpsKept) g_jumps.erase(g_jumps.begin(), g_jumps.begin() + kJumpsKept / 2);
    g_jumps.emplace_back(body, ++g_jumpCount);
}

void PortalTrigger::Segment(const engine::CapsuleCollider& trigger, engine::Vector3& a, engine::Vector3& b, float& radius) {
    const int axis = std::clamp(trigger.direction.get(), 0, 2);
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
    a = trigger.transform->TransformPoint(trigger.center.get() - offset);
    b = trigger.transform->TransformPoint(trigger.center.get() + offset);
}

float PortalTrigger::SegmentDistance(const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& a,
                                     const engine::Vector3& b) {
    const engine::Vector3 d1 = q - p, d2 = b - a, r = p - a;
    const float l1 = glm::dot(d1, d1), l2 = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (l1 <= 1e-12f && l2 <= 1e-12f) return glm::length(r);
    if (l1 <= 1e-12f) {
        t = std::clamp(f / l2, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (l2 <= 1e-12f) {
            s = std::clamp(-c / l1, 0.0f, 1.0f);
        } else {
            const float bb = glm::dot(d1, d2), denom = l1 * l2 - bb * bb;
            s = denom > 1e-12f ? std::clamp((bb * f - c * l2) / denom, 0.0f, 1.0f) : 0.0f;
            t = (bb * s + f) / l2;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / l1, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((bb - c) / l1, 0.0f, 1.0f);
            }
        }
    }
    return glm::distance(p + d1 * s, a + d2 * t);
}

std::vector<engine::Ref<engine::Collider>> PortalTrigger::Entered(const engine::CapsuleCollider& trigger) {
    engine::Vector3 a, b;
    float radius = 0;
    Segment(trigger, a, b, radius);
    // Spheres along the segment a quarter of the radius apart cover the capsule to within 1%. Only what
    // rides on a body can come through (the walls round a portal never move), and the one sphere round
    // the whole capsule holds every small one: with no body in it there is nothing to look for.
    const float length = glm::distance(a, b);
    const int steps = radius > 0 ? static_cast<int>(std::ceil(length / (radius * 0.25f))) : 0;
    std::vector<engine::Ref<engine::Collider>> inside;
    const auto moving = [&trigger](const engine::Collider* c) { return c != &trigger && c->attachedRigidbody(); };
    const std::vector<engine::Collider*> around = engine::Physics::OverlapSphereBodies((a + b) * 0.5f, length * 0.5f + radius);
    if (std::any_of(around.begin(), around.end(), moving)) {
        for (int i = 0; i <= steps; ++i) {
            const engine::Vector3 centre = steps == 0 ? a : a + (b - a) * (static_cast<float>(i) / steps);
            for (engine::Collider* c : engine::Physics::OverlapSphereBodies(centre, radius))
                if (moving(c) && !Contains(inside, c)) inside.emplace_back(c);
        }
    }
    // What was inside at the last look, read once for every test below (one gone since reads as none;
    // nothing is destroyed during the look).
    std::vector<const engine::Collider*> before;
    before.reserve(_inside.size());
    for (const auto& c : _inside) before.push_back(c.Get());
    const auto wasInside = [&before](const engine::Collider* c) {
        return std::find(before.begin(), before.end(), c) != before.end();
    };
    std::vector<engine::Ref<engine::Collider>> entered;
    for (const auto& c : inside)
        if (!wasInside(c.Get())) entered.push_back(c);

    // Bodies that were near at the last look and crossed the capsule since, without being inside at
    // either look.
    for (const Seen& seen : _near) {
        engine::Collider* c = seen.collider.Get();
        if (!c || Contains(inside, c) || wasInside(c) || Contains(entered, c)) continue;
        // Switched off or hidden since (an exploded rocket, one put away): it went nowhere.
        if (!c->enabled() || !c->gameObject->activeInHierarchy()) continue;
        // Sent on by a portal since: its way from there is no path through this one.
        if (JumpedSince(c, seen.jumps)) continue;
        // The body's narrower half in the play plane: a sphere inside it, so that it never counts early.
        const engine::Bounds box = c->bounds();
        const float reach = radius + std::min(box.extents.x, box.extents.y);
        if (SegmentDistance(seen.position, box.center, a, b) <= reach) entered.emplace_back(c);
    }

    _inside = std::move(inside);
    return entered;
}

void PortalTrigger::Remember(const engine::CapsuleCollider& trigger) {
    engine::Vector3 a, b;
    float radius = 0;
    Segment(trigger, a, b, radius);
    _near.clear();
    const float reach = glm::distance(a, b) * 0.5f + radius + kWatchMargin;
    for (engine::Collider* c : engine::Physics::BodiesNear((a + b) * 0.5f, reach))
        if (c != &trigger) _near.push_back({c, c->bounds().center, g_jumpCount});
}

}  // namespace Blocks
