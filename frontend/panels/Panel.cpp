/*
 * Shows or hides a panel by switching its own object's active state.
 */
#include "frontend/panels/Panel.h"

#include "engine/scene/GameObject.h"

namespace Panel {

void Panel::Show() { gameObject->SetActive(true); }

void Panel::Hide() { gameObject->SetActive(false); }

}  // namespace Panel
