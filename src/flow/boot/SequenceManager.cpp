#include "flow/boot/SequenceManager.h"

#include <algorithm>
#include <filesystem>

#include "flow/audio/AudioManager.h"
#include "flow/boot/LoadLevelFromDef.h"
#include "flow/game/LevelManager.h"
#include "flow/states/EventLink.h"
#include "flow/states/Link.h"
#include "flow/states/LoadSceneState.h"
#include "flow/states/State.h"
#include "flow/states/UnloadLastSceneState.h"
#include "framework/timer/TimeHelp.h"
#include "framework/utils/Extend.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "runner/PlayerController.h"
#include "ui/UIManager.h"
#include "ui/panels/BezierPanel.h"
#include "ui/panels/CompletePanel.h"
#include "ui/panels/MainPanel.h"

namespace Korvane::Gameplay {

using Korvane::Core::AbstractLevelData;
using Korvane::Core::EventLink;
using Korvane::Core::IState;
using Korvane::Core::Link;
using Korvane::Core::SceneRef;
using Korvane::Core::State;

namespace {

// "Level9" before "Level10" before "Level100": runs of digits compare by their value (leading
// zeros aside), everything else by character; names equal that way fall back to plain order.
bool NumberOrder(const std::string& a, const std::string& b) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            if (ei - i != ej - j) return ei - i < ej - j;
            const int digits = a.compare(i, ei - i, b, j, ej - j);
            if (digits != 0) return digits < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    return a < b;
}

}  // namespace

template <typename S, typename... Args>
S* SequenceManager::Make(Args&&... args) {
    auto state = std::make_unique<S>(std::forward<Args>(args)...);
    S* raw = state.get();
    m_OwnedStates.push_back(std::move(state));
    return raw;
}

void SequenceManager::Initialize() {
    m_SceneController =
        std::make_unique<Korvane::Core::SceneController>(engine::SceneManager::GetActiveScene());
    InstantiatePreloadedAssets();
    MOLVE::UIFramework::UIManager::Instance()->Initialize();

    auto* mainPanel = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::MainPanel>();
    if (mainPanel == nullptr)
        throw engine::InvalidOperation("SequenceManager: there is no MainPanel to start on");
    engine::Ref<SequenceManager> self(this);
    m_MainMenuState = Make<State>([self] {
        if (self.Get() == nullptr) return;
        if (auto* panel = MOLVE::UIFramework::UIManager::Instance()->Get<MOLVE::UIFramework::MainPanel>())
            panel->Show();
    });
    static_cast<State*>(m_MainMenuState)->SetName("MainMenu");
    m_StateMachine.Run(m_MainMenuState);
    CollectLevels();
    CreateLevelSequences();

    MOLVE::Manager::LevelManager::Instance()->RegistOnLevelChangeAction([self](int level) {
        // From here until the next level plays, the screen keeps the frame the player saw last
        // rather than the world being torn down and rebuilt.
        HoldScreen();
        // Started 0.1 s later; the timer is tied to the manager so it never outlives it.
        TimeHelp::Delay(
            TimeHelp::Owner(self.Get()),
            [self, level] {
                if (SequenceManager* manager = self.Get()) manager->SetStartingLevel(level);
            },
            0.1f);
    });
    engine::Time::SetTargetFrameRate(60);
}

void SequenceManager::InstantiatePreloadedAssets() {
    for (const auto& asset : m_PreloadedAssets)
        if (const engine::GameObject* source = asset.Get()) engine::Instantiate(*source);
}

void SequenceManager::CollectLevels() {
    if (m_LevelsFrom.empty()) return;
    const std::filesystem::path prefix = engine::Resources::FileFor(m_LevelsFrom);
    // FileFor appends ".json"; what is left names the folder and the start of the file names.
    const std::filesystem::path folder = prefix.parent_path();
    const std::string start = prefix.stem().string();
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = file.path().filename().string();
        if (file.is_regular_file() && file.path().extension() == ".json" && name.rfind(start, 0) == 0)
            names.push_back(file.path().stem().string());
    }
    if (error)
        engine::Log::Error("SequenceManager: cannot list the levels in " + folder.string() + ": " +
                           error.message());
    std::sort(names.begin(), names.end(), NumberOrder);
    const std::string base = std::filesystem::path(m_LevelsFrom).parent_path().string();
    std::string path;
    for (const std::string& name : names) {
        path = base;
        if (!path.empty()) path += '/';
        path += name;
        if (auto* level = engine::Resources::Load<AbstractLevelData>(path)) {
            m_Levels.emplace_back(level);
        } else if (engine::Resources::IsBroken(path)) {
            // Its file's error, with the place inside it, has been logged already.
            engine::Log::Warning("SequenceManager: " + path + " has errors and is left out");
        } else {
            engine::Log::Error("SequenceManager: " + path + " is not a level and is left out");
        }
    }
}

void SequenceManager::CreateLevelSequences() {
    m_LevelStates.clear();
    m_PlayStates.clear();
    IState* last = nullptr;
    for (const auto& entry : m_Levels) {
        AbstractLevelData* data = entry.Get();
        IState* load = nullptr;
        if (auto* scene = dynamic_cast<SceneRef*>(data)) {
            load = CreateLevelState(scene->m_ScenePath);
        } else {
            load = CreateLevelState(data);
        }
        last = AddLevelPeripheralStates(load, nullptr, last);
    }
    if (m_LevelStates.empty())
        engine::Log::Error("SequenceManager: there are no level entries; the game stays in the main menu");
    MOLVE::Manager::LevelManager::Instance()->SetLevelCount(static_cast<std::int32_t>(m_LevelStates.size()));
    auto* unload = Make<Korvane::Core::UnloadLastSceneState>(m_SceneController.get());
    unload->SetName("Unload");
    if (last != nullptr) last->AddLink(std::make_shared<EventLink>(m_ContinueEvent.Get(), unload));
    unload->AddLink(std::make_shared<Link>(m_MainMenuState));
}

IState* SequenceManager::CreateLevelState(const std::string& scenePath) {
    return Make<Korvane::Core::LoadSceneState>(m_SceneController.get(), scenePath, nullptr);
}

IState* SequenceManager::CreateLevelState(AbstractLevelData* levelData) {
    return Make<Korvane::Runner::LoadLevelFromDef>(m_SceneController.get(), levelData, m_LevelManagers);
}

IState* SequenceManager::AddLevelPeripheralStates(IState* load, IState* /*quitState*/, IState* last) {
    m_LevelStates.push_back(load);
    engine::Ref<SequenceManager> self(this);
    const std::string index = std::to_string(m_LevelStates.size() - 1);
    State* play = Make<State>([self, load] {
        if (SequenceManager* m = self.Get()) m->OnGamePlayStarted(load);
    });
    play->SetName("Play " + index);
    m_PlayStates.push_back(play);
    State* win = Make<State>([self, load] {
        if (SequenceManager* m = self.Get()) m->OnWinScreenDisplayed(load);
    });
    win->SetName("Win " + index);
    if (last != nullptr) last->AddLink(std::make_shared<EventLink>(m_ContinueEvent.Get(), load));
    load->AddLink(std::make_shared<Link>(play));
    play->AddLink(std::make_shared<EventLink>(m_WinEvent.Get(), win));
    return win;
}

void SequenceManager::SetStartingLevel(int index) {
    if (m_LevelStates.empty()) throw engine::ArgumentError("Index was outside the bounds of the array.");
    LinkMainMenuTo(index);
    // Remembered until the machine is at that entry: a continue raised while it is elsewhere (or
    // before it has re-entered the menu, which clears its links' flags) is raised again there.
    // When the collect's own continue has already taken the machine to this entry, the start is
    // done; kept, it would fire at the next visit to the menu, before that visit's relink.
    m_PendingStart = IsAtEntry(index) ? -1 : index;
    if (Korvane::Core::AbstractGameEvent* e = m_ContinueEvent.Get()) e->Raise();
    LeavePlayFor(index);
}

// A level being played hears no continue (only its win leads on), so a start asked for meanwhile
// (a level chosen from the level list) takes the machine straight to the chosen entry's load.
void SequenceManager::LeavePlayFor(int index) {
    // Already loading or playing it (the finished level's collect may have got there first).
    if (index < 0 || m_LevelStates.empty() || IsAtEntry(index)) return;
    IState* current = m_StateMachine.CurrentState();
    if (current == nullptr ||
        std::find(m_PlayStates.begin(), m_PlayStates.end(), current) == m_PlayStates.end())
        return;
    IState* load = m_LevelStates[static_cast<std::size_t>(index) % m_LevelStates.size()];
    current->DisableLinks();
    m_StateMachine.SetCurrentState(load);
    load->EnableLinks();
    m_PendingStart = -1;
}

void SequenceManager::LinkMainMenuTo(int index) {
    // Disabled first: a link removed while still registered would keep hearing continue.
    m_MainMenuState->DisableLinks();
    m_MainMenuState->RemoveAllLinks();
    const int count = static_cast<int>(m_LevelStates.size());
    m_MainMenuState->AddLink(std::make_shared<EventLink>(
        m_ContinueEvent.Get(), m_LevelStates[static_cast<std::size_t>(index % count)]));
    m_MainMenuState->EnableLinks();
}

bool SequenceManager::IsAtEntry(int index) const {
    if (m_LevelStates.empty() || index < 0) return false;
    const std::size_t entry = static_cast<std::size_t>(index) % m_LevelStates.size();
    const IState* current = m_StateMachine.CurrentState();
    return current != nullptr && (current == m_LevelStates[entry] || current == m_PlayStates[entry]);
}

void SequenceManager::Update() {
    ShowCompleteWhenLanded();
    if (m_PendingStart < 0 || m_MainMenuState == nullptr) return;
    if (IsAtEntry(m_PendingStart)) {
        m_PendingStart = -1;
        return;
    }
    if (m_StateMachine.CurrentState() != m_MainMenuState) return;
    if (m_StateMachine.IsWorking()) return;
    // The menu is current and done, but no continue it can hear has come: raise it again.
    if (Korvane::Core::AbstractGameEvent* e = m_ContinueEvent.Get()) e->Raise();
}

void SequenceManager::OnGamePlayStarted(IState* current) {
    m_CurrentLevel = current;
    m_PendingStart = -1;
    ReleaseScreen();
    Korvane::Runner::AudioManager::Instance()->StopMusic();
}

void SequenceManager::OnWinScreenDisplayed(IState* /*currentLevel*/) {
    // The panel waits for the last station's coins to land (the counter then shows their money),
    // so it never opens over coins still in flight.
    m_CompletePending = true;
    m_CompleteWaitFrames = 0;
    ShowCompleteWhenLanded();
    // The jingle is a tune, on the music source: coins still landing would crowd out an effect.
    auto* audio = Korvane::Runner::AudioManager::Loaded();
    if (audio != nullptr && audio->HasSound(Korvane::Runner::SoundID::WinSound))
        audio->PlayMusic(Korvane::Runner::SoundID::WinSound, false);
    // The bus keeps raising the win while it stands empty at the end; from here it takes no input.
    if (auto* bus = Korvane::Runner::PlayerController::Instance()) bus->moveable = false;
}

void SequenceManager::ShowCompleteWhenLanded() {
    if (!m_CompletePending) return;
    auto* ui = MOLVE::UIFramework::UIManager::Instance();
    const auto* coins = ui->Get<MOLVE::UIFramework::BezierPanel>();
    // Bounded: a flight can never hold the level's end for longer than this.
    constexpr int kMaxWaitFrames = 180;
    if (coins != nullptr && coins->AnyInFlight() && ++m_CompleteWaitFrames < kMaxWaitFrames) return;
    m_CompletePending = false;
    if (auto* panel = ui->Get<MOLVE::UIFramework::CompletePanel>()) panel->Show();
}

void SequenceManager::HoldScreen() {
    if (!engine::World::Exists()) return;
    if (engine::Renderer* renderer = engine::World::Get().GetRenderer()) renderer->HoldFrame();
}

void SequenceManager::ReleaseScreen() {
    if (!engine::World::Exists()) return;
    if (engine::Renderer* renderer = engine::World::Get().GetRenderer())
        renderer->ReleaseFrame(kDissolveSeconds);
}

std::string SequenceManager::CurrentStateName() const {
    const auto* current = dynamic_cast<const Korvane::Core::AbstractState*>(m_StateMachine.CurrentState());
    return current != nullptr ? current->Name() : "Stopped";
}

void SequenceManager::OnDestroy() {
    m_StateMachine.Stop();
}

}  // namespace Korvane::Gameplay

using Korvane::Gameplay::SequenceManager;
CROWDBUS_REGISTER_COMPONENT(
    Korvane::Gameplay::SequenceManager, CROWDBUS_FIELD(SequenceManager, m_PreloadedAssets),
    CROWDBUS_FIELD(SequenceManager, m_Levels), CROWDBUS_FIELD(SequenceManager, m_LevelsFrom),
    CROWDBUS_FIELD(SequenceManager, m_LevelManagers), CROWDBUS_FIELD(SequenceManager, m_ContinueEvent),
    CROWDBUS_FIELD(SequenceManager, m_BackEvent), CROWDBUS_FIELD(SequenceManager, m_WinEvent),
    CROWDBUS_FIELD(SequenceManager, m_LoseEvent), CROWDBUS_FIELD(SequenceManager, m_PauseEvent))
