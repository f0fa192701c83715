#include "frontend/LoadingManager.h"

#include "core/DateTime.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/device/Device.h"
#include "engine/ui/RectTransform.h"
#include "services/AdsEventManager.h"
#include "services/AdsUtility.h"
#include "services/FirebaseController.h"
#include "services/MAXAdsManager.h"
#include "services/RemoteConfigController.h"

namespace Manager {

void LoadingManager::Start() {
    // The screen is authored with all four; a missing one only loses its part of the screen.
    if (!panel) engine::LogError("LoadingManager: panel is not set");
    if (!loadingContainer) engine::LogError("LoadingManager: loadingContainer is not set");
    if (!loadingBar) engine::LogError("LoadingManager: loadingBar is not set");
    if (!loadingText) engine::LogError("LoadingManager: loadingText is not set");

    engine::Time::SetTargetFrameRate(60);
    Utils::Util::LoadGameData();
    if (GlobalVariable::GameData.FirstTouchDateTime.IsMinValue()) {
        GlobalVariable::GameData.FirstTouchDateTime = DateTime::Now();
        Utils::Util::SaveGameData();  // a new player's default record is stored here for the first time
        GlobalVariable::IsFirstSession = true;
    }

    MAXAdsManager::Instance()->Initialize();

    FirebaseController* analytics = FirebaseController::Instance();
    if (analytics->IsReady()) {
        OnFirebaseReady();
    } else {
        analytics->OnFirebaseReady.Subscribe(this, [this] { OnFirebaseReady(); });
    }

    // Kept for the whole process: every later app-open advertisement raises and lowers the cover.
    AdsEventManager::OnAppOpenAdReadyToShow.Subscribe(this, [this] { ShowPanel(true); });
    AdsEventManager::OnAppOpenAdClosed.Subscribe(this, [this] { ShowPanel(false); });

    AdsUtility::SetBannerVisibility(false);
    AdsUtility::SetMrecVisibility(false);

    StartCoroutine(LoadingRoutine());
    StartCoroutine(TextRoutine());
}

void LoadingManager::ShowPanel(bool value) {
    if (engine::Image* container = loadingContainer.Get()) container->gameObject->SetActive(false);
    if (engine::GameObject* cover = panel.Get()) cover->SetActive(value);
}

void LoadingManager::OnFirebaseReady() {
    FirebaseController* analytics = FirebaseController::Instance();
    RemoteConfigController* remoteConfig = RemoteConfigController::Instance();
    remoteConfig->OnFetchCompleted = [this](bool result) { OnRemoteConfigFetched(result); };
    remoteConfig->Initialize();
    analytics->SetUserId(engine::Device::uniqueIdentifier());
}

// Loading goes on without remote configuration: its values apply whenever they arrive.
void LoadingManager::OnRemoteConfigFetched(bool /*result*/) {}

void LoadingManager::SetBarSize(float width, float height) {
    engine::Image* bar = loadingBar.Get();
    if (!bar) return;
    engine::RectTransform* rt = bar->GetComponent<engine::RectTransform>();
    if (!rt) return;
    // sizeDelta is the size beyond the anchors' span: move it by what the rectangle lacks.
    const engine::Rect r = rt->rect();
    rt->sizeDelta.x += width - r.width;
    rt->sizeDelta.y += height - r.height;
}

engine::Routine LoadingManager::LoadingRoutine() {
    asyncOperation_ = engine::SceneManager::LoadSceneAsync(kMainScene);
    std::shared_ptr<engine::AsyncOperation> load = asyncOperation_;

    float w = 0, h = 0;
    if (engine::Image* bar = loadingBar.Get())
        if (engine::RectTransform* rt = bar->GetComponent<engine::RectTransform>()) {
            const engine::Rect r = rt->rect();
            w = r.width;
            h = r.height;
        }
    SetBarSize(0, h);

    if (!GlobalVariable::IsFirstSession && !GlobalVariable::GameData.DisableAds) {
        load->allowSceneActivation = false;
        float timer = 0;
        do {
            timer += engine::Time::deltaTime();
            SetBarSize(timer / kOpenAdsWaitSeconds * w, h);
            co_await engine::WaitForSeconds(engine::Time::deltaTime());
            if (AdsUtility::IsAppOpenReady()) {
                engine::Log("Open ads in LoadingManager is ready");
                _isOpenAdsReady = true;
                break;
            }
        } while (timer < kOpenAdsWaitSeconds);

        co_await engine::WaitForSeconds(kAfterWaitSeconds);

        if (timer < kOpenAdsWaitSeconds) {
            // Left early at T: jump to about T / (T + 0.5) and fill the rest over 0.5 s.
            const float end = timer + kFinishFillSeconds;
            float timer2 = timer;
            while (timer2 < end) {
                timer2 += engine::Time::deltaTime();
                SetBarSize(w * timer2 / end, h);
                co_await engine::WaitForSeconds(engine::Time::deltaTime());
            }
        }

        SetBarSize(w, h);
        load->allowSceneActivation = true;
        while (!load->isDone()) co_await engine::WaitForSeconds(engine::Time::deltaTime());

        if (_isOpenAdsReady) AdsUtility::ShowAppOpenAds();  // shows only if the app-open guard still allows it
        co_await engine::NextFrame{};
    } else if (GlobalVariable::IsFirstSession) {
        engine::Log("Loading in first session");
        load->allowSceneActivation = false;
        float timer = 0;
        do {
            timer += engine::Time::deltaTime();
            SetBarSize(timer / kFirstSessionSeconds * w, h);
            co_await engine::WaitForSeconds(engine::Time::deltaTime());
        } while (timer < kFirstSessionSeconds);

        SetBarSize(w, h);
        load->allowSceneActivation = true;
        while (!load->isDone()) co_await engine::NextFrame{};
    }
    // Advertisements disabled in a later session: the scene activates as soon as it has loaded.
}

engine::Routine LoadingManager::TextRoutine() {
    static constexpr const char* kFrames[] = {"LOADING", "LOADING.", "LOADING..", "LOADING...", "LOADING..", "LOADING."};
    for (;;) {
        for (const char* frame : kFrames) {
            if (engine::Text* text = loadingText.Get()) text->SetText(frame);
            co_await engine::WaitForSeconds(kTextStepSeconds);
        }
    }
}

}  // namespace Manager
