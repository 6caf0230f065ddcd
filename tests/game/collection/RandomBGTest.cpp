/*
 * Opens the same scene with an empty picture list and then with two pictures, under a new seed
 * each time, and collects which picture the image ends up showing.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/collection/RandomBG.h"
#include "game/support/RoadTestWorld.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace dh {
namespace {

TEST(RandomBGTest, ShowsOneOfItsBackgroundsAndLeavesTheImageWhenItHasNone) {
    test::RoadTestWorld world;
    std::vector<const Picture*> list;
    world.Register("Screen", [&](Scene& scene) {
        Object& o = scene.NewObject("Background");
        Image& image = o.Add<Image>();
        image.sprite = world.Art("authored");
        RandomBG& random = o.Add<RandomBG>();
        random.BGImage = &image;
        random.BGSprites = list;
    });
    auto shown = [&] { return world.Active().FindObject("Background")->Get<Image>()->sprite; };

    world.Open("Screen");
    EXPECT_EQ(shown(), world.Art("authored"));

    list = {world.Art("bg_1"), world.Art("bg_2")};
    std::set<const Picture*> seen;
    // Seeding before each opening makes the run repeatable. The set comparison fails if either
    // picture never turns up in the twenty openings or if the authored one is still showing.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        world.rt.Rng().Seed(seed);
        world.Open("Screen");
        seen.insert(shown());
    }
    EXPECT_EQ(seen, (std::set<const Picture*>{list[0], list[1]}));
}

}  // namespace
}  // namespace dh
