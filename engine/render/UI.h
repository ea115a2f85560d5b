#pragma once
// The UI canvas: rectangles laid out by anchors inside their parent's rectangle (the canvas
// is the whole screen), with images and text drawn in them after the scene.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
std::span<const char* const> enumNames(TextAnchor);

// How a canvas scales its reference pixels to the screen: blended between width and height
// (`matchWidthOrHeight`), or so that the whole reference rectangle fits the screen (Expand:
// at any window shape nothing laid out inside the reference size is cut).
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
std::span<const char* const> enumNames(ScreenMatchMode);

// The root of a UI tree. Reference pixels scale to the screen by width or height (`match` 0 = width,
// 1 = height, between: a blend in log space), so the layout looks the same at any window size.
// A UI element with no canvas on its object or above it stands in the scene, as on a canvas in
// world space: one reference pixel is this many scene units (before the object's own scale).
inline constexpr float kWorldUnitsPerPixel = 0.01f;

class Canvas : public Behaviour<Canvas> {
public:
    static constexpr const char* kTypeName = "Canvas";
    int sortingOrder = 0;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;

    // Screen pixels at the bottom and top that something else covers (a banner): with Expand the
    // reference rectangle fits the screen between them. Set at run time (BannerSpace).
    float reservedBottom = 0;
    float reservedTop = 0;

    template <class V>
    static void fields(V& v) {
        v("sortingOrder", &Canvas::sortingOrder);
        v("referenceResolution", &Canvas::referenceResolution);
        v("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
        v("screenMatchMode", &Canvas::screenMatchMode);
    }
    // Screen pixels per reference pixel.
    float scaleFactor() const;
};

// A rectangle: anchors are fractions of the parent's rectangle, the offsets and size are in
// reference pixels; the pivot is the fraction of the own rectangle that sits at anchoredPosition.
class RectTransform : public Behaviour<RectTransform> {
public:
    static constexpr const char* kTypeName = "RectTransform";
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    template <class V>
    static void fields(V& v) {
        v("anchorMin", &RectTransform::anchorMin);
        v("anchorMax", &RectTransform::anchorMax);
        v("anchoredPosition", &RectTransform::anchoredPosition);
        v("sizeDelta", &RectTransform::sizeDelta);
        v("pivot", &RectTransform::pivot);
    }

    // The rectangle in screen pixels (origin bottom left), through the parents up to the canvas;
    // the object's local scale scales it about its pivot.
    Rect screenRect() const;
    // The rectangle in the parent's reference pixels, before the canvas scale.
    Rect rectInParent(Rect parent) const;
    // The rectangle in its own units (reference pixels), relative to its pivot.
    Rect rect() const;
    Canvas* canvas() const;

private:
    struct Mapping;
    // The rectangle in its own reference pixels, and the mapping of those to the screen.
    void layout(Rect& rect, Mapping& m) const;
    // The objects from this one up to the canvas (or the root), with their rectangles, found
    // again when the hierarchy's shape has changed (World::shapeVersion).
    struct Level {
        const Object* object;
        const RectTransform* rect;  // none: the parent's rectangle passes through
    };
    mutable std::vector<Level> chain_;  // none when the object has a canvas of its own
    mutable Canvas* canvas_ = nullptr;  // the nearest canvas, on this object or up from it
    mutable std::uint64_t chainVersion_ = 0;
    void findChain() const;
    void keepChain() const;  // finds it again if the hierarchy's shape changed
};

class UIImage : public Behaviour<UIImage> {
public:
    static constexpr const char* kTypeName = "Image";
    Asset<Sprite> sprite;  // none: a plain rectangle of `color`
    Color color = Color::white();
    bool raycastTarget = true;
    bool preserveAspect = false;

    template <class V>
    static void fields(V& v) {
        v("sprite", &UIImage::sprite);
        v("color", &UIImage::color);
        v("raycastTarget", &UIImage::raycastTarget);
        v("preserveAspect", &UIImage::preserveAspect);
    }
};

class UIText : public Behaviour<UIText> {
public:
    static constexpr const char* kTypeName = "Text";
    std::string text;
    Color color = Color::white();
    int fontSize = 48;  // reference pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;

    template <class V>
    static void fields(V& v) {
        v("text", &UIText::text);
        v("color", &UIText::color);
        v("fontSize", &UIText::fontSize);
        v("alignment", &UIText::alignment);
        v("bold", &UIText::bold);
    }
};

// Text placed in the scene itself (not on the canvas), sized in scene units.
class TextMesh : public Behaviour<TextMesh> {
public:
    static constexpr const char* kTypeName = "TextMesh";
    std::string text;
    Color color = Color::white();
    float characterSize = 0.1f;  // scene units per font pixel
    int fontSize = 48;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    int sortingOrder = 10;

    template <class V>
    static void fields(V& v) {
        v("text", &TextMesh::text);
        v("color", &TextMesh::color);
        v("characterSize", &TextMesh::characterSize);
        v("fontSize", &TextMesh::fontSize);
        v("anchor", &TextMesh::anchor);
        v("sortingOrder", &TextMesh::sortingOrder);
    }
};

}  // namespace engine
