/*
 * Turns a page name into a set of active panels. The first frame builds the lookup tables from the
 * scene's page list and then shows the default page through the same ShowPage that later requests
 * use. The tables have to be filled first, because ShowPage refuses a name they lack. Each
 * accepted change records the page being left, which is what ShowPreviousPage goes back to.
 */
#include "game/ui/ManagerUI.h"

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "engine/time/Clock.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ManagerCamara.h"

namespace game {

ManagerUI::~ManagerUI() {
    // The static outlives the world; a stale handle could resolve to a stranger in the next one.
    if (main.handle() == handle()) main.reset();
}

void ManagerUI::awake() {
    main = this;
}

void ManagerUI::start() {
    Inicializacion();
    // currentPage must not already equal defaultPage here, or ShowPage returns before activating a
    // panel.
    ShowPage(defaultPage);
}

void ManagerUI::Inicializacion() {
    // Cleared first so a second run does not trip over its own names as duplicates.
    dPages.clear();
    dPagesOffBack.clear();
    for (const Page& page : pages) {
        std::map<std::string, engine::Ref<CPanel>> panels;
        for (const auto& ref : page.paneles) {
            CPanel* panel =
                engine::require(ref.get(), "Inicializacion: page \"", page.name, "\" lists a missing panel");
            const std::string& panelName = panel->gameObject().name;
            if (!panels.emplace(panelName, ref).second)
                throw engine::ConfigError("Inicializacion: page \"" + page.name + "\" lists two panels named \"" +
                                          panelName + "\"");
        }
        if (!dPages.emplace(page.name, std::move(panels)).second)
            throw engine::ConfigError("Inicializacion: two pages named \"" + page.name + "\"");
        dPagesOffBack.emplace(page.name, page.offBack);
    }
}

void ManagerUI::ShowPage(std::string name) {  // NOLINT(performance-unnecessary-value-param): see the header
    // No page (ShowPreviousPage before a second page was shown): not even a click.
    if (name.empty()) return;
    // The click comes before the checks, so a refused request still clicks.
    if (name != "GameOver") ManagerAudio::PlaySound(tipoSonido::CLICK2);
    if (CPanel::uiAnimation > 0 || name == currentPage || !dPagesOffBack.contains(name)) return;

    // Only one step is remembered: after A then B, going back shows A and records B, so going back
    // again returns to B.
    previousPage = currentPage;
    currentPage = name;
    // Hiding comes first so that a panel listed by both the old and the new page ends up active.
    HideAll();
    for (const Page& page : pages) {
        if (page.name != name) continue;
        for (const auto& ref : page.paneles)
            if (CPanel* panel = ref.get()) panel->SetActive(true);
        break;
    }
}

void ManagerUI::HideAll() {
    for (const Page& page : pages)
        for (const auto& ref : page.paneles)
            if (CPanel* panel = ref.get()) panel->SetActive(false);
}

void ManagerUI::ShowPreviousPage() {
    ShowPage(previousPage);
}

void ManagerUI::SetPause(bool pausa) {
    // Resuming sets the scale to 1, whatever it was before the pause.
    engine::Time::setTimeScale(pausa ? 0.0f : 1.0f);
}

void ManagerUI::QuitGame() {
    ManagerCamara* camara = engine::require(ManagerCamara::main.get(), "QuitGame: no ManagerCamara in the scene");
    camara->startRoutine("HideFieldRoutine", camara->HideFieldRoutine());
}

}  // namespace game
