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
#include "engine/scene/Fields.h"

namespace game {

// A listener list without arguments. AddListener returns the id that RemoveListener takes;
// a listener added or removed while the event is raised takes effect from the next raise.
class Evento {
public:
    using Listener = std::function<void()>;

    int AddListener(Listener l) {
        listeners_.push_back({next_, std::move(l)});
        return next_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }
    void Invoke() const {
        const auto snapshot = listeners_;
        for (const Entry& e : snapshot)
            if (e.listener) e.listener();
    }

private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int next_ = 1;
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
