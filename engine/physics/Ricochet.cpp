// The ricochet rule. The solver only keeps a ricochet body out of what it meets (no bounce, no friction
// for its contacts); after the step, each surface the body reached in it mirrors the velocity the body
// had before the step about the contact normal, at full speed, and the body keeps the spin it had
// before. A dynamic body struck is pushed as the average rule would have pushed it (an impulse of
// (1 + mean bounce) x reduced mass x approach speed along the normal), the solver's share included, so
// blocks, weights and figures take a strike as they always did.
#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

// A contact counts when the body, going as it went before the step, reaches it within the step.
constexpr btScalar kReachSlop = 0.02f;
constexpr btScalar kApproachEpsilon = 1e-4f;

}  // namespace

void PhysicsWorld::NoteRicochetBodies() {
    ricochetStarts_.clear();
    for (Rigidbody* rb : ricochetBodies_) {
        btRigidBody* body = rb->body_.get();
        if (!body || rb->appliedKinematic_ || !body->isInWorld() || !IsRicochet(body)) continue;
        ricochetStarts_.push_back({rb, body->getLinearVelocity(), body->getAngularVelocity()});
    }
}

void PhysicsWorld::Ricochet(float dt) {
    struck_.clear();
    if (ricochetStarts_.empty()) return;
    const int manifolds = dispatcher_->getNumManifolds();
    for (const RicochetStart& start : ricochetStarts_) {
        btRigidBody* body = start.rb->body_.get();
        if (!body || !body->isInWorld()) continue;
        const btVector3 solved = body->getLinearVelocity();
        btVector3 v = start.v;
        bool bounced = false;
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            const bool selfIs0 = m->getBody0() == body;
            if (!selfIs0 && m->getBody1() != body) continue;
            const btCollisionObject* other = selfIs0 ? m->getBody1() : m->getBody0();
            if (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue;
            // The nearest point of this pair stands for it.
            int best = -1;
            for (int k = 0; k < m->getNumContacts(); ++k)
                if (best < 0 || m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
            if (best < 0) continue;
            const btManifoldPoint& pt = m->getContactPoint(best);
            const btVector3 n = selfIs0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;  // from the surface toward the body
            const btScalar approach = start.v.dot(n);
            if (approach > -kApproachEpsilon || pt.getDistance() > -approach * dt + kReachSlop) continue;
            Collider* self = ColliderAt(body, selfIs0 ? pt.m_index0 : pt.m_index1, pt.getPositionWorldOnA());
            Collider* hit = ColliderAt(other, selfIs0 ? pt.m_index1 : pt.m_index0, selfIs0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            if (!self || !hit || self == hit) continue;
            const btScalar along = v.dot(n);
            if (along < 0) v -= n * (2 * along);
            bounced = true;
            Struck s;
            s.self = self->GetInstanceID();
            s.a = std::min(s.self, hit->GetInstanceID());
            s.b = std::max(s.self, hit->GetInstanceID());
            s.velocity = bt::V(start.v);
            struck_.push_back(s);
        }
        if (!bounced) continue;
        v *= body->getLinearFactor();
        body->setLinearVelocity(v);
        body->setAngularVelocity(start.w);
        body->activate(true);
        NoteActive(start.rb);
        // What was struck and can move gets the rest of the push the average rule gives it.
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            const bool selfIs0 = m->getBody0() == body;
            if ((!selfIs0 && m->getBody1() != body) || m->getNumContacts() == 0) continue;
            btRigidBody* other = btRigidBody::upcast(const_cast<btCollisionObject*>(selfIs0 ? m->getBody1() : m->getBody0()));
            if (!other || other->isStaticOrKinematicObject() || other->getInvMass() <= 0 ||
                (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
                continue;
            int best = 0;
            for (int k = 1; k < m->getNumContacts(); ++k)
                if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
            const btManifoldPoint& pt = m->getContactPoint(best);
            const btVector3 n = selfIs0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            const Collider* c = ColliderAt(other, selfIs0 ? pt.m_index1 : pt.m_index0, selfIs0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            const bool hitThis = c && std::any_of(struck_.begin(), struck_.end(), [&](const Struck& s) {
                return s.a == c->GetInstanceID() || s.b == c->GetInstanceID();
            });
            if (!hitThis) continue;
            const btScalar given = (start.v - solved).dot(-n) / body->getInvMass();  // the solver's push
            const btVector3 otherBefore = other->getLinearVelocity() + n * (given * other->getInvMass());
            const btScalar approach = -(start.v - otherBefore).dot(n);
            if (approach <= 0) continue;
            const btScalar reduced = 1 / (body->getInvMass() + other->getInvMass());
            const btScalar bounce = (body->getRestitution() + other->getRestitution()) * btScalar(0.5);
            const btScalar wanted = (1 + bounce) * reduced * approach;
            if (wanted <= given) continue;
            const btVector3 at = selfIs0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
            other->applyImpulse(-n * (wanted - given), at - other->getCenterOfMassPosition());
            other->activate(true);
            if (other->getUserIndex() == kBody) NoteActive(static_cast<Rigidbody*>(other->getUserPointer()));
        }
    }
}

const PhysicsWorld::Struck* PhysicsWorld::StruckPair(uint64_t a, uint64_t b) const {
    for (const Struck& s : struck_)
        if (s.a == a && s.b == b) return &s;
    return nullptr;
}

}  // namespace engine
