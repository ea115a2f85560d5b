/*
 * Adds the toolbox's widget types to the engine's component registry in one call; a new widget
 * needs its header included here and its own add below.
 */
#include "game/toolbox/Widgets.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/toolbox/AutoStretchSprite.h"
#include "game/toolbox/DrawCircle.h"
#include "game/toolbox/DynamicGrid.h"
#include "game/toolbox/ExampleScriptLinearIndicator.h"
#include "game/toolbox/GradientBackground.h"
#include "game/toolbox/LinearIndicator.h"
#include "game/toolbox/ManagerTexture.h"
#include "game/toolbox/UICircle2.h"

namespace game {

// Covers just the types listed: other toolbox components, such as MoveFromAtoB and checkColision,
// are not registered by this call.
void registerToolboxWidgets() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<UICircle2>();
    ComponentRegistry::add<LinearIndicator>();
    ComponentRegistry::add<ExampleScriptLinearIndicator>();
    ComponentRegistry::add<DrawCircle>();
    ComponentRegistry::add<GradientBackground>();
    ComponentRegistry::add<DynamicGrid>();
    ComponentRegistry::add<AutoStretchSprite>();
    ComponentRegistry::add<ManagerTexture>();
}

}  // namespace game
