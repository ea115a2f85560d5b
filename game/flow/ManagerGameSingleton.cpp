#include "game/flow/ManagerGameSingleton.h"

#include <charconv>

#include "engine/input/Input.h"
#include "engine/log.h"
#include "engine/scene/World.h"
#include "engine/services/Application.h"
#include "game/core/ManagerGame.h"
#include "game/ui/BaseContador.h"
#include "game/ui/ManagerUI.h"

namespace game {

engine::Ref<ManagerGameSingleton> ManagerGameSingleton::_instance;

// Here rather than in the header: loading and listing the references need the complete types.
template <class V>
void ManagerGameSingleton::fields(V& v) {
    v("managerUI", &ManagerGameSingleton::managerUI);
    v("managerGame", &ManagerGameSingleton::managerGame);
    v("cBaseContador", &ManagerGameSingleton::cBaseContador);
    v("cBaseContadorScore", &ManagerGameSingleton::cBaseContadorScore);
    v("primeraVez", &ManagerGameSingleton::primeraVez);
}
template void ManagerGameSingleton::fields(engine::FieldLoader&);
template void ManagerGameSingleton::fields(engine::RefRemapper&);
template void ManagerGameSingleton::fields(engine::FieldCopier&);
template void ManagerGameSingleton::fields(engine::FieldLister&);
template void ManagerGameSingleton::fields(engine::FieldProbe&);

void ManagerGameSingleton::awake() {
    primeraVez = true;
}

ManagerGameSingleton* ManagerGameSingleton::Instance() {
    if (auto* live = _instance.get()) return live;
    engine::World& w = *engine::World::current();
    _instance = w.findObjectOfType<ManagerGameSingleton>();
    if (!_instance) {
        engine::Object* o = w.createObject("ManagerGameSingletonDinamico");
        w.dontDestroyOnLoad(o);
        _instance = o->addComponent<ManagerGameSingleton>();
    }
    return _instance.get();
}

void ManagerGameSingleton::SetGameState(GameState state) {
    engine::Log::write(toString(state));
    gameState_ = state;
    // A handler may subscribe or change the state again: the event walks a snapshot, so a
    // nested change is announced at once and the outer walk goes on with the handlers it had.
    OnStateChange.invoke();
}

void ManagerGameSingleton::Initialize() {
    LoadScene("EscenaGame");
}

void ManagerGameSingleton::LoadScene(const std::string& sceneName) {
    engine::World& w = world();
    if (w.isSceneLoaded(sceneName)) {
        engine::Log::write("EscenaGame estaba cargada");
        w.mergeScenes("EscenaGame", "EscenaBase");
        return;
    }
    engine::Log::write("load EscenaGame");
    startRoutine("LoadSceneAsync", LoadSceneAsync(sceneName));
}

namespace {
std::string decimal(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}
}  // namespace

engine::Routine ManagerGameSingleton::LoadSceneAsync(std::string sceneName) {
    engine::World& w = world();
    if (w.isSceneLoaded(sceneName)) co_return;
    loadOperation_ = w.loadSceneAsync(sceneName);
    while (loadOperation_->progress < 0.9f) {
        engine::Log::write("Loading scene Progress: " + decimal(loadOperation_->progress));
        co_await engine::WaitFor(loadOperation_);
    }
    w.mergeScenes("EscenaGame", "EscenaBase");
    loadOperation_.reset();
}

void ManagerGameSingleton::update() {
    // The back key leaves the app from the menu. While a game is under way, paused or just
    // lost, Escape belongs to the game's pages (DesktopKeys): a key next to the arrows must not
    // throw a game away.
    switch (gameState_) {
        case GameState::PLAYING_inicio:
        case GameState::PLAYING:
        case GameState::PAUSED:
        case GameState::DIED:
        case GameState::GAMEOVER:
            return;
        default:
            break;
    }
    if (engine::Application::platform() == engine::RuntimePlatform::Android &&
        engine::Input::getKeyDown(engine::KeyCode::Escape))
        engine::Application::quit();
}

}  // namespace game
