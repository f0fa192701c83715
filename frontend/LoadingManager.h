#pragma once
// Runs the game's start-up in the loading scene: loads the saved record, recognises a first session,
// starts advertising and (once analytics is ready) remote configuration, and loads "Main" behind the
// loading bar, holding it back in a later session so that an app-open advertisement can open the game.
// It and its loading screen live for the whole process; its cover panel hides the game behind every
// app-open advertisement.
#include <memory>

#include "core/SingletonSceneComponent.h"
#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Manager {

class LoadingManager : public SingletonSceneComponent<LoadingManager> {
public:
    // The scene the loading screen opens.
    static constexpr const char* kMainScene = "Main";
    // Longest hold for an app-open advertisement in a later session, in summed frame times.
    static constexpr float kOpenAdsWaitSeconds = 9.0f;
    // Fixed fill of the first session.
    static constexpr float kFirstSessionSeconds = 3.0f;
    // Pause after the hold, and the final fill once an advertisement was ready.
    static constexpr double kAfterWaitSeconds = 0.1;
    static constexpr float kFinishFillSeconds = 0.5f;
    static constexpr double kTextStepSeconds = 0.2;

    // Set in the editor.
    engine::Ref<engine::GameObject> panel;         // cover panel, up while an app-open advertisement shows
    engine::Ref<engine::Image> loadingContainer;   // the loading bar's container (and the loading screen)
    engine::Ref<engine::Image> loadingBar;         // its filled width is the width of its layout rectangle
    engine::Ref<engine::Text> loadingText;         // the "LOADING" label

    // An app-open advertisement was ready while the bar filled; never cleared.
    bool _isOpenAdsReady = false;

    void Start() override;

    // The registered loading manager, or null when none is registered or it has been destroyed. Unlike
    // Instance() it never finds or makes one; unlike IsInstanceExisting() a destroyed duplicate does
    // not hide it.
    static LoadingManager* Registered() { return instance.Get(); }

    // Hides the bar container; shows the cover panel when value is true, hides it otherwise.
    void ShowPanel(bool value);

    // The main scene's load of this run (null before Start); for the screens and tests.
    const std::shared_ptr<engine::AsyncOperation>& mainSceneLoad() const { return asyncOperation_; }

private:
    void OnFirebaseReady();
    void OnRemoteConfigFetched(bool result);

    engine::Routine LoadingRoutine();
    engine::Routine TextRoutine();
    // The bar's layout rectangle made exactly width × height, whatever its anchors.
    void SetBarSize(float width, float height);

    std::shared_ptr<engine::AsyncOperation> asyncOperation_;
};

}  // namespace Manager
