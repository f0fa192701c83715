#pragma once
// A heavy block that discs bounce off, blasts push and that can crush a figure; portals read and set
// its velocity.
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"

namespace Blocks {

class MetalBlock : public engine::Component {
public:
    void Awake() override;
    // Zero without a body.
    engine::Vector3 GetVelocity() const;
    void SetVelocity(engine::Vector3 val);

private:
    engine::Ref<engine::Rigidbody> _rigidbody;
};

}  // namespace Blocks
