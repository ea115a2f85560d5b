#pragma once
// Small helpers that keep the showcase's demos live.
#include <vector>

#include "engine/physics/PointerEvents.h"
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

}  // namespace app
