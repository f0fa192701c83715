#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "support/Frames.h"

using namespace engine;

namespace {

const float kNegZero = -0.0f;

// The product each world matrix is defined as: translate * rotate * scale, under the parent's world.
Matrix4x4 GlmLocal(const Vector3& p, const Quaternion& q, const Vector3& s) {
    return glm::translate(Matrix4x4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1.0f), s);
}

Matrix4x4 FreshWorld(const Transform* t) {
    const Matrix4x4 local = GlmLocal(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? FreshWorld(t->parent()) * local : local;
}

Quaternion FreshRotation(const Transform* t) {
    return t->parent() ? glm::normalize(FreshRotation(t->parent()) * t->localRotation()) : t->localRotation();
}

// The first entry whose bits differ (a -0 against a +0 counts), or "" when every bit agrees.
std::string FirstDifference(const Matrix4x4& got, const Matrix4x4& want) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::bit_cast<uint32_t>(got[c][r]) != std::bit_cast<uint32_t>(want[c][r])) {
                std::ostringstream o;
                o << "[" << c << "][" << r << "] got " << got[c][r] << " (0x" << std::hex << std::bit_cast<uint32_t>(got[c][r])
                  << ") want " << std::dec << want[c][r] << " (0x" << std::hex << std::bit_cast<uint32_t>(want[c][r]) << ")";
                return o.str();
            }
    return "";
}

bool SameBits(const Quaternion& a, const Quaternion& b) {
    return std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w) && std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) && std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

struct TransformWorldTest : testing_support::WorldTest {};

}  // namespace

TEST_F(TransformWorldTest, WorldMatricesDownAHierarchyAreTheProductsOfGlmLocals) {
    // Three levels with mirrored, zero and signed-zero scales: every world matrix is the parent's world
    // times glm's local, bit for bit, whichever transform is read first.
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    b->transform->SetParent(a->transform, false);
    c->transform->SetParent(b->transform, false);
    struct Pose {
        Vector3 p;
        Quaternion q;
        Vector3 s;
    };
    const std::vector<Pose> poses = {
        {{0, 0, 0}, Quaternion(1, 0, 0, 0), {1, 1, 1}},
        {{kNegZero, 2, kNegZero}, Euler(0, 180, 0), {-1, 1, 1}},
        {{3, -4, 0}, Euler(0, 0, 90), {1, kNegZero, 2}},
        {{-1.5f, 0.25f, 7}, Euler(30, 45, 60), {0, 1, -1}},
        {{1e-30f, -1e-30f, 0}, Euler(0, 0, -90), {0.5f, -0.5f, kNegZero}},
    };
    int n = 0;
    for (const Pose& pa : poses)
        for (const Pose& pb : poses)
            for (const Pose& pc : poses) {
                for (auto [g, pose] : {std::pair{a, pa}, std::pair{b, pb}, std::pair{c, pc}}) {
                    g->transform->SetLocalPosition(pose.p);
                    g->transform->SetLocalRotation(pose.q);
                    g->transform->SetLocalScale(pose.s);
                }
                std::vector<Transform*> order = {c->transform, b->transform, a->transform};
                if (++n % 2) std::swap(order[0], order[2]);
                for (Transform* t : order) {
                    ASSERT_EQ(FirstDifference(t->localToWorldMatrix(), FreshWorld(t)), "") << t->gameObject->name << " case " << n;
                    ASSERT_TRUE(SameBits(t->rotation(), FreshRotation(t))) << t->gameObject->name << " case " << n;
                }
            }
}

TEST_F(TransformWorldTest, AWorldKeptForUnchangedValuesFollowsEveryRealChange) {
    // A transform told it changed keeps its world when its local values and its parent's world are
    // bit for bit those it was built from. Each step below changes something (or sets the same values
    // back) and every world must then be what a fresh computation gives.
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    GameObject* d = GameObject::Create("d");
    b->transform->SetParent(a->transform, false);
    c->transform->SetParent(b->transform, false);
    d->transform->SetLocalPosition({5, 0, 0});
    a->transform->SetLocalPosition({1, 2, 0});
    b->transform->SetLocalRotation(Euler(0, 0, 90));
    c->transform->SetLocalPosition({0, 1, 0});
    Transform* ta = a->transform;
    Transform* tb = b->transform;
    Transform* tc = c->transform;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"nothing yet", [] {}},
        {"same local values set again", [&] { tc->SetLocalPosition(tc->localPosition()); }},
        {"root moved", [&] { ta->SetLocalPosition({3, 2, 0}); }},
        {"root moved back", [&] { ta->SetLocalPosition({1, 2, 0}); }},
        {"grandparent turned, child read before parent", [&] {
             ta->SetLocalRotation(Euler(0, 30, 0));
             (void)tc->position();
         }},
        {"parent's zero rotation components turned negative", [&] { tb->SetLocalRotation(Quaternion(1, kNegZero, kNegZero, kNegZero)); }},
        {"parent's zero rotation components positive again", [&] { tb->SetLocalRotation(Quaternion(1, 0, 0, 0)); }},
        {"own scale to -0 on one axis", [&] { tc->SetLocalScale({1, kNegZero, 1}); }},
        {"own scale back to +0", [&] { tc->SetLocalScale({1, 0, 1}); }},
        {"moved under another parent, local values kept", [&] { tc->SetParent(d->transform, false); }},
        {"back under the first parent", [&] { tc->SetParent(tb, false); }},
        {"to the root, local values kept", [&] { tc->SetParent(nullptr, false); }},
        {"under the first parent again", [&] { tc->SetParent(tb, false); }},
        {"a quiet pose of the same values, then told", [&] {
             const Vector3 p = tb->localPosition();
             tb->SetLocalPoseQuietly(&p, nullptr, nullptr);
             tb->NotifyChanged();
         }},
        {"a quiet pose of new values, then told", [&] {
             const Quaternion q = Euler(0, 0, 45);
             tb->SetLocalPoseQuietly(nullptr, &q, nullptr);
             tb->NotifyChanged();
         }},
        {"placed in a placement pass", [&] {
             Transform::BeginPlacementPass();
             ta->SetPositionAndRotation({0, -1, 0}, Euler(0, 0, 10));
             tb->SetPositionAndRotation({2, 2, 0}, Euler(0, 0, 20));
             Transform::EndPlacementPass();
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        for (Transform* t : {tc, tb, ta, d->transform}) {
            EXPECT_EQ(FirstDifference(t->localToWorldMatrix(), FreshWorld(t)), "") << change.what << ": " << t->gameObject->name;
            EXPECT_TRUE(SameBits(t->rotation(), FreshRotation(t))) << change.what << ": " << t->gameObject->name;
            EXPECT_EQ(FirstDifference(t->worldToLocalMatrix(), glm::inverse(FreshWorld(t))), "") << change.what << ": " << t->gameObject->name;
        }
    }
}
