#pragma once
// Builds a frame's draw list from a world: each enabled camera of the world by depth (its clear,
// then what it sees by sorting order, then farther first), then every root canvas by sorting
// order with its elements in hierarchy order. The UI is laid out for the world's screen and
// stretched to the picture. The world is made current for the call (the layout reads it) and the
// previous current world restored after it.
//
// A new kind of drawable in the scene is one function of the form `SceneKind` added to the
// table in DrawListBuilder.cpp: it finds its components and adds one item per thing to draw.
#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace engine {

class World;
class Component;
class Transform;

// Where a camera's items go while the builder collects them: each item is a few commands, and
// the items are sorted before they reach the list.
class SceneItems {
public:
    // Picture size, and the camera drawn through (set with use()).
    int width = 0, height = 0;
    const Camera* camera = nullptr;
    const ClipRect* clip = nullptr;  // the camera's viewport when it does not fill the picture
    void use(const Camera& c);
    // The camera's viewport point of a scene point (Camera::worldToViewportPoint).
    Vec3 viewport(Vec3 world) const { return view_.toViewport(world); }

    // Every component of the active objects in the loaded scenes, in the order of
    // World::findObjectsOfType: the kinds pick theirs from it, so the scene is walked once.
    std::vector<Component*> components;

    // Starts an item: higher sorting orders draw on top; within an order the larger depth (farther
    // before the camera) first. `overlay` items (UI elements standing in the scene) draw above
    // the rest. Draw its commands into list() until the next begin().
    void begin(int sortingOrder, float depth, bool overlay = false);
    DrawList& list() { return scratch_; }

    // Picture pixels (origin top left) of a scene point, and its distance before the camera;
    // false when the point is behind a perspective camera.
    bool project(Vec3 world, Vec2& out, float& depth) const;
    // Whether the camera draws an object on this layer (and the point at this depth).
    bool sees(int layer) const;
    bool inDepthRange(float depth) const;

    // Builds the list: the items sorted, appended to `out`.
    void flushInto(DrawList& out);
    void reset();

private:
    struct Item {
        int order;
        float depth;
        bool overlay;
        std::size_t first, last;  // commands of scratch_
    };
    void close();
    std::vector<Item> items_;
    DrawList scratch_;
    Camera::Projection view_;
};

using SceneKind = void (*)(World&, SceneItems&);

void buildDrawList(World& w, int width, int height, DrawList& out);

// A quad of a sprite region: `corners` in picture pixels (top left, top right, bottom right,
// bottom left of the region as it is drawn), uv from the region of the image in pixels.
void addImageQuad(DrawList& list, const std::shared_ptr<const Image>& image, Rect region, const Vec2 (&corners)[4],
                  Color tint, bool flipX, bool flipY, const ClipRect* clip);

}  // namespace engine
