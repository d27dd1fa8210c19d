#include "platform/services/desktop/TestModeAds.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {
// Where the template keeps what the service drives.
constexpr const char* kCountdownPath = "Card/Countdown";
constexpr const char* kClosePath = "Close";
// The cover dissolves in and out rather than cutting over the game.
constexpr float kFadeSeconds = 0.4f;

void SetAlpha(GameObject* root, float alpha) {
    if (root == nullptr) return;
    if (auto* group = root->GetComponent<ui::CanvasGroup>()) group->SetAlpha(std::clamp(alpha, 0.0f, 1.0f));
}

Transform* Child(GameObject* root, const char* path) {
    return root != nullptr ? root->transform().Find(path) : nullptr;
}
}  // namespace

TestModeAds::TestModeAds(TestModeAdsSettings settings)
    : m_Settings(std::move(settings)), m_World(World::Get()) {
    m_Pending.reserve(8);
    m_Due.reserve(8);
    m_World.AddSystem(this);
}

TestModeAds::~TestModeAds() {
    if (m_Showing) {
        Input::SetBlocked(false);
        Time::SetTimeScale(m_TimeScaleBefore);
    }
    if (World::Exists()) m_World.RemoveSystem(this);
}

void TestModeAds::Initialize(const std::string& gameId, bool testMode, bool,
                             AdsInitializationListener* listener) {
    ++m_InitializeCalls;
    m_GameId = gameId;
    m_TestMode = testMode;
    if (m_Initialized || m_Initializing) return;
    Pending p{};
    p.frames = std::max(1, m_Settings.initializeFrames);
    p.listener = listener;
    p.init = listener;
    if (!m_Settings.supported) {
        p.kind = Kind::InitFailed;
        p.initError = AdsInitializationError::InvalidArgument;
        p.message = "this platform is not supported";
    } else if (m_Settings.failInitialize) {
        p.kind = Kind::InitFailed;
        p.initError = AdsInitializationError::InternalError;
        p.message = "test mode: initialisation failure forced";
    } else if (gameId.empty() ||
               !std::all_of(gameId.begin(), gameId.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        p.kind = Kind::InitFailed;
        p.initError = AdsInitializationError::InvalidArgument;
        p.message = "the game id '" + gameId + "' is not a string of digits";
    } else {
        p.kind = Kind::InitDone;
        m_Initializing = true;
    }
    m_Pending.push_back(std::move(p));
}

void TestModeAds::Load(const std::string& adUnitId, AdsLoadListener* listener) {
    Pending p{};
    p.adUnitId = adUnitId;
    p.listener = listener;
    p.load = listener;
    p.seconds = std::max(0.0f, m_Settings.loadSeconds);
    if (!m_Initialized) {
        p.kind = Kind::LoadFailed;
        p.loadError = AdsLoadError::Initialize;
        p.message = "the service has not been initialised";
        p.seconds = 0;
    } else if (adUnitId.empty()) {
        p.kind = Kind::LoadFailed;
        p.loadError = AdsLoadError::InvalidArgument;
        p.message = "no ad unit id";
        p.seconds = 0;
    } else if (m_Settings.failLoad) {
        p.kind = Kind::LoadFailed;
        p.loadError = AdsLoadError::NoFill;
        p.message = "test mode: load failure forced";
    } else {
        p.kind = Kind::Loaded;
    }
    // Answered from the next frame on, never inside the call.
    p.frames = 1;
    m_Pending.push_back(std::move(p));
}

void TestModeAds::FailShow(const std::string& adUnitId, AdsShowListener* listener, AdsShowError error,
                           std::string message) {
    Pending p{};
    p.kind = Kind::ShowFailed;
    p.frames = 1;
    p.adUnitId = adUnitId;
    p.listener = listener;
    p.show = listener;
    p.showError = error;
    p.message = std::move(message);
    m_Pending.push_back(std::move(p));
}

void TestModeAds::Show(const std::string& adUnitId, AdsShowListener* listener) {
    if (!m_Initialized)
        return FailShow(adUnitId, listener, AdsShowError::NotInitialized,
                        "the service has not been initialised");
    if (m_Showing) return FailShow(adUnitId, listener, AdsShowError::AlreadyShowing, "another ad is showing");
    if (m_Settings.failShow)
        return FailShow(adUnitId, listener, AdsShowError::InternalError, "test mode: show failure forced");
    const auto loaded = std::find(m_LoadedUnits.begin(), m_LoadedUnits.end(), adUnitId);
    if (loaded == m_LoadedUnits.end())
        return FailShow(adUnitId, listener, AdsShowError::NotReady, "the ad unit is not loaded");
    const GameObject* original = Resources::LoadTemplate(m_Settings.overlayTemplate);
    if (original == nullptr)
        return FailShow(adUnitId, listener, AdsShowError::InternalError,
                        "no template '" + m_Settings.overlayTemplate + "'");
    // A loaded ad is shown once.
    m_LoadedUnits.erase(loaded);
    GameObject* overlay = Instantiate(*original);
    DontDestroyOnLoad(overlay);
    m_Overlay = overlay;
    m_Showing = true;
    m_StartReported = false;
    m_ShowingUnit = adUnitId;
    m_ShowListener = listener;
    m_Remaining = m_Settings.countdownSeconds;
    m_ShownSecond = -1;
    m_Elapsed = 0;
    SetAlpha(overlay, 0);
    // A cover still fading out from the last ad goes at once.
    if (GameObject* old = m_Leaving.Get()) Destroy(old);
    m_Leaving = nullptr;
    m_TimeScaleBefore = Time::timeScale();
    Time::SetTimeScale(0);
    Input::SetBlocked(true);
    if (Transform* close = Child(overlay, kClosePath)) close->gameObject().SetActive(false);
    Log::Info("Test ad: showing " + adUnitId);
    UpdateShowing(false);
}

void TestModeAds::ShowBanner(const std::string& bannerId) {
    m_Banner = bannerId;
}
void TestModeAds::HideBanner(bool destroy) {
    if (destroy) m_Banner.clear();
}

void TestModeAds::Forget(const void* listener) {
    for (Pending& p : m_Pending)
        if (p.listener == listener) p.listener = p.init = nullptr, p.load = nullptr, p.show = nullptr;
    for (Pending& p : m_Due)
        if (p.listener == listener) p.listener = p.init = nullptr, p.load = nullptr, p.show = nullptr;
    if (static_cast<const void*>(m_ShowListener) == listener) m_ShowListener = nullptr;
}

GameObject* TestModeAds::Overlay() const {
    return m_Overlay.Get();
}

bool TestModeAds::CloseVisible() const {
    const Transform* close = Child(m_Overlay.Get(), kClosePath);
    return close != nullptr && close->gameObject().ActiveSelf();
}

bool TestModeAds::PressClose() {
    if (!m_Showing || m_Remaining > 0) return false;
    Close(AdsShowCompletionState::Completed);
    return true;
}

void TestModeAds::OnUpdate(float) {
    const float real = Time::unscaledDeltaTime();
    // Due callbacks are moved out first: a listener may call in again (a loaded ad shown at once).
    for (std::size_t i = 0; i < m_Pending.size();) {
        Pending& p = m_Pending[i];
        p.seconds -= real;
        if (--p.frames > 0 || p.seconds > 0) {
            ++i;
            continue;
        }
        m_Due.push_back(std::move(p));
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (std::size_t i = 0; i < m_Due.size(); ++i) Deliver(m_Due[i]);
    m_Due.clear();
    if (m_Showing) {
        m_Remaining -= real;
        m_Elapsed += real;
        SetAlpha(m_Overlay.Get(), m_Elapsed / kFadeSeconds);
        UpdateShowing(true);
    }
    if (GameObject* leaving = m_Leaving.Get()) {
        m_LeavingAlpha -= real / kFadeSeconds;
        SetAlpha(leaving, m_LeavingAlpha);
        if (m_LeavingAlpha <= 0) {
            Destroy(leaving);
            m_Leaving = nullptr;
        }
    }
}

void TestModeAds::Deliver(const Pending& p) {
    switch (p.kind) {
        case Kind::InitDone:
            m_Initializing = false;
            m_Initialized = true;
            if (p.init != nullptr) p.init->OnInitializationComplete();
            break;
        case Kind::InitFailed:
            if (p.init != nullptr) p.init->OnInitializationFailed(p.initError, p.message);
            break;
        case Kind::Loaded:
            if (std::find(m_LoadedUnits.begin(), m_LoadedUnits.end(), p.adUnitId) == m_LoadedUnits.end())
                m_LoadedUnits.push_back(p.adUnitId);
            if (p.load != nullptr) p.load->OnAdLoaded(p.adUnitId);
            break;
        case Kind::LoadFailed:
            if (p.load != nullptr) p.load->OnAdFailedToLoad(p.adUnitId, p.loadError, p.message);
            break;
        case Kind::ShowFailed:
            if (p.show != nullptr) p.show->OnShowFailure(p.adUnitId, p.showError, p.message);
            break;
    }
}

void TestModeAds::UpdateShowing(bool act) {
    GameObject* overlay = m_Overlay.Get();
    if (overlay == nullptr) {
        // Something destroyed the cover: the ad ends, and the game must not stay paused.
        Close(AdsShowCompletionState::Unknown);
        return;
    }
    if (act && !m_StartReported) {
        m_StartReported = true;
        if (m_ShowListener != nullptr) m_ShowListener->OnShowStart(m_ShowingUnit);
        if (!m_Showing) return;
    }
    const int second = m_Remaining > 0 ? static_cast<int>(std::ceil(m_Remaining)) : 0;
    if (second != m_ShownSecond) {
        m_ShownSecond = second;
        if (Transform* countdown = Child(overlay, kCountdownPath)) {
            if (auto* text = countdown->gameObject().GetComponent<ui::Text>())
                text->SetText(second > 0 ? "Close in " + std::to_string(second) : "Thanks for watching");
        }
        if (second == 0)
            if (Transform* close = Child(overlay, kClosePath)) close->gameObject().SetActive(true);
    }
    if (!act) return;
    const Input::Pointer pointer = Input::UnblockedPointer();
    if (pointer.up) {
        const Transform* close = Child(overlay, kClosePath);
        const auto* rect = close != nullptr ? close->gameObject().GetComponent<ui::RectTransform>() : nullptr;
        const bool onClose =
            m_Remaining <= 0 && rect != nullptr && rect->ContainsScreenPoint(pointer.position);
        if (onClose) {
            Close(AdsShowCompletionState::Completed);
            return;
        }
        if (m_ShowListener != nullptr) m_ShowListener->OnShowClick(m_ShowingUnit);
    }
    if (m_Remaining <= 0 && m_Settings.autoClose) Close(AdsShowCompletionState::Completed);
}

void TestModeAds::Close(AdsShowCompletionState state) {
    if (!m_Showing) return;
    m_Showing = false;
    // The game has its time and input back at once; the cover only fades away over it, and no
    // longer catches a touch.
    if (GameObject* overlay = m_Overlay.Get()) {
        if (auto* group = overlay->GetComponent<ui::CanvasGroup>()) {
            group->SetBlocksRaycasts(false);
            m_Leaving = overlay;
            m_LeavingAlpha = std::min(1.0f, m_Elapsed / kFadeSeconds);
        } else {
            Destroy(overlay);
        }
    }
    m_Overlay = nullptr;
    Time::SetTimeScale(m_TimeScaleBefore);
    Input::SetBlocked(false);
    Log::Info(std::string("Test ad: closed ") + m_ShowingUnit + " [" + StateName(state) + "]");
    AdsShowListener* listener = m_ShowListener;
    m_ShowListener = nullptr;
    if (listener != nullptr) listener->OnShowComplete(m_ShowingUnit, state);
}

}  // namespace engine
