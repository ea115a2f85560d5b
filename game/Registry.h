#pragma once
namespace game {
// Registers every game component under its type name, for scene files.
void registerGameComponents();
}  // namespace game
