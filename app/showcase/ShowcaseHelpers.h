#pragma once
// Small helpers that keep the showcase's demos live.
#include <vector>

#include "engine/physics/PointerEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/Operations.h"

namespace app {

// Registers the components below.
void registerShowcaseHelpers();

// Switches `target` on at the first frame (after the grid has placed the cells), then off and on
// again every `every` seconds, each time back at the local position it had at the first frame,
// so a demo that acts on enabling plays again and again.
class ShowcaseRestart : public engine::Behaviour<ShowcaseRestart> {
public:
    static constexpr const char* kTypeName = "ShowcaseRestart";
    engine::Ref<engine::Object> target;
    float every = 3;

    template <class V>
    static void fields(V& v) {
        v("target", &ShowcaseRestart::target);
        v("every", &ShowcaseRestart::every);
    }

    void update() override;

private:
    double next_ = -1;
    engine::Vec3 home_;
};

// The column spawner places its columns at heights in the scene; in a cell of the grid those
// heights are meant from the cell's centre. On its first frame (after the grid, which comes
// first in the scene, has placed the cells; before the spawner listed after it on the same
// object places its first column) this adds the height of its object's parent to the range.
class ShowcaseColumnRange : public engine::Behaviour<ShowcaseColumnRange> {
public:
    static constexpr const char* kTypeName = "ShowcaseColumnRange";
    void start() override;
};

// Keeps its object at the local position it had at the first frame, after all per-frame work:
// the drag demo moves any collider it is pressed on, and the showcase's scene buttons stay put.
class ShowcasePin : public engine::Behaviour<ShowcasePin> {
public:
    static constexpr const char* kTypeName = "ShowcasePin";
    void start() override { home_ = transform().localPosition; }
    void lateUpdate() override { transform().localPosition = home_; }

private:
    engine::Vec3 home_;
};

// A button in the scene rather than on a canvas: a press on its object's 3D collider runs the
// onClick calls.
class ShowcaseClick : public engine::Behaviour<ShowcaseClick>, public engine::PointerHandler {
public:
    static constexpr const char* kTypeName = "ShowcaseClick";
    std::vector<engine::OperationCall> onClick;

    template <class V>
    static void fields(V& v) {
        v("onClick", &ShowcaseClick::onClick);
    }

    void onPointerDown() override;
};

// Draws a camera's view volume (the corners FrustumViewer_V1 works out) with its object's line
// renderer, moves `marker` to and fro along the middle of the volume's left side
// (FrustumViewer_V1.GetPointFrustumCamera) and lights `probe` while its 3D collider is in view
// (visibleInCamera). The debug lines of the frustum viewers need the debug overlay; this shows
// the same volume in the picture.
class ShowcaseFrustum : public engine::Behaviour<ShowcaseFrustum> {
public:
    static constexpr const char* kTypeName = "ShowcaseFrustum";
    engine::Ref<engine::Camera> eye;
    engine::Ref<engine::Object> marker;
    engine::Ref<engine::Object> probe;
    engine::Color seen = engine::Color::rgb8(120, 230, 140);
    engine::Color unseen = engine::Color::rgb8(120, 120, 140);

    template <class V>
    static void fields(V& v) {
        v("eye", &ShowcaseFrustum::eye);
        v("marker", &ShowcaseFrustum::marker);
        v("probe", &ShowcaseFrustum::probe);
        v("seen", &ShowcaseFrustum::seen);
        v("unseen", &ShowcaseFrustum::unseen);
    }

    void lateUpdate() override;
};

// CameraDrag tilts the main camera, which in the showcase shows every cell. Placed on the drag
// handle as a pointer handler before CameraDrag (`giveBack` false) and again after it
// (`giveBack` true), it lends the main camera a stand-in pose for the drag's own calls and takes
// it back at once, so the showcase's view never moves while CameraDrag acts on a real main
// camera. The lender draws the stand-in pose in the cell as a side view: `rig` at the camera's
// height, `sight` along its view direction and `readout` with its angle and height.
class ShowcaseCameraLoan : public engine::Behaviour<ShowcaseCameraLoan>, public engine::PointerHandler {
public:
    static constexpr const char* kTypeName = "ShowcaseCameraLoan";
    bool giveBack = false;
    engine::Vec3 standInPosition{-7, 11.1f, -7};
    engine::Vec3 standInAngles{37, 45, 0};
    engine::Ref<engine::Object> rig;
    engine::Ref<engine::LineRenderer> sight;
    engine::Ref<engine::TextMesh> readout;

    template <class V>
    static void fields(V& v) {
        v("giveBack", &ShowcaseCameraLoan::giveBack);
        v("standInPosition", &ShowcaseCameraLoan::standInPosition);
        v("standInAngles", &ShowcaseCameraLoan::standInAngles);
        v("rig", &ShowcaseCameraLoan::rig);
        v("sight", &ShowcaseCameraLoan::sight);
        v("readout", &ShowcaseCameraLoan::readout);
    }

    void onPointerDown() override { swap(); }
    void onPointerDrag() override { swap(); }
    void lateUpdate() override;

private:
    void begin();
    void swap();
    engine::Vec3 heldPosition_;
    engine::Quat heldRotation_;
    engine::Quat standInRotation_;
    bool lent_ = false;
    bool started_ = false;
};

// DragDropScript holds what it drags at a height in the scene (0.6 above the pointer's height at
// the press); in a cell of the grid that height is meant from the cell's centre. After all
// per-frame work this adds the cell's height to a dragged object of this cell.
class ShowcaseDragLift : public engine::Behaviour<ShowcaseDragLift> {
public:
    static constexpr const char* kTypeName = "ShowcaseDragLift";
    void lateUpdate() override;
};

}  // namespace app
