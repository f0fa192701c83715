/*
 * Holds one process-wide editor flag, false until SetIsEditor changes it.
 */
#include "engine/device/Application.h"

namespace engine {
namespace {
bool g_isEditor = false;
}

bool Application::isEditor() { return g_isEditor; }
void Application::SetIsEditor(bool isEditor) { g_isEditor = isEditor; }

}  // namespace engine
