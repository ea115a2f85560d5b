#pragma once
// Shares a picture of the screen with the current game's share text through the platform's
// share sheet. The scenes' buttons call the entry points; the picture is read at the end of the
// frame in which sharing was asked for and written to "sharedimg.png" in the cache directory.
#include <string>

#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"

namespace game {

class RedesSociales : public engine::Behaviour<RedesSociales> {
public:
    static constexpr const char* kTypeName = "RedesSociales";
    // The one file handed to the share sheet, rewritten on every share.
    static constexpr const char* kSharedImageName = "sharedimg.png";

    std::string ScreenshotName = "imagen.png";

    template <class V>
    static void fields(V& v) {
        v("ScreenshotName", &RedesSociales::ScreenshotName);
    }

    template <class V>
    void operations(V& v) {
        v("ShareScreenshotWithText_General", &RedesSociales::ShareScreenshotWithText_General);
        v("ShareScreenshotWithText_General_capture", &RedesSociales::ShareScreenshotWithText_General_capture);
        v("ShareScreenshotWithText_Score", &RedesSociales::ShareScreenshotWithText_Score);
        v("ShareScreenshotWithText_Score_capture", &RedesSociales::ShareScreenshotWithText_Score_capture);
    }

    // Also saves the frame as ScreenshotName in the data directory.
    void ShareScreenshotWithText_General();
    void ShareScreenshotWithText_General_capture();
    void ShareScreenshotWithText_Score();
    void ShareScreenshotWithText_Score_capture();
    // imagePath is not used: the shared file is always a fresh capture.
    void Share(std::string shareText, std::string imagePath, std::string url, std::string subject);

private:
    engine::Routine TakeScreenshotAndShare(std::string shareText, std::string url, std::string subject);
};

}  // namespace game
