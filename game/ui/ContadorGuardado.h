#pragma once
// Shows a stored number on a counter from the moment the counter is enabled: the best score on
// the menu after a restart, before any game has counted it up. Put it after the BaseContador on
// the same object (or point `contador` at one).
//   { "type": "ContadorGuardado", "clave": "scoreMax" }
#include <string>

#include "engine/scene/Fields.h"

namespace game {

class BaseContador;

class ContadorGuardado : public engine::Behaviour<ContadorGuardado> {
public:
    static constexpr const char* kTypeName = "ContadorGuardado";

    engine::Ref<BaseContador> contador;  // empty: the BaseContador on this object
    std::string clave = "scoreMax";

    template <class V>
    static void fields(V& v) {
        v("contador", &ContadorGuardado::contador);
        v("clave", &ContadorGuardado::clave);
    }

    void onEnable() override;
};

}  // namespace game
