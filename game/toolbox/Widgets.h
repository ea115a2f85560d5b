#pragma once
// The UI and drawing widgets of the toolbox.
namespace game {
void registerToolboxWidgets();
}
