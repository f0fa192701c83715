#pragma once
// The disc hero on the home screen: idle, and every 5 to 9 seconds a cool pose picked at random.
#include "engine/async/Coroutine.h"
#include "frontend/home/HeroPreview.h"

namespace Characters {

class DuskhandPreview : public HeroPreview {
public:
    // Idle seconds before each pose: a whole number from kMinIdle to kMaxIdle, both included.
    static constexpr int kMinIdle = 5;
    static constexpr int kMaxIdle = 9;

    void Start() override;

private:
    engine::Task<> Loop();
};

}  // namespace Characters
