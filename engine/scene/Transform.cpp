#include "engine/scene/Transform.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

using Lanes = float __attribute__((vector_size(16)));
using LaneBits = uint32_t __attribute__((vector_size(16)));
constexpr LaneBits kSigns = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};

LaneBits BitsOf(Lanes v) { return reinterpret_cast<LaneBits>(v); }
Lanes FromBits(LaneBits b) { return reinterpret_cast<Lanes>(b); }
LaneBits Splat(uint32_t b) { return LaneBits{b, b, b, b}; }
Lanes Splat(float f) { return Lanes{f, f, f, f}; }

}  // namespace

// translate(I, p) * mat4_cast(q) * scale(I, s) sums, for each entry, terms of which at most one can be
// non-zero; the others are zeros signed by their factors (0 * x takes x's sign). Such a sum is its one
// product unless that is zero, and a sum of zeros is -0 only when every term is -0. So each entry is its
// product plus a zero that is -0 exactly when all the other terms the two products would have added are
// (x + -0 is x; x + +0 is x unless x is -0): the same bits, for four lanes at a time.
Matrix4x4 Transform::ComposeLocal(const Vector3& p, const Quaternion& q, const Vector3& s) {
    // 0 * inf is NaN: a non-finite input spreads through the full products in ways the sums skip. The
    // sum of the inputs is finite when they all are (unless it overflows: then the full products too).
    const float sum = (p.x + p.y + p.z) + (q.w + q.x + q.y + q.z) + (s.x + s.y + s.z);
    if (!(sum - sum == 0.0f))
        return glm::translate(Matrix4x4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1.0f), s);
    const glm::mat3 r = glm::mat3_cast(q);
    // The translation column, p + 0 (a -0 becomes +0), and 1.
    const Lanes t = Lanes{p.x, p.y, p.z, 0.0f} + Lanes{0.0f, 0.0f, 0.0f, 1.0f};
    const LaneBits tBits = BitsOf(t);
    // translate * rotate: each rotation column, where a zero entry is -0 only if its whole column and
    // the translation on its row (t * 0, the fourth term) are negative. The bottom row stays +0.
    Lanes tr[3];
    for (int c = 0; c < 3; ++c) {
        const Lanes column = {r[c][0], r[c][1], r[c][2], 0.0f};
        const LaneBits b = BitsOf(column);
        const uint32_t allNegative = b[0] & b[1] & b[2];
        tr[c] = column + FromBits(Splat(allNegative) & tBits & kSigns);
    }
    // (translate * rotate) * scale: entry (c, i) is tr[c][i] * s[c] and zeros signed as tr[k][i] (and
    // t[i] for the fourth term) times s[c]; the bottom row is a zero with the sign of s[c].
    Matrix4x4 m;
    for (int c = 0; c < 3; ++c) {
        const LaneBits sc = Splat(std::bit_cast<uint32_t>(s[c]));
        const LaneBits zeroSigns = (BitsOf(tr[0]) ^ sc) & (BitsOf(tr[1]) ^ sc) & (BitsOf(tr[2]) ^ sc) & (tBits ^ sc) & kSigns;
        const Lanes column = tr[c] * Splat(s[c]) + FromBits(zeroSigns);
        std::memcpy(&m[c], &column, sizeof(column));
    }
    std::memcpy(&m[3], &t, sizeof(t));
    return m;
}

namespace {
uint64_t g_lastWorldStamp = 0;

template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
}  // namespace

void Transform::ComputeWorld() const {
    if (!worldDirty_) return;
    const uint64_t parentStamp = parent_ ? (parent_->ComputeWorld(), parent_->worldStamp_) : 0;
    // Told it changed, yet made of the same bits as last time (an animation holding its pose, a parent
    // set back where it was): the same arithmetic would give the same matrix, so it keeps the one it has
    // (and its inverse).
    if (parentStamp == builtFrom_.parentStamp && SameBits(localPosition_, builtFrom_.position) &&
        SameBits(localRotation_, builtFrom_.rotation) && SameBits(localScale_, builtFrom_.scale)) {
        worldDirty_ = false;
        return;
    }
    const Matrix4x4 local = ComposeLocal(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    builtFrom_ = {parentStamp, localPosition_, localRotation_, localScale_};
    worldStamp_ = ++g_lastWorldStamp;
    worldDirty_ = false;
    inverseValid_ = false;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    ComputeWorld();
    // Kept with the world matrix it inverts: the children a write-back or a pass places under one
    // unmoved parent ask for the same inverse.
    if (!inverseValid_) {
        worldInverse_ = glm::inverse(world_);
        inverseValid_ = true;
    }
    return worldInverse_;
}

// Multiplies local scales axis by axis and leaves rotations out: a local x scale of 3 under a
// parent of 2 gives 6, even if the child is turned.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

namespace {
uint64_t g_placementPass = 0;  // the current placement pass, 0 outside one
uint64_t g_lastPlacementPass = 0;
}  // namespace

void Transform::BeginPlacementPass() { g_placementPass = ++g_lastPlacementPass; }
void Transform::EndPlacementPass() { g_placementPass = 0; }

void Transform::Invalidate(bool notify) {
    worldDirty_ = true;
    hasChanged = true;
    if (notify) toldInPass_ = g_placementPass;
    // A listener only notes that it moved (it never adds or removes listeners while told).
    if (notify)
        for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->OnTransformChanged();
    for (Transform* c : children_) c->Invalidate(notify);
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Invalidate(true);
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    Invalidate(true);
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Invalidate(true);
}

void Transform::SetLocalPoseQuietly(const Vector3* p, const Quaternion* q, const Vector3* s) {
    if (p) localPosition_ = *p;
    if (q) localRotation_ = glm::normalize(*q);
    if (s) localScale_ = *s;
}

void Transform::SetPosition(const Vector3& p) {
    // World positions are stored relative to the parent: under an unrotated, unscaled parent at
    // (10,0,0), a target of (12,0,0) becomes local (2,0,0).
    localPosition_ = parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)) : p;
    Invalidate(true);
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so local is inverse(parent) * world. The order matters,
    // since quaternion products don't commute.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    Invalidate(true);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)) : p;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    // Still marked from a set above it in this placement pass, and unread since (a read of anything
    // below would have read this one too): its subtree is marked and told already.
    if (g_placementPass != 0 && toldInPass_ == g_placementPass && worldDirty_) return;
    Invalidate(true);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f)); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        LogError("Transform.GetChild: index " + std::to_string(index) + " out of range on " + gameObject->PathName());
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

// Adopt sets scene_ on roots and clears it on children, so a root is looked up in its scene's
// list. With neither parent nor scene the result is 0.
int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& c = parent_->children_;
        return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
    }
    if (Scene* s = gameObject->scene_) {
        auto& r = s->roots_;
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].get() == gameObject) return static_cast<int>(i);
    }
    return 0;
}

namespace {
template <class V> void MoveTo(V& v, size_t from, size_t to) {
    // Also covers an empty list, where size() - 1 below would wrap around.
    if (from >= v.size()) return;
    to = std::min(to, v.size() - 1);
    auto item = std::move(v[from]);
    // The target is the final index, after removal: moving index 1 to 3 in A B C D leaves A C D,
    // and inserting at 3 gives A C D B.
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(from));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (index < 0) index = 0;
    // Read once before either list moves; after the first move, GetSiblingIndex would report the
    // new place and the second list would be shifted wrongly.
    const size_t from = static_cast<size_t>(GetSiblingIndex());
    if (parent_) {
        MoveTo(parent_->children_, from, static_cast<size_t>(index));
        MoveTo(parent_->gameObject->children_, from, static_cast<size_t>(index));
    } else if (Scene* s = gameObject->scene_) {
        MoveTo(s->roots_, from, static_cast<size_t>(index));
    }
}

// MoveTo clamps the oversized index to the last slot.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Matches one name per level among direct children: "Body/Head" looks for "Body" here, then "Head"
// under it. The first sibling with a matching name wins and there is no backtracking, so a later
// "Body" that does hold "Head" is not tried.
Transform* Transform::Find(const std::string& path) const {
    const Transform* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject->name == part) {
                next = c;
                break;
            }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(at);
}

// Counts a transform as a child of itself, which SetParent relies on to refuse parenting an object
// to itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Adding a listener twice has no effect, so it is called once per change.
void Transform::AddListener(TransformListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void Transform::RemoveListener(TransformListener* l) { listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end()); }

// Only updates flags. The callbacks come later from World::Activate or Deactivate, when the whole
// subtree already has its final state.
void Transform::PropagateActive(GameObject* g, bool parentActive) {
    g->activeInHierarchy_ = g->activeSelf_ && parentActive;
    for (Transform* c : g->transform->children_) PropagateActive(c->gameObject, g->activeInHierarchy_);
}

// Returns null if no owner list held the object. World caches and active flags are left as they
// were; Adopt brings them up to date.
std::unique_ptr<GameObject> Transform::Release(GameObject* g) {
    std::unique_ptr<GameObject> owned;
    Transform* t = g->transform;
    if (Transform* p = t->parent_) {
        auto& ch = p->gameObject->children_;
        auto it = std::find_if(ch.begin(), ch.end(), [g](const auto& u) { return u.get() == g; });
        if (it != ch.end()) {
            owned = std::move(*it);
            ch.erase(it);
        }
        auto& tc = p->children_;
        tc.erase(std::remove(tc.begin(), tc.end(), t), tc.end());
        t->parent_ = nullptr;
    } else if (Scene* s = g->scene_) {
        auto& r = s->roots_;
        auto it = std::find_if(r.begin(), r.end(), [g](const auto& u) { return u.get() == g; });
        if (it != r.end()) {
            owned = std::move(*it);
            r.erase(it);
        }
    }
    g->scene_ = nullptr;
    return owned;
}

// Needs a non-null object whose local values are already final. A given parent takes precedence
// over scene.
void Transform::Adopt(std::unique_ptr<GameObject> owned, Transform* parent, Scene* scene, bool worldPositionStays) {
    GameObject* g = owned.get();
    Transform* t = g->transform;
    // Saved before PropagateActive overwrites it, so that callbacks run only when the active state
    // really flips.
    const bool was = g->activeInHierarchy_;
    (void)worldPositionStays;
    if (parent) {
        t->parent_ = parent;
        parent->children_.push_back(t);
        parent->gameObject->children_.push_back(std::move(owned));
        g->scene_ = nullptr;
    } else {
        t->parent_ = nullptr;
        g->scene_ = scene;
        if (scene) scene->roots_.push_back(std::move(owned));
        else owned.release();  // never happens: every root has a scene
    }
    t->Invalidate(true);
    // A root has no parent to take its state from, so it counts as active only once its scene is
    // activated.
    const bool parentActive = parent ? parent->gameObject->activeInHierarchy_ : (scene && scene->activated_);
    PropagateActive(g, parentActive);
    if (g->activeInHierarchy_ && !was) World::Activate(g);
    else if (!g->activeInHierarchy_ && was) World::Deactivate(g);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        LogError("Transform.SetParent: " + parent->gameObject->PathName() + " is inside " + gameObject->PathName());
        return;
    }
    // Scene and world placement must be read before Release, which clears scene_ and parent_; a
    // dirty cache would then be computed without the old parent.
    Scene* scene = gameObject->scene();
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    auto owned = Release(gameObject);
    if (!owned) return;
    if (worldPositionStays) {
        // Written directly, without the setters, because Adopt invalidates once the new parent is
        // linked.
        localPosition_ = parent ? Vector3(parent->worldToLocalMatrix() * Vector4(wp, 1.0f)) : wp;
        localRotation_ = parent ? glm::normalize(glm::inverse(parent->rotation()) * wr) : wr;
        const Vector3 ps = parent ? parent->lossyScale() : Vector3(1.0f);
        // Divides out the new parent's scale: world 6 under a parent of 2 gives local 3. An axis
        // where the parent's scale is 0 keeps the world value, avoiding a division by zero.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    Adopt(std::move(owned), parent, scene, worldPositionStays);
}

void Transform::MoveRootToScene(GameObject* root, Scene* scene) {
    auto owned = Release(root);
    if (!owned) return;
    Adopt(std::move(owned), nullptr, scene, false);
}

}  // namespace engine
