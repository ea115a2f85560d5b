#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "game/ui/PagePictures.h"

namespace {

using game::PagePictures;
using Want = PagePictures::Want;

// Two pictures that count how often they are made; the second is 2x2 of colour 2.
struct Fixture {
    explicit Fixture(std::launch policy) : lib(policy) {
        for (int i = 0; i < 2; ++i) {
            sprites[i] = std::make_shared<engine::Sprite>();
            lib.add(sprites[i], [this, i] {
                ++made[i];
                return engine::Image(i + 1, i + 1);
            });
        }
    }
    std::shared_ptr<engine::Sprite> sprites[2];
    std::atomic<int> made[2]{0, 0};
    PagePictures lib;
};

TEST(PagePictures, MadeAheadWhenWantedSoonOnTheSpotOnlyWhenNotAndLetGo) {
    for (std::launch policy : {std::launch::async, std::launch::deferred}) {
        Fixture f(policy);
        EXPECT_EQ(f.lib.indexOf(f.sprites[1].get()), 1);
        EXPECT_EQ(f.lib.indexOf(nullptr), -1);
        EXPECT_FALSE(f.lib.present(0));
        EXPECT_TRUE(f.lib.idle());

        f.lib.want(1, Want::Soon);
        EXPECT_FALSE(f.lib.idle()) << "on its way";
        f.lib.want(1, Want::Soon);  // once on its way, not again
        f.lib.want(1, Want::Now);
        ASSERT_TRUE(f.lib.present(1));
        EXPECT_EQ(f.sprites[1]->image->width, 2);
        EXPECT_EQ(f.lib.madeLate(), 0) << "made ahead: waited for at most";
        const auto kept = f.sprites[1]->image;
        f.lib.want(1, Want::Soon);
        EXPECT_EQ(f.sprites[1]->image, kept) << "kept as it is";

        f.lib.want(0, Want::Now);  // nothing ahead: made here
        EXPECT_TRUE(f.lib.present(0));
        EXPECT_EQ(f.lib.madeLate(), 1);

        f.lib.want(1, Want::None);
        EXPECT_FALSE(f.lib.present(1));
        f.lib.want(1, Want::Now);
        EXPECT_TRUE(f.lib.present(1));
        EXPECT_EQ(f.lib.madeLate(), 2) << "let go, then wanted at once";
        EXPECT_EQ(f.made[0], 1);
        EXPECT_EQ(f.made[1], 2);

        // Let go while it is on its way: not shown, and there when wanted again (the one on its
        // way if it was not done yet; without threads it is made only then).
        f.lib.want(0, Want::None);
        f.lib.want(0, Want::Soon);
        f.lib.want(0, Want::None);
        EXPECT_FALSE(f.lib.present(0));
        f.lib.want(0, Want::Now);
        EXPECT_TRUE(f.lib.present(0));
        if (policy == std::launch::deferred) {
            EXPECT_EQ(f.lib.madeLate(), 3) << "a deferred maker let go is not kept";
            EXPECT_EQ(f.made[0], 2);
        }
        f.lib.want(0, Want::None);
        f.lib.want(1, Want::None);
        EXPECT_TRUE(f.lib.idle());
    }
}

// Where nothing is made ahead (nobody looks at the frames as they come), Soon makes nothing and
// keeps what is there; Now still makes the picture there and then.
TEST(PagePictures, WithoutMakingAheadSoonMakesNothingAndNowStillMakesThePicture) {
    Fixture f(std::launch::async);
    f.lib.setMakeAhead(false);
    f.lib.want(0, Want::Soon);
    EXPECT_TRUE(f.lib.idle()) << "nothing on its way";
    EXPECT_EQ(f.made[0], 0);
    f.lib.want(0, Want::Now);
    EXPECT_TRUE(f.lib.present(0));
    EXPECT_EQ(f.lib.madeLate(), 1);
    f.lib.want(0, Want::Soon);
    EXPECT_TRUE(f.lib.present(0)) << "what is held stays";
    f.lib.want(0, Want::None);
    EXPECT_TRUE(f.lib.idle());
    EXPECT_EQ(f.made[0], 1);
}

}  // namespace
