/*
 * Checks the engine's Transform against matrices that GLM computes from scratch, bit for bit.
 * GlmLocal, FreshWorld and FreshRotation rebuild the expected world from local values alone, so
 * nothing the engine has kept can leak into the expectation, while FirstDifference and SameBits
 * compare the bits. The first three tests feed Transform::ComposeLocal special, random and
 * non-finite input. The hierarchy tests then change poses and parents and read the worlds in
 * different orders, and the last one records through listeners whom a change tells and in what
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "support/Frames.h"

using namespace engine;

namespace {

// Equal to 0.0f under ==, but its sign bit is set (0x80000000 against 0x00000000), so only a
// comparison of bits tells the two apart.
const float kNegZero = -0.0f;

// The product each world matrix is defined as: translate * rotate * scale, under the parent's world.
Matrix4x4 GlmLocal(const Vector3& p, const Quaternion& q, const Vector3& s) {
    // The product runs left to right, (T * R) * S: a column vector is scaled first, then turned,
    // then moved. Regrouping would be the same in exact arithmetic but could round differently and
    // change the last bits that the tests compare.
    return glm::translate(Matrix4x4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1.0f), s);
}

// Walks up to the root and multiplies on the way back. A root returns its local matrix as it is:
// multiplying by an identity would add zero products to each entry and could turn a -0 into +0,
// and the bits would no longer match.
Matrix4x4 FreshWorld(const Transform* t) {
    const Matrix4x4 local = GlmLocal(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? FreshWorld(t->parent()) * local : local;
}

// Normalizes after each product, from the root down, because the rounding of every step shows in
// the bits; one normalization at the end could give other values. A root's rotation comes back as
// stored, not normalized.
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

std::string Describe(const Vector3& p, const Quaternion& q, const Vector3& s) {
    std::ostringstream o;
    o.precision(9);
    o << "p(" << p.x << "," << p.y << "," << p.z << ") q(" << q.w << "," << q.x << "," << q.y << "," << q.z << ") s(" << s.x
      << "," << s.y << "," << s.z << ")";
    return o.str();
}

bool SameBits(const Quaternion& a, const Quaternion& b) {
    return std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w) && std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) && std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

struct TransformWorldTest : testing_support::WorldTest {};

}  // namespace

TEST(TransformMatrix, ComposeLocalMatchesGlmBitForBitOnSpecialValues) {
    // Zeros of both signs, units, halves, values too small or too large for their products, and the
    // rotations a level uses most: none, quarter and half turns about one axis, and their negatives.
    const std::vector<float> scalars = {0.0f, kNegZero, 1.0f, -1.0f, 0.5f, -2.0f, 1e-30f, -1e-30f, 1e-42f, 3e30f};
    // The sine and cosine of 45 degrees: a quaternion holds those of half the angle, so (h, h, 0,
    // 0) is a turn of 90 degrees about x.
    const float h = std::sqrt(0.5f);
    const std::vector<Quaternion> rotations = {
        Quaternion(1, 0, 0, 0),         Quaternion(-1, 0, 0, 0),        Quaternion(1, kNegZero, kNegZero, kNegZero),
        Quaternion(0, 1, 0, 0),         Quaternion(0, 0, 1, 0),         Quaternion(0, 0, 0, 1),
        Quaternion(kNegZero, 0, 0, -1), Quaternion(h, h, 0, 0),         Quaternion(h, 0, h, 0),
        Quaternion(h, 0, 0, h),         Quaternion(h, 0, 0, -h),        Quaternion(-h, kNegZero, kNegZero, h),
        Quaternion(0.5f, 0.5f, 0.5f, 0.5f), glm::normalize(Quaternion(0.9f, 0, 0, 0.1f)), Euler(0, 180, 0), Euler(0, 0, 90),
        Euler(90, 0, 0),                Euler(0, -90, 0),
    };
    // 18 rotations, 100 pairs of scalars and 6 placements make 10800 cases; the final check for
    // more than 10000 notices lists that were cut short.
    int cases = 0;
    for (const Quaternion& q : rotations)
        for (float a : scalars)
            for (float b : scalars) {
                // Positions and scales with every pairing of the specials on two axes, the third fixed.
                const std::vector<std::pair<Vector3, Vector3>> ps = {
                    {{a, b, 0.0f}, {1, 1, 1}},     {{a, kNegZero, b}, {b, a, 1}}, {{kNegZero, a, b}, {1, b, a}},
                    {{b, -a, kNegZero}, {a, a, b}}, {{0, 0, 0}, {a, b, kNegZero}}, {{1, -1, 2}, {kNegZero, a, b}},
                };
                for (const auto& [p, s] : ps) {
                    ++cases;
                    const std::string diff = FirstDifference(Transform::ComposeLocal(p, q, s), GlmLocal(p, q, s));
                    ASSERT_EQ(diff, "") << Describe(p, q, s);
                }
            }
    EXPECT_GT(cases, 10000);
}

TEST(TransformMatrix, ComposeLocalMatchesGlmBitForBitOnRandomValues) {
    std::mt19937 rng(20261231);
    std::uniform_real_distribution<float> wide(-50.0f, 50.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 5);
    // Each component is sometimes a signed zero or a unit, so random rotations and scales meet the
    // zero cases in every position, not only in the hand-picked ones.
    auto component = [&](float random) {
        // pick gives 0 to 5 evenly, so half of the components are special: a sixth each of +0, -0
        // and a unit that takes the sign of the drawn number.
        switch (pick(rng)) {
            case 0: return 0.0f;
            case 1: return kNegZero;
            case 2: return random < 0 ? -1.0f : 1.0f;
            default: return random;
        }
    };
    for (int n = 0; n < 200000; ++n) {
        const Vector3 p(component(wide(rng)), component(wide(rng)), component(wide(rng)));
        // A component is zero one time in three, so about one quaternion in 81 is all zeros. The
        // guard on the dot product below leaves it raw, as it has no length to divide by; every
        // third n stays raw whatever its length.
        Quaternion q(component(unit(rng)), component(unit(rng)), component(unit(rng)), component(unit(rng)));
        // Most stored rotations are normalized; some raw ones check that nothing relies on it.
        if (n % 3 != 0 && glm::dot(q, q) > 0) q = glm::normalize(q);
        const Vector3 s(component(wide(rng) * 0.1f), component(wide(rng) * 0.1f), component(wide(rng) * 0.1f));
        const std::string diff = FirstDifference(Transform::ComposeLocal(p, q, s), GlmLocal(p, q, s));
        ASSERT_EQ(diff, "") << Describe(p, q, s);
    }
}

TEST(TransformMatrix, ComposeLocalMatchesGlmOnNonFiniteAndHugeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 p;
        Quaternion q;
        Vector3 s;
    };
    // Infinity times zero is NaN, so the full GLM product spreads NaN into entries that a shortcut
    // skipping zero factors would leave finite. An infinite x position, for example, meets the
    // zeros of the identity matrix in the y and z rows.
    for (const Case& k : {Case{{inf, 0, 0}, Quaternion(1, 0, 0, 0), {1, 1, 1}}, Case{{0, -inf, 1}, Euler(0, 0, 90), {1, 1, 1}},
                          Case{{1, 2, 3}, Quaternion(nan, 0, 0, 0), {1, 1, 1}}, Case{{1, 2, 3}, Quaternion(1, 0, 0, 0), {inf, 1, 0}},
                          Case{{nan, 0, 0}, Quaternion(1, 0, 0, 0), {kNegZero, 1, 1}},
                          // Finite, but large enough that a sum of them overflows.
                          Case{{3e38f, 3e38f, kNegZero}, Euler(0, 0, 90), {3e38f, -1, 0}}}) {
        const Matrix4x4 got = Transform::ComposeLocal(k.p, k.q, k.s);
        const Matrix4x4 want = GlmLocal(k.p, k.q, k.s);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                // Arithmetic does not fix the sign or payload of a NaN, so for those entries only
                // being NaN is compared. Infinities and finite entries must agree in every bit,
                // which also fails a NaN where GLM has none.
                if (std::isnan(want[c][r])) EXPECT_TRUE(std::isnan(got[c][r])) << Describe(k.p, k.q, k.s) << " [" << c << "][" << r << "]";
                else EXPECT_EQ(std::bit_cast<uint32_t>(got[c][r]), std::bit_cast<uint32_t>(want[c][r])) << Describe(k.p, k.q, k.s);
            }
    }
}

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
                // All three poses are set in every round, though most rounds change only c's: a
                // and b then get the bits they already hold, and the worlds must be right in that
                // case too.
                for (auto [g, pose] : {std::pair{a, pa}, std::pair{b, pb}, std::pair{c, pc}}) {
                    g->transform->SetLocalPosition(pose.p);
                    g->transform->SetLocalRotation(pose.q);
                    g->transform->SetLocalScale(pose.s);
                }
                std::vector<Transform*> order = {c->transform, b->transform, a->transform};
                // Odd rounds read from the root down, even ones from c up, so a child is also read
                // while its parents have not been asked since the change.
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
    // Steps build on each other: each one starts from the poses and parents the last one left, so
    // their order matters. The step that moves the root back, for instance, restores the values
    // from before the step above it.
    const std::vector<Change> changes = {
        {"nothing yet", [] {}},
        {"same local values set again", [&] { tc->SetLocalPosition(tc->localPosition()); }},
        {"root moved", [&] { ta->SetLocalPosition({3, 2, 0}); }},
        {"root moved back", [&] { ta->SetLocalPosition({1, 2, 0}); }},
        {"grandparent turned, child read before parent", [&] {
             // The read of tc must take in a's new rotation through b, although neither of them
             // has been read since the change.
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
             // Inside the pass the parent is placed before the child. The check rebuilds the
             // worlds from the local values these calls leave, so what it tests is that local and
             // world agree.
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
            // With a zero on one scale axis the determinant is 0 and the inverse is not finite.
            // Its bits are compared all the same, so worldToLocalMatrix has to match glm::inverse
            // of the same world there too.
            EXPECT_EQ(FirstDifference(t->worldToLocalMatrix(), glm::inverse(FreshWorld(t))), "") << change.what << ": " << t->gameObject->name;
        }
    }
}

namespace {
// Appends its name to a list shared by all listeners of a test, so the list holds the order of the
// calls. The list is held by reference and has to outlive the listener.
class OrderListener : public TransformListener {
public:
    OrderListener(std::string name, std::vector<std::string>& told) : name_(std::move(name)), told_(told) {}
    void OnTransformChanged() override { told_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& told_;
};
}  // namespace

TEST_F(TransformWorldTest, AChangeTellsEveryTransformBelowParentsFirstChildrenInOrder) {
    // root ─ a ─ a1
    //      │   └ a2 ─ a2x
    //      └ b
    std::vector<std::string> told;
    std::vector<std::unique_ptr<OrderListener>> listeners;
    std::vector<Transform*> all;
    auto make = [&](const char* name, Transform* parent) {
        GameObject* g = GameObject::Create(name);
        if (parent) g->transform->SetParent(parent, false);
        // The transform gets a raw pointer, and the vector grows with each call to make; holding
        // each listener through a unique_ptr keeps its address fixed.
        listeners.push_back(std::make_unique<OrderListener>(name, told));
        g->transform->AddListener(listeners.back().get());
        all.push_back(g->transform);
        return g->transform;
    };
    Transform* root = make("root", nullptr);
    Transform* a = make("a", root);
    make("a1", a);
    Transform* a2 = make("a2", a);
    make("a2x", a2);
    make("b", root);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    // Each list is the changed transform followed by its subtree, depth first. The last case turns
    // a2, which has a2x below it, so two names are expected.
    const std::vector<Case> cases = {
        {"the root moved", [&] { root->SetLocalPosition({1, 0, 0}); }, {"root", "a", "a1", "a2", "a2x", "b"}},
        {"a middle transform told after a quiet pose", [&] {
             const Vector3 p(0, 2, 0);
             a->SetLocalPoseQuietly(&p, nullptr, nullptr);
             a->NotifyChanged();
         }, {"a", "a1", "a2", "a2x"}},
        {"a leaf turned", [&] { a2->SetLocalRotation(Euler(0, 0, 30)); }, {"a2", "a2x"}},
    };
    for (const Case& c : cases) {
        // Every world is read and every flag cleared, so that nothing is pending from building the
        // tree or from the case before, and a flag found set comes from this change.
        for (Transform* t : all) {
            (void)t->localToWorldMatrix();
            t->hasChanged = false;
        }
        told.clear();
        c.change();
        EXPECT_EQ(told, c.expected) << c.what;
        for (Transform* t : all) {
            const bool below = std::find(c.expected.begin(), c.expected.end(), t->gameObject->name) != c.expected.end();
            EXPECT_EQ(t->hasChanged, below) << c.what << ": " << t->gameObject->name;
            EXPECT_EQ(FirstDifference(t->localToWorldMatrix(), FreshWorld(t)), "") << c.what << ": " << t->gameObject->name;
        }
    }
    // The transforms outlive this body while the listeners do not, so each listener is taken off
    // first. make fills both vectors in step, so index i pairs them.
    for (size_t i = 0; i < all.size(); ++i) all[i]->RemoveListener(listeners[i].get());
}
