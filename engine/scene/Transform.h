#pragma once
// Position, rotation and scale in a hierarchy. Local values are stored; world values are derived and
// cached until the transform or one of its ancestors changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MathEx.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;
class Scene;

// Told when a transform's world placement changes by code (physics bodies follow their transform).
class TransformListener {
public:
    virtual ~TransformListener() = default;
    virtual void OnTransformChanged() = 0;
};

class Transform final : public Component {
public:
    Vector3 position() const {
        if (worldDirty_) ComputeWorld();
        return Vector3(world_[3]);
    }
    void SetPosition(const Vector3& p);
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);

    Quaternion rotation() const {
        if (worldDirty_) ComputeWorld();
        return worldRotation_;
    }
    void SetRotation(const Quaternion& q);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);

    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Euler(degrees)); }
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Euler(degrees)); }

    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    // World scale, ignoring skew.
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * vec::right; }
    Vector3 up() const { return rotation() * vec::up; }
    Vector3 forward() const { return rotation() * vec::forward; }
    void SetUp(const Vector3& up) { SetRotation(FromToRotation(vec::up, up)); }
    void SetRight(const Vector3& right) { SetRotation(FromToRotation(vec::right, right)); }
    void SetForward(const Vector3& fwd) { SetRotation(LookRotation(fwd)); }

    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    void Translate(const Vector3& delta) { SetPosition(position() + delta); }
    void Rotate(const Vector3& eulerDegrees) { SetLocalRotation(localRotation_ * Euler(eulerDegrees)); }
    void LookAt(const Vector3& worldPoint, const Vector3& up = vec::up) { SetRotation(LookRotation(worldPoint - position(), up)); }

    const Matrix4x4& localToWorldMatrix() const {
        if (worldDirty_) ComputeWorld();
        return world_;
    }
    const Matrix4x4& worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

    Transform* parent() const { return parent_; }
    Transform* root() const;
    // worldPositionStays keeps the world placement; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A child by name, or by a path of names "Body/Head"; null when absent.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const;
    const std::vector<Transform*>& children() const { return children_; }

    // For a pass that sets many transforms of one hierarchy together (an animator's pose): sets the
    // local values that are given, telling no one; the pass then calls NotifyChanged() once on each
    // topmost transform it set, which tells that transform and everything below it, as a set would.
    void SetLocalPoseQuietly(const Vector3* position, const Quaternion* rotation, const Vector3* scale);
    void NotifyChanged() { Invalidate(true); }
    // For a pass that places many transforms parents first (the physics write-back): between Begin and
    // End, SetPositionAndRotation on a transform that a set above it already told in this pass, and
    // whose placement no one has read since, only takes the new values: it and everything below it are
    // already marked changed and their listeners told (telling them again changes nothing).
    static void BeginPlacementPass();
    static void EndPlacementPass();

    // The local matrix translate(p) * rotate(q) * scale(s): the same bits as glm's product of the three.
    static Matrix4x4 ComposeLocal(const Vector3& p, const Quaternion& q, const Vector3& s);

    void AddListener(TransformListener* l);
    void RemoveListener(TransformListener* l);
    // Set by code changes of this transform or an ancestor; cleared by whoever reads it.
    bool hasChanged = false;

private:
    friend class GameObject;
    friend class World;
    friend class SceneManager;
    friend class TemplateBuilder;
    friend struct SceneAccess;
    void Invalidate(bool notify);
    // Gives an object that no one holds a place: under parent, or at the root of scene.
    static void Adopt(std::unique_ptr<GameObject> g, Transform* parent, Scene* scene, bool worldPositionStays);
    // Takes an object out of its parent or scene; the caller holds it.
    static std::unique_ptr<GameObject> Release(GameObject* g);
    static void PropagateActive(GameObject* g, bool parentActive);
    static void MoveRootToScene(GameObject* root, Scene* scene);
    void ComputeWorld() const;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::vector<TransformListener*> listeners_;
    mutable bool worldDirty_ = true;
    uint64_t toldInPass_ = 0;  // the placement pass in which this transform was last told it changed
    mutable Matrix4x4 world_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable bool inverseValid_ = false;  // worldInverse_ is the inverse of the current world_
    mutable Matrix4x4 worldInverse_{1.0f};
    // A number no other computation of any transform's world has had: a child that built its world
    // from its parent's stamp knows whether the parent's world is still the one it used.
    mutable uint64_t worldStamp_ = 0;
    // What world_ was computed from (the parent's stamp, 0 at the root, and the local values).
    struct BuiltFrom {
        uint64_t parentStamp = ~uint64_t{0};  // matches nothing: the first computation always runs
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1, 1, 1};
    };
    mutable BuiltFrom builtFrom_;
};

}  // namespace engine
