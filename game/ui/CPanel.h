#pragma once
// A panel of a page: switched on with its show clip and off with its hide clip. The panel steps
// its clip itself on unscaled time, so panels animate while the game is paused.
#include <cstdint>
#include <string>

#include "engine/scene/Fields.h"

namespace engine {
struct AnimationState;
}

namespace game {

class CPanel : public engine::Behaviour<CPanel> {
public:
    static constexpr const char* kTypeName = "CPanel";

    // Panel clips running now, over all panels; the page manager takes no page change while
    // it is above 0. Each panel counts at most one, the clip it steps.
    static inline std::int32_t uiAnimation = 0;
    std::string hide;
    std::string show;

    template <class V>
    static void fields(V& v) {
        v("hide", &CPanel::hide);
        v("show", &CPanel::show);
        v.runtime("currentClip", &CPanel::currentClip);
        v.runtime("counted_", &CPanel::counted_);
    }

    template <class V>
    void operations(V& v) {
        v("SetActive", &CPanel::SetActive);
    }

    // A clone takes the clip names, never a running clip or its count.
    CPanel() = default;
    ~CPanel() override;

    // Shows (true) or hides (false) the panel, with its clip if it has one. A request that
    // matches the object's own active flag changes nothing: a hiding panel ignores a show.
    void SetActive(bool active);
    // The clip the panel is stepping; empty when at rest or off.
    const std::string& currentClipName() const { return currentClip; }

    void update() override;
    void onDisable() override;

private:
    // One step of the current clip; true when the clip ended in it.
    bool Step();
    engine::AnimationState& clipState(const std::string& name) const;
    void startClip(const std::string& name);
    void count();
    void uncount();

    std::string currentClip;
    bool counted_ = false;  // this panel's share of uiAnimation
};

}  // namespace game
