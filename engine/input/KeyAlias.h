#pragma once
// Makes one key act as another while enabled (Space as the drop key beside Down, say), so a
// control that reads one key code answers to both.
#include "engine/input/Input.h"
#include "engine/scene/Fields.h"

namespace engine {

class KeyAlias : public Behaviour<KeyAlias> {
public:
    static constexpr const char* kTypeName = "KeyAlias";

    KeyCode from = KeyCode::None;
    KeyCode to = KeyCode::None;

    template <class V>
    static void fields(V& v) {
        v("from", &KeyAlias::from);
        v("to", &KeyAlias::to);
    }

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
