#pragma once
// The one global game state, its change event, the scene references others fetch through it,
// the loading of the game scene into the base scene, and the phone's back key.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"
#include "game/flow/GameState.h"

namespace game {

class ManagerUI;
class ManagerGame;
class BaseContador;

using OnStateChangeHandler = std::function<void()>;

class ManagerGameSingleton : public engine::Behaviour<ManagerGameSingleton> {
public:
    static constexpr const char* kTypeName = "ManagerGameSingleton";

    engine::Ref<ManagerUI> managerUI;
    engine::Ref<ManagerGame> managerGame;
    engine::Ref<BaseContador> cBaseContador;
    engine::Ref<BaseContador> cBaseContadorScore;
    bool primeraVez = true;
    static engine::Ref<ManagerGameSingleton> _instance;

    template <class V>
    static void fields(V& v);

    // Found in the loaded scenes or created; never empty.
    static ManagerGameSingleton* Instance();

    GameState gameState() const { return gameState_; }
    void SetGameState(GameState state);

    // Handlers are kept in subscription order; the id unsubscribes.
    int subscribeOnStateChange(OnStateChangeHandler h);
    void unsubscribeOnStateChange(int id);

    void Initialize();
    void LoadScene(std::string sceneName);
    engine::Routine LoadSceneAsync(std::string sceneName);

    void awake() override;
    void update() override;

private:
    struct Subscription {
        int id;
        OnStateChangeHandler handler;
    };
    std::vector<Subscription> OnStateChange;
    int nextSubscription_ = 1;
    GameState gameState_ = GameState::NullState;
    std::shared_ptr<engine::AsyncOperation> loadOperation_;
};

}  // namespace game
