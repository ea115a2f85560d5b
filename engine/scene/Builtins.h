#pragma once
namespace engine {
// Registers the engine's own components (cameras, sprites, UI, audio, animation) for scene files.
void registerBuiltinComponents();
}  // namespace engine
