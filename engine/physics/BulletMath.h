#pragma once
// Conversions between our glm types and Bullet's (internal to the physics layer).
#include <btBulletDynamicsCommon.h>

#include "engine/base/MathEx.h"

namespace engine::bt {

inline btVector3 V(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 V(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion Q(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion Q(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform T(const Vector3& p, const Quaternion& q) { return btTransform(Q(q), V(p)); }

}  // namespace engine::bt
