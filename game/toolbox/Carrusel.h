#pragma once
// A row of UI pages side by side, paged by horizontal drags of the primary pointer. The row
// follows the finger; once a drag passes swipeThrustHold it commits to the next or previous
// page with a click and glides there in 1/3 s. The page in view is shown larger and opaque,
// the others smaller and faded.
//
// pageCount and side together name the page in view: pageCount - 1 with side "right",
// pageCount with side "left". The first frame makes up a swipe of 100 px towards the next page,
// so a starting pageCount of -1 shows page 0 and the default of 1 shows page 2.
#include <string>
#include <vector>

#include "engine/render/UI.h"
#include "engine/scene/Fields.h"

namespace game {

class Carrusel : public engine::Behaviour<Carrusel> {
public:
    static constexpr const char* kTypeName = "Carrusel";

    std::vector<engine::Ref<engine::RectTransform>> introImages;  // each page carries an Image
    engine::Ref<engine::Object> cartoonWindow;                    // its width is the page width
    bool startWelcomeScreen = false;
    float wide = 0;
    int spaceBetweenProfileImages = 30;
    int swipeThrustHold = 30;  // screen pixels
    float mousePositionStartX = 0;
    float mousePositionEndX = 0;
    float dragAmount = 0;  // positive: dragged right, towards the previous page
    float screenPosition = 0;
    float lastScreenPosition = 0;
    float lerpTimer = 0;
    float lerpPage = 0;
    int pageCount = 1;
    std::string side;
    bool canSwipe = false;

    template <class V>
    static void fields(V& v) {
        v("introImages", &Carrusel::introImages);
        v("cartoonWindow", &Carrusel::cartoonWindow);
        v("startWelcomeScreen", &Carrusel::startWelcomeScreen);
        v("wide", &Carrusel::wide);
        v("spaceBetweenProfileImages", &Carrusel::spaceBetweenProfileImages);
        v("swipeThrustHold", &Carrusel::swipeThrustHold);
        v("mousePositionStartX", &Carrusel::mousePositionStartX);
        v("mousePositionEndX", &Carrusel::mousePositionEndX);
        v("dragAmount", &Carrusel::dragAmount);
        v("screenPosition", &Carrusel::screenPosition);
        v("lastScreenPosition", &Carrusel::lastScreenPosition);
        v("lerpTimer", &Carrusel::lerpTimer);
        v("lerpPage", &Carrusel::lerpPage);
        v("pageCount", &Carrusel::pageCount);
        v("side", &Carrusel::side);
        v("canSwipe", &Carrusel::canSwipe);
    }

    // Shown before its first frame (its start comes in the next frame's step 3): the pages are
    // put in their row at once, so that frame does not show them piled up where the scene has
    // them. Only their places: the fields and the pages' looks are the start's to set.
    void onEnable() override;
    void start() override;
    void update() override;

    // Commits a swipe by dragAmount and the page counter.
    void OnSwipeComplete();

    // The index of the page in view (it may lie outside the pages once the counter overran).
    int PageInView() const { return side == "right" ? pageCount - 1 : pageCount; }
    int PageNumber() const { return static_cast<int>(introImages.size()); }
    float Pitch() const { return wide + static_cast<float>(spaceBetweenProfileImages); }
    // A swipe by key or wheel on the desktop: +1 towards the next page, -1 towards the previous.
    // It commits as a drag past the threshold does, with the same sound and the same limits.
    void Step(int direction);

private:
    // The commit of a drag past the threshold (the per-frame step 4, after canSwipe is cleared).
    void commit();
    void layout();
};

}  // namespace game
