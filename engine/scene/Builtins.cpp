#include "engine/scene/Builtins.h"

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerBuiltinComponents() {
    ComponentRegistry::add<Camera>();
}

}  // namespace engine
