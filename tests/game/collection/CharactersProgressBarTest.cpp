/*
 * Checks the progress line of the collection screen: a scene with a catalogue and translated
 * phrases is opened, the bar is given two numbers, and both the coloured markup and the plain text
 * are compared.
 */
#include <gtest/gtest.h>

#include "game/collection/CharactersProgressBar.h"
#include "game/support/RoadTestWorld.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace dh {
namespace {

TEST(CharactersProgressBarTest, CountTextColoursBothNumbers) {
    test::RoadTestWorld world;
    world.translations = {{"3_characters_count_window_main_text_1", "Fighters opened:"},
                          {"3_characters_count_window_main_text_2", "of"}};
    world.Register("Screen", [&](Scene& scene) {
        world.AddCatalogue(scene);
        Object& o = scene.NewObject("Progress");
        o.Add<CharactersProgressBar>().ProgressText = &o.Add<Text>();
    });
    world.Open("Screen");
    CharactersProgressBar& bar = *world.Active().Find<CharactersProgressBar>();
    // The total comes first and the opened count second, while the sentence shows them the other
    // way round: (24, 7) reads "7 of 24".
    bar.SetNewProgressValue(24, 7);
    EXPECT_EQ(bar.ProgressText->text,
              "Fighters opened: <color=#7eec49>7</color> of <color=#14aaf5>24</color>");
    EXPECT_EQ(bar.ProgressText->PlainText(), "Fighters opened: 7 of 24");
}

}  // namespace
}  // namespace dh
