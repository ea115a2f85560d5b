#pragma once
// Shows one level object at a time, moving to the next on request and wrapping around.
#include <vector>

#include "engine/scene/Fields.h"

namespace game {

class ManagerNiveles : public engine::Behaviour<ManagerNiveles> {
public:
    static constexpr const char* kTypeName = "ManagerNiveles";
    int nivelActual = 0;
    std::vector<engine::Ref<engine::Object>> vNiveles;

    template <class V>
    static void fields(V& v) {
        v("nivelActual", &ManagerNiveles::nivelActual);
        v("vNiveles", &ManagerNiveles::vNiveles);
    }
    template <class V>
    void operations(V& v) {
        v("CambioNivel", &ManagerNiveles::CambioNivel);
        v("finDestructor", &ManagerNiveles::finDestructor);
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Schedules finDestructor for the next scheduling point, not inside this call.
    void CambioNivel();
    // Hides the level shown, shows the next one (the first after the last).
    void finDestructor();

private:
    engine::Object& level(int i) const;
};

}  // namespace game
