#pragma once
// The how-to-play: a carousel of pages shown on the first start instead of the menu, and again
// from the menu's "?" button. Skipping it or playing from its last page stores "IntroVista",
// so a later start goes straight to the menu. On the desktop the arrow keys and the mouse wheel
// page it too (and only page it: the keyboard focus stays where it is), and Return presses Play
// on the last page (the page's main button); a focus shown there moves onto Play.
//
// It lives on the page manager's object: it picks the first page there before that manager
// shows one on its first frame.
//
// The pages' pictures are large and wanted only here: those in sight (or about to be, one page
// either side of the page in view) are kept, while the menu is up the first ones are made ready
// for its "?", and the others are let go (see PagePictures).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/UI.h"
#include "engine/scene/Fields.h"
#include "engine/ui/KeyboardNavigation.h"
#include "game/toolbox/Carrusel.h"

namespace game {

class ManagerUI;
class PagePictures;

class ManagerIntro : public engine::Behaviour<ManagerIntro> {
public:
    static constexpr const char* kTypeName = "ManagerIntro";
    static constexpr const char* kClaveVista = "IntroVista";  // stored int: 1 once it was seen

    engine::Ref<Carrusel> carrusel;
    engine::Ref<engine::Object> botonJugar;              // shown on the last page only
    engine::Ref<engine::KeyboardNavigation> navegacion;  // the pages' keyboard focus
    std::vector<engine::Ref<engine::UIImage>> puntos;    // one dot per page
    // The room the pages have (between the title and the buttons), and the row of pages that
    // is scaled down to fit it when the window is short: the page in view is shown at 1.2.
    engine::Ref<engine::RectTransform> escenario;
    engine::Ref<engine::Object> fila;
    // Under the pages as the scene places them for a tall window. In a wide one the dots and the
    // buttons share one band at `bandaAncha` from the bottom, the buttons `margenAncho` from the
    // sides, and the pages get the height above it.
    engine::Ref<engine::RectTransform> filaPuntos;
    engine::Ref<engine::RectTransform> botonSaltar;
    float bandaAncha = 150;
    float margenAncho = 260;
    std::string paginaIntro = "Intro";
    std::string paginaMenu = "Menu";
    int contadorInicial = -1;  // the carousel's counter when it is opened again: the first page

    template <class V>
    static void fields(V& v) {
        v("carrusel", &ManagerIntro::carrusel);
        v("botonJugar", &ManagerIntro::botonJugar);
        v("navegacion", &ManagerIntro::navegacion);
        v("puntos", &ManagerIntro::puntos);
        v("escenario", &ManagerIntro::escenario);
        v("fila", &ManagerIntro::fila);
        v("filaPuntos", &ManagerIntro::filaPuntos);
        v("botonSaltar", &ManagerIntro::botonSaltar);
        v("bandaAncha", &ManagerIntro::bandaAncha);
        v("margenAncho", &ManagerIntro::margenAncho);
        v("paginaIntro", &ManagerIntro::paginaIntro);
        v("paginaMenu", &ManagerIntro::paginaMenu);
        v("contadorInicial", &ManagerIntro::contadorInicial);
    }

    template <class V>
    void operations(V& v) {
        v("Abrir", &ManagerIntro::Abrir);
        v("Cerrar", &ManagerIntro::Cerrar);
    }

    void awake() override;
    void update() override;
    void lateUpdate() override;

    // Whether the stored settings say the how-to-play was seen.
    bool Vista() const;
    // Opens it again on its first page (the menu's "?").
    void Abrir();
    // Skip, or Play on the last page: remembers it was seen and goes to the menu.
    void Cerrar();

private:
    ManagerUI* ui() const;
    // The dots and the Play button for the page in view (inView: the carousel's).
    void showProgress(const Carrusel& c, int inView);
    // The page in sight when the carousel is opened (its first frame moves one page on).
    int firstPage(const Carrusel& c) const;
    void fit(const Carrusel& c);
    void arrange();
    // Asks for the pictures the pages need now and soon, and lets the others go.
    void keepPictures(bool starting);
    // The library's page pictures (looked up once found).
    const PagePictures* pictures();
    std::shared_ptr<const PagePictures> pictures_;

    // The scene's (tall) placement of the stage, the dots and the two buttons, kept the first
    // time the layout is changed.
    struct Placement {
        engine::Vec2 stagePosition, stageSize, dots, skip, play;
    };
    bool tallKept_ = false;
    Placement tall_;
};

}  // namespace game
