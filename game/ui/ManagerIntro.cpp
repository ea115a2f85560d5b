/*
 * Runs the intro carousel as a page of the page manager. Until a stored flag says it has been
 * seen, awake makes it the default page; Abrir reopens it from the start, and Cerrar stores the
 * flag and goes to the menu. While the intro is the current page, update lays it out, turns keys
 * and wheel into carousel steps and refreshes the dots and play button. Alongside this, awake and
 * lateUpdate tell the picture library which images are wanted now, soon or not at all.
 */
#include "game/ui/ManagerIntro.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/Error.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "engine/ui/Button.h"
#include "game/ui/ManagerUI.h"
#include "game/ui/PagePictures.h"

namespace game {

// Prefers the page manager on this object over the shared one; the result can be null, so callers
// check it.
ManagerUI* ManagerIntro::ui() const {
    if (auto* here = gameObject().getComponent<ManagerUI>()) return here;
    return ManagerUI::main.get();
}

bool ManagerIntro::Vista() const {
    const engine::Settings* s = world().settings();
    // Without a settings store the intro counts as not seen.
    return s && s->getInt(kClaveVista, 0) == 1;
}

void ManagerIntro::awake() {
    keepPictures(true);
    if (Vista()) return;
    ManagerUI* pages = engine::require(ui(), "ManagerIntro: no ManagerUI to show the intro with");
    pages->defaultPage = paginaIntro;
}

void ManagerIntro::Abrir() {
    // A carousel that has not started has no earlier viewing to undo, so it goes straight to
    // ShowPage.
    if (Carrusel* c = carrusel.get(); c && c->started()) {
        // Back to the first page: the counter as the scene starts it, and the first frame again.
        c->pageCount = contadorInicial;
        // Position, glide and drag values are cleared before start runs again, so nothing from the
        // last viewing carries over.
        c->side.clear();
        c->screenPosition = c->lastScreenPosition = c->lerpPage = c->lerpTimer = 0;
        c->dragAmount = 0;
        c->canSwipe = false;
        c->start();
    }
    if (ManagerUI* pages = ui()) pages->ShowPage(paginaIntro);
}

void ManagerIntro::Cerrar() {
    // Without a store the intro still closes, but the next launch shows it again.
    if (engine::Settings* s = world().settings()) {
        s->setInt(kClaveVista, 1);
        s->save();
    }
    if (ManagerUI* pages = ui()) pages->ShowPage(paginaMenu);
}

void ManagerIntro::update() {
    ManagerUI* pages = ui();
    Carrusel* c = carrusel.get();
    // On other pages the arrow keys and wheel are left alone and no layout is done.
    if (!pages || !c || pages->currentPage != paginaIntro) return;
    fit(*c);
    if (!c->startWelcomeScreen) {
        // Shown before the carousel's first frame: its pages already stand in their row.
        if (!c->started()) showProgress(*c, firstPage(*c));
        return;
    }

    using engine::KeyCode;
    const engine::Vec2 wheel = engine::Input::mouseScrollDelta();
    // The chain allows one step per frame, even if a key and the wheel act together, and forward
    // wins over back.
    if (engine::Input::getKeyDown(KeyCode::RightArrow) || wheel.y < 0 || wheel.x > 0)
        c->Step(+1);
    else if (engine::Input::getKeyDown(KeyCode::LeftArrow) || wheel.y > 0 || wheel.x < 0)
        c->Step(-1);
    showProgress(*c, c->PageInView());
}

void ManagerIntro::lateUpdate() {
    keepPictures(false);
}

const PagePictures* ManagerIntro::pictures() {
    // The library is kept once found; while it is missing, each call looks for it again.
    if (!pictures_) pictures_ = engine::assetsOf(world()).find<PagePictures>(PagePictures::kIntroPages);
    return pictures_.get();
}

// Gives each library image on the carousel's pages a level of need: Now if in sight, Soon if its
// page is within one of the page in around, None otherwise. With page 3 in around, pages 2 to 4
// are at least Soon.
void ManagerIntro::keepPictures(bool starting) {
    const Carrusel* c = carrusel.get();
    const PagePictures* lib = c ? pictures() : nullptr;
    if (!lib) return;
    const ManagerUI* pages = ui();
    static const std::string kNone;
    const std::string& current = pages ? pages->currentPage : kNone;
    // During a game nothing is held, and there is nothing to look at.
    if (!starting && lib->idle() && current != paginaIntro && current != paginaMenu) return;
    const int n = c->PageNumber();
    const int first = firstPage(*c);
    int around = -1;  // the page whose neighbours are wanted soon; none: only what is in sight
    const int reach = 1;
    // On pages other than the menu and the intro, around stays -1, so images out of sight get
    // None. Once the library reports idle, the return above skips this work.
    if (starting || current == paginaMenu || (current == paginaIntro && !c->started()))
        around = first;
    else if (current == paginaIntro)
        around = std::clamp(c->PageInView(), 0, std::max(0, n - 1));
    // In sight: on the screen or within an eighth of its width of it (the pages glide sideways).
    const engine::ScreenState& screen = world().screen();
    const float margin = static_cast<float>(screen.width) / 8;
    std::vector<engine::UIImage*> images;
    for (int i = 0; i < n; ++i) {
        const engine::RectTransform* page = c->introImages[static_cast<std::size_t>(i)].get();
        if (!page) continue;
        images.clear();
        page->gameObject().getComponentsInChildren(images, true);
        for (const engine::UIImage* image : images) {
            // Images whose sprite is not in the library, such as decorations, are left out.
            const int entry = lib->indexOf(image->sprite.get());
            if (entry < 0) continue;
            bool inSight = false;
            const auto* rt = image->gameObject().getComponent<engine::RectTransform>();
            // While starting, rectangles are not consulted, so nothing is marked Now and the first
            // pages get Soon.
            if (!starting && rt && image->gameObject().activeInHierarchy()) {
                const engine::Rect r = rt->screenRect();
                // On a screen 1080 wide the margin is 135, so an image whose left edge is at 1200
                // already counts as in sight, ready before it glides in.
                inSight = r.xMax() >= -margin && r.x <= static_cast<float>(screen.width) + margin && r.yMax() >= 0 &&
                          r.y <= static_cast<float>(screen.height);
            }
            PagePictures::Want w = PagePictures::Want::None;
            if (inSight)
                w = PagePictures::Want::Now;
            else if (around >= 0 && std::abs(i - around) <= reach)
                w = PagePictures::Want::Soon;
            lib->want(static_cast<std::size_t>(entry), w);
        }
    }
}

namespace {

// An object's UI rectangle in its canvas's reference pixels (width, height).
engine::Vec2 referenceSize(const engine::RectTransform& rt) {
    const engine::Canvas* canvas = rt.canvas();
    // A missing canvas or a scale of 0 counts as 1, which keeps the divisions below valid. At
    // scale 2, a rectangle 1080 wide on screen measures 540.
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    const engine::Rect r = rt.screenRect();
    return {r.width / scale, r.height / scale};
}

}  // namespace

// Places the stage, dots and both buttons for a tall or a wide panel. Both layouts are computed
// from the values kept on the first complete call, so running this each frame does not add up
// shifts. If a piece is missing, nothing moves.
void ManagerIntro::arrange() {
    engine::RectTransform* stage = escenario.get();
    engine::RectTransform* dots = filaPuntos.get();
    engine::RectTransform* skip = botonSaltar.get();
    engine::Object* playObject = botonJugar.get();
    engine::RectTransform* play = playObject ? playObject->getComponent<engine::RectTransform>() : nullptr;
    const engine::Object* panel = stage ? stage->gameObject().transform().parentObject() : nullptr;
    const engine::RectTransform* room = panel ? panel->getComponent<engine::RectTransform>() : nullptr;
    if (!stage || !dots || !skip || !play || !room) return;
    // Must happen before the first write below, or the wide layout would be kept as the tall one.
    if (!tallKept_) {
        tall_ = {stage->anchoredPosition, stage->sizeDelta, dots->anchoredPosition, skip->anchoredPosition,
                 play->anchoredPosition};
        tallKept_ = true;
    }
    const engine::Vec2 size = referenceSize(*room);
    // A square panel counts as tall and gets the scene's own values back.
    if (size.x <= size.y) {
        stage->anchoredPosition = tall_.stagePosition;
        stage->sizeDelta = tall_.stageSize;
        dots->anchoredPosition = tall_.dots;
        skip->anchoredPosition = tall_.skip;
        play->anchoredPosition = tall_.play;
        return;
    }
    // The title band stays as the scene has it; the bottom band shrinks to the buttons' height.
    const float top = tall_.stageSize.y * -0.5f - tall_.stagePosition.y;
    // For a kept size y of -600 and position y of 50, top is 250. With bandaAncha 100 and a skip
    // button 80 high, bottom is 160, so the stage gets size y -410 and position y -45.
    const float bottom = bandaAncha + 0.5f * skip->sizeDelta.y + 20;
    stage->sizeDelta = {tall_.stageSize.x, -(top + bottom)};
    stage->anchoredPosition = {tall_.stagePosition.x, (bottom - top) / 2};
    dots->anchoredPosition = {0, bandaAncha};
    // Held at 0 or more, so on a narrow panel the two buttons meet in the middle instead of
    // swapping sides.
    const float side = std::max(0.0f, size.x / 2 - margenAncho);
    skip->anchoredPosition = {-side, bandaAncha};
    play->anchoredPosition = {side, bandaAncha};
}

void ManagerIntro::fit(const Carrusel& c) {
    // Comes first because it can resize the stage, and the scale below is measured from that size.
    arrange();
    const engine::RectTransform* stage = escenario.get();
    engine::Object* row = fila.get();
    const engine::Object* window = c.cartoonWindow.get();
    const engine::RectTransform* page = window ? window->getComponent<engine::RectTransform>() : nullptr;
    if (!stage || !row || !page) return;
    const engine::Vec2 room = referenceSize(*stage);
    const engine::Vec2 need = referenceSize(*page) * 1.2f;
    // Written as negated tests so that NaN is turned away along with 0, before either is used as a
    // divisor.
    if (!(need.x > 0) || !(need.y > 0)) return;
    // Shrinks the row but never enlarges it. A stage of 900 by 600 and a page of 1000 by 500 need
    // 1200 by 600 with the spare fifth, so k is min(0.75, 1) = 0.75.
    const float k = std::clamp(std::min(room.x / need.x, room.y / need.y), 0.1f, 1.0f);
    row->transform().localScale = {k, k, 1};
}

int ManagerIntro::firstPage(const Carrusel& c) const {
    // The counter starts one below the page it leads to, so -1 means page 0. The inner max keeps
    // the upper limit from falling below 0 when there are no pages, which std::clamp does not
    // allow.
    return std::clamp(contadorInicial + 1, 0, std::max(0, c.PageNumber() - 1));
}

void ManagerIntro::showProgress(const Carrusel& c, int inView) {
    // The dot of the page in view is opaque and the others are faded; only alpha changes, so each
    // dot keeps its colour.
    for (std::size_t i = 0; i < puntos.size(); ++i)
        if (engine::UIImage* dot = puntos[i].get()) dot->color.a = static_cast<int>(i) == inView ? 1.0f : 0.35f;
    if (engine::Object* play = botonJugar.get()) {
        const bool last = inView >= c.PageNumber() - 1;
        // Acts just when the button has to appear or disappear. Focus therefore moves to it once
        // on reaching the last page, and is not pulled back there each frame.
        if (play->activeSelf() != last) {
            play->setActive(last);
            if (engine::KeyboardNavigation* nav = navegacion.get(); nav && last)
                nav->moveShownFocus(play->getComponent<engine::Button>());
        }
    }
}

}  // namespace game
