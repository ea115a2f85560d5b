#pragma once
// Moves the camera between the menu view and the field view with an eased glide. The glide runs
// on unscaled time, so it goes on while the game is paused.
#include "engine/math.h"
#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"

namespace engine {
class Camera;
}

namespace game {

class ManagerCamara : public engine::Behaviour<ManagerCamara> {
public:
    static constexpr const char* kTypeName = "ManagerCamara";

    static inline engine::Ref<ManagerCamara> main;
    engine::Vec3 posCamaraIni{0, 25, 0};
    engine::Vec3 posCamaraFin{0, 0, 0};

    template <class V>
    static void fields(V& v) {
        v("posCamaraIni", &ManagerCamara::posCamaraIni);
        v("posCamaraFin", &ManagerCamara::posCamaraFin);
    }

    template <class V>
    void operations(V& v) {
        v("ShowField", &ManagerCamara::ShowField);
        v("HideField", &ManagerCamara::HideField);
    }

    ManagerCamara() = default;
    ManagerCamara(const ManagerCamara&) = default;
    ~ManagerCamara() override;

    void awake() override;

    // New glides; the caller starts them on this manager, which owns them from then on.
    engine::Routine ShowFieldRoutine();
    engine::Routine HideFieldRoutine();
    void ShowField();
    void HideField();

private:
    engine::Routine Glide(engine::Vec3 goal);
    engine::Camera& camera() const;
};

}  // namespace game
