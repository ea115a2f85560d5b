#pragma once
// Shows the application's notices (Application::notify) one at a time: `box` is switched on
// with the text in `label` for `seconds` of unscaled time, then off; a newer notice replaces the
// one shown. The object carrying the Notice stays active; only the box comes and goes.
//   { "type": "Notice", "box": "Canvas/SafeArea/Notice/Box", "label": "Canvas/SafeArea/Notice/Box/Text" }
#include <string>

#include "engine/render/UI.h"
#include "engine/scene/Fields.h"

namespace engine {

class Notice : public Behaviour<Notice> {
public:
    static constexpr const char* kTypeName = "Notice";

    Ref<Object> box;
    Ref<UIText> label;
    float seconds = 2.5f;

    template <class V>
    static void fields(V& v) {
        v("box", &Notice::box);
        v("label", &Notice::label);
        v("seconds", &Notice::seconds);
    }

    // The text shown now; empty when the box is off.
    const std::string& shown() const { return shown_; }

    void start() override;
    void update() override;

private:
    void show(const std::string& text);

    std::string shown_;
    float left_ = 0;
};

}  // namespace engine
