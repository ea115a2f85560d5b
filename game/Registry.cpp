/*
 * Gathers the game's component types in one function that enters them in the engine's registry, so
 * that scene files can name them. Each entry passes the class as a template argument, which is why
 * the header of every component is included above. The work is a single pass without conditions:
 * one call per type, apart from the toolbox widgets, which a function of their own enters as a
 * group. The groups follow the areas of the game and serve the reader.
 */
#include "game/Registry.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/audio/AudioManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/audio/MuteIcon.h"
#include "game/core/BlockManager.h"
#include "game/core/Celebraciones.h"
#include "game/core/ManagerGame.h"
#include "game/core/ScoreToolTip.h"
#include "game/core/SwipeGestures.h"
#include "game/core/Tablero.h"
#include "game/flow/ActiveGame.h"
#include "game/flow/ActiveMenu.h"
#include "game/flow/CambiarEstadoGame.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/ManagerCamara.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/flow/ManagerGameSingleton_TestEjemplo.h"
#include "game/flow/ON_OFF.h"
#include "game/flow/PauseGame.h"
#include "game/objects/AutoDie.h"
#include "game/objects/AutoVisibleDie.h"
#include "game/objects/ManagerContenido.h"
#include "game/objects/MensajeTexto.h"
#include "game/objects/MoveFloatingText.h"
#include "game/objects/Movimiento.h"
#include "game/objects/ObjectPool.h"
#include "game/objects/ParticleManager.h"
#include "game/services/GoogleAdMobController_Quorvane.h"
#include "game/services/ManagerIconosMoreGames.h"
#include "game/services/ManagerTextosGames.h"
#include "game/services/OpenURL.h"
#include "game/services/PressHandler.h"
#include "game/services/RedesSociales.h"
#include "game/services/TableroIconosJuegos.h"
#include "game/toolbox/AutoRotate.h"
#include "game/toolbox/Background.h"
#include "game/toolbox/CameraDrag.h"
#include "game/toolbox/CameraFollow.h"
#include "game/toolbox/Carrusel.h"
#include "game/toolbox/ColectableMoveOne_2D.h"
#include "game/toolbox/ColectableMoveOne_3D.h"
#include "game/toolbox/ColumnSpawnScript.h"
#include "game/toolbox/DragDropScript.h"
#include "game/toolbox/EmisorNivel.h"
#include "game/toolbox/FrustumViewer_V1.h"
#include "game/toolbox/FrustumViewer_V2.h"
#include "game/toolbox/FrustumViewer_V3.h"
#include "game/toolbox/GravityScript.h"
#include "game/toolbox/HorizontalFOVLock.h"
#include "game/toolbox/ManagerNiveles.h"
#include "game/toolbox/MoveFromAtoB.h"
#include "game/toolbox/MoveTranslate.h"
#include "game/toolbox/PSBoundariesPerspective.h"
#include "game/toolbox/Widgets.h"
#include "game/toolbox/checkColision.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "game/ui/ContadorGuardado.h"
#include "game/ui/ManagerIntro.h"
#include "game/ui/ManagerUI.h"
#include "game/ui/ResolucionAjuste.h"
#include "game/ui/ResultadoPartida.h"
#include "game/ui/WatchReplay.h"

namespace game {

// Has to run before the first scene that names a game component is read; the scene fuzzer, for
// one, calls it right after registerBuiltinComponents and before it loads any text. A new
// component needs its include and an entry here. Leaving the entry out still compiles, so the
// omission shows only when a scene asks for the type.
void registerGameComponents() {
    using engine::ComponentRegistry;
    // Game state and scene flow
    ComponentRegistry::add<ManagerGameSingleton>();
    ComponentRegistry::add<CambiarEstadoGame>();
    ComponentRegistry::add<PauseGame>();
    ComponentRegistry::add<ON_OFF>();
    // A type of its own beside ManagerGameSingleton above, so it needs its own entry; neither
    // stands in for the other.
    ComponentRegistry::add<ManagerGameSingleton_TestEjemplo>();
    // Camera moves, pages and panels
    ComponentRegistry::add<ManagerCamara>();
    ComponentRegistry::add<ActiveGame>();
    ComponentRegistry::add<ActiveMenu>();
    ComponentRegistry::add<ManagerUI>();
    ComponentRegistry::add<CPanel>();
    // Board
    ComponentRegistry::add<Tablero>();
    // Block pieces, pop-ups and the content registry
    ComponentRegistry::add<BlockManager>();
    ComponentRegistry::add<ScoreToolTip>();
    ComponentRegistry::add<ManagerContenido>();
    // The object pool, floating texts, self-expiring objects and particle effects
    ComponentRegistry::add<ObjectPool>();
    ComponentRegistry::add<MensajeTexto>();
    ComponentRegistry::add<MoveFloatingText>();
    ComponentRegistry::add<AutoDie>();
    ComponentRegistry::add<AutoVisibleDie>();
    ComponentRegistry::add<Movimiento>();
    ComponentRegistry::add<ParticleManager>();
    // Sound, music and counters
    ComponentRegistry::add<ManagerAudio>();
    // Not a second entry for ManagerAudio: the two are independent classes whose names differ in
    // word order. Each has its own tipoSonido with its own numbering, for example RELOJ is 3 for
    // ManagerAudio and 2 here, so ids must not be carried from one to the other as numbers.
    ComponentRegistry::add<AudioManager>();
    // ManagerAudio refers to components of this type for its two switch buttons and refreshes them
    // when it awakes.
    ComponentRegistry::add<MuteIcon>();
    ComponentRegistry::add<BaseContador>();
    // Safe area, catalogue and advertising
    ComponentRegistry::add<ResolucionAjuste>();
    ComponentRegistry::add<ManagerTextosGames>();
    ComponentRegistry::add<ManagerIconosMoreGames>();
    ComponentRegistry::add<GoogleAdMobController_Quorvane>();
    // Sharing, links and the more-games board
    ComponentRegistry::add<RedesSociales>();
    ComponentRegistry::add<PressHandler>();
    ComponentRegistry::add<OpenURL>();
    ComponentRegistry::add<WatchReplay>();
    ComponentRegistry::add<TableroIconosJuegos>();
    // The falling-block controller and its swipe recogniser
    ComponentRegistry::add<SwipeGestures>();
    ComponentRegistry::add<ManagerGame>();
    ComponentRegistry::add<Celebraciones>();
    // The widgets have no entries in this list. Without this call none of them would be registered
    // from here, and a new widget belongs in that function.
    registerToolboxWidgets();
    // Desktop keys and the results shown on the pages
    ComponentRegistry::add<DesktopKeys>();
    ComponentRegistry::add<ContadorGuardado>();
    ComponentRegistry::add<ResultadoPartida>();
    // The how-to-play carousel
    ComponentRegistry::add<Carrusel>();
    ComponentRegistry::add<ManagerIntro>();
    // Toolbox on 2D physics and materials: a collectable, a trigger watch, a scrolling
    // background, and the level emitter
    ComponentRegistry::add<ColectableMoveOne_2D>();
    ComponentRegistry::add<checkColision>();
    ComponentRegistry::add<Background>();
    ComponentRegistry::add<EmisorNivel>();
    // Toolbox: camera utilities, motion behaviours, spawners and level cycling
    ComponentRegistry::add<FrustumViewer_V1>();
    ComponentRegistry::add<HorizontalFOVLock>();
    ComponentRegistry::add<PSBoundariesPerspective>();
    ComponentRegistry::add<CameraFollow>();
    ComponentRegistry::add<CameraDrag>();
    ComponentRegistry::add<MoveTranslate>();
    ComponentRegistry::add<MoveFromAtoB>();
    ComponentRegistry::add<AutoRotate>();
    ComponentRegistry::add<GravityScript>();
    // Separate from ColectableMoveOne_2D, which is entered with the 2D physics group above; a
    // scene picks one by its name.
    ComponentRegistry::add<ColectableMoveOne_3D>();
    ComponentRegistry::add<DragDropScript>();
    ComponentRegistry::add<ManagerNiveles>();
    ComponentRegistry::add<ColumnSpawnScript>();
    // V2 and V3 are entered beside V1, not in place of it, so removing one breaks the scenes that
    // name that version.
    ComponentRegistry::add<FrustumViewer_V2>();
    ComponentRegistry::add<FrustumViewer_V3>();
}

}  // namespace game
