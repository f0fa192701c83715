/*
 * Start launches a detached task that hides the object, waits, and shows it again.
 */
#include "frontend/widgets/ButtonAppearLater.h"

#include "engine/scene/GameObject.h"

namespace Ui {

void ButtonAppearLater::Start() { AppearLater().Forget(); }

engine::Task<> ButtonAppearLater::AppearLater() {
    gameObject->SetActive(false);
    co_await engine::Delay(kDelay);
    gameObject->SetActive(true);
}

}  // namespace Ui
