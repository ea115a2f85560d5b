#pragma once
// Keeps one UI rectangle inside the screen's safe area (free of notches and rounded corners)
// and raises m_EventRotate after every change of the area applied, as after a rotation. On its
// first frame it also picks the main camera's size by whether the screen is one of the tall
// phone sizes it knows.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/render/UI.h"
#include "engine/scene/Event.h"
#include "engine/scene/Fields.h"

namespace game {

// A listener list without arguments, under the names the game's components use.
class Evento : public engine::Event<> {
public:
    int AddListener(Listener l) { return add(std::move(l)); }
    // Dropped once `owner` is destroyed.
    int AddListener(engine::Component& owner, Listener l) { return add(owner, std::move(l)); }
    void RemoveListener(int id) { remove(id); }
    void Invoke() const { invoke(); }
};

class ResolucionAjuste : public engine::Behaviour<ResolucionAjuste> {
public:
    static constexpr const char* kTypeName = "ResolucionAjuste";

    // Created by the first ResolucionAjuste; later ones keep it and its listeners.
    static inline std::unique_ptr<Evento> m_EventRotate;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> panel;
    engine::Rect lastSafeArea{0, 0, 0, 0};

private:
    bool deviceIsIphoneX = false;
    bool resolucionTest = false;

public:
    bool debugEDITOR_iphoneX = false;
    bool isCameraSizeHandler = false;

    template <class V>
    static void fields(V& v) {
        v("canvas", &ResolucionAjuste::canvas);
        v("panel", &ResolucionAjuste::panel);
        v("lastSafeArea", &ResolucionAjuste::lastSafeArea);
        v("debugEDITOR_iphoneX", &ResolucionAjuste::debugEDITOR_iphoneX);
        v("isCameraSizeHandler", &ResolucionAjuste::isCameraSizeHandler);
    }

    void awake() override;
    void start() override;
    void update() override;

    // Whether the screen size is one of the tall phone screens, compared exactly (portrait).
    static bool isTallScreen(int width, int height);

private:
    engine::Rect GetSafeArea() const;
    void ApplySafeArea(engine::Rect r);
};

}  // namespace game
