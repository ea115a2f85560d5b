#pragma once
// The interface's named pages. Showing a page hides every panel of every page, then shows the
// panels of that page; no page change is taken while a panel clip runs.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"
#include "game/ui/CPanel.h"

namespace game {

struct Page {
    std::string name;
    bool offBack = false;
    std::vector<engine::Ref<CPanel>> paneles;

    template <class V>
    static void fields(V& v) {
        v("name", &Page::name);
        v("offBack", &Page::offBack);
        v("paneles", &Page::paneles);
    }
};

class ManagerUI : public engine::Behaviour<ManagerUI> {
public:
    static constexpr const char* kTypeName = "ManagerUI";

    static inline engine::Ref<ManagerUI> main;
    std::string currentPage;
    std::string previousPage;
    std::string defaultPage;
    std::vector<Page> pages;
    // Built from pages on the first frame; the keys of dPagesOffBack are the known page names.
    std::map<std::string, std::map<std::string, engine::Ref<CPanel>>> dPages;
    std::map<std::string, bool> dPagesOffBack;

    template <class V>
    static void fields(V& v) {
        v("currentPage", &ManagerUI::currentPage);
        v("previousPage", &ManagerUI::previousPage);
        v("defaultPage", &ManagerUI::defaultPage);
        v("pages", &ManagerUI::pages);
    }

    template <class V>
    void operations(V& v) {
        v("ShowPage", &ManagerUI::ShowPage);
        v("HideAll", &ManagerUI::HideAll);
        v("ShowPreviousPage", &ManagerUI::ShowPreviousPage);
        v("SetPause", &ManagerUI::SetPause);
        v("QuitGame", &ManagerUI::QuitGame);
    }

    // A clone takes the scene fields; its tables are built on its own first frame.
    ManagerUI() = default;
    ~ManagerUI() override;

    void awake() override;
    void start() override;

    // By value: ShowPreviousPage passes previousPage, which this call overwrites.
    void ShowPage(std::string name);
    void HideAll();
    void ShowPreviousPage();
    void SetPause(bool pausa);
    // Glides the camera back to the menu view; the app goes on running.
    void QuitGame();
    void Inicializacion();
};

}  // namespace game
