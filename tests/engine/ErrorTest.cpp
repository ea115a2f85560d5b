// The check for pieces a scene must provide.
#include <gtest/gtest.h>

#include "engine/Error.h"
#include "engine/scene/World.h"

namespace {

TEST(Require, ReturnsThePieceOrNamesWhatIsMissing) {
    engine::World w;
    engine::Object* parent = w.createObject("Canvas");
    engine::Object* panel = w.createObject("Panel");
    panel->transform().setParent(&parent->transform(), false);
    int value = 3;
    EXPECT_EQ(engine::require(&value, "never built"), &value);
    const std::string name = "Menu";
    try {
        // The cast gives require a pointee type, which a bare nullptr lacks. The remaining
        // arguments are joined in order into the message, with the object written as its quoted
        // path from the root, hence 'Canvas/Panel'.
        engine::require(static_cast<int*>(nullptr), "CPanel: no clip \"", name, "\" on ", *panel);
        FAIL() << "a missing piece throws";
    } catch (const engine::ConfigError& e) {
        EXPECT_STREQ(e.what(), "CPanel: no clip \"Menu\" on 'Canvas/Panel'");
    }
}

}  // namespace
