/*
 * Runs a table of URLs through engine::linkAllowed and expects true only for web, mail and app
 * store schemes.
 */
#include <gtest/gtest.h>

#include "engine/services/LinkSchemes.h"

TEST(LinkSchemes, OnlyTheSchemesOfTheGamesOwnLinksAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The capital HTTPS row needs scheme matching that ignores case. "https:" has an allowed
    // scheme but nothing after it, and the newline row is refused although its start would pass.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.quorvanegames.x", true},
        {"http://quorvane-games.example/", true},
        {"HTTPS://quorvane-games.example/", true},
        {"mailto:hello@quorvane-games.example", true},
        {"market://details?id=com.quorvanegames.runestack", true},
        {"itms-apps://apps.apple.com/app/id9100028364", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"smb://host/share", false},
        {"x:--help", false},
        {"--help", false},
        {"", false},
        {"https:", false},
        {"https://a.example/\nsecond line", false},
        {"ftp://a.example/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::linkAllowed(c.url), c.allowed) << c.url;
}
