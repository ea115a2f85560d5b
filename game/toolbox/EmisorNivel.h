#pragma once
// A level emitter: builds, one per frame, a private set of copies of its templates under its
// container, then keeps releasing randomly chosen idle copies from its own origin, one per
// `intervalo` at most. Each copy drifts with a MoveTranslate and switches itself off after
// `lifeTime` seconds with an AutoVisibleDie, which makes it idle again.
#include <vector>

#include "engine/scene/Fields.h"

namespace game {

class EmisorNivel : public engine::Behaviour<EmisorNivel> {
public:
    static constexpr const char* kTypeName = "EmisorNivel";
    engine::Vec3 velocidades;  // every copy's MoveTranslate velocity (x towards its own left)
    float intervalo = 0;       // seconds between two releases
    float yMin = 0, yMax = 0;  // drawn from at every release, not applied (see SiguientePorGrupos)
    int numMax = 10;           // copies made of each template
    int lifeTime = 10;         // seconds a released copy stays active
    std::vector<engine::Ref<engine::Object>> vBasicos;  // the templates
    std::vector<engine::Ref<engine::Object>> vObjetos;  // the copies, numMax per template, in template order
    int currentObjet = 0;                               // the slot picked last
    bool activo = false;                                // the release loop runs while true
    engine::Ref<engine::Object> containerObject;        // parent of the copies: own object

    template <class V>
    static void fields(V& v) {
        v("velocidades", &EmisorNivel::velocidades);
        v("intervalo", &EmisorNivel::intervalo);
        v("yMin", &EmisorNivel::yMin);
        v("yMax", &EmisorNivel::yMax);
        v("numMax", &EmisorNivel::numMax);
        v("lifeTime", &EmisorNivel::lifeTime);
        v("vBasicos", &EmisorNivel::vBasicos);
        v.runtime("vObjetos", &EmisorNivel::vObjetos);
        v.runtime("currentObjet", &EmisorNivel::currentObjet);
        v.runtime("activo", &EmisorNivel::activo);
        v.runtime("containerObject", &EmisorNivel::containerObject);
    }

    void awake() override;
    void onEnable() override;
    // Stops the releases at once; copies that are out finish their lifetime.
    void onDisable() override;

private:
    engine::Routine CrearObjetos();
    // With no slots (no template, or numMax 0 or less) it ends with a logged error, drawing nothing.
    engine::Routine SiguientePorGrupos();
};

}  // namespace game
