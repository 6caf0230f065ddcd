#include <gtest/gtest.h>

#include "game/common/ThatLanguage.h"
#include "game/flow/SettingsSystem.h"
#include "game/localisation/LanguageAutoDetect.h"
#include "game/localisation/LanguageSystem.h"
#include "game/progression/ResetPlayerPrefs.h"
#include "game/progression/StartDataLoad.h"
#include "game/support/FlowTestWorld.h"

namespace dh {
namespace {

// On a fresh installation the wipe must come before the settings and the language write their
// first values, whatever order the objects were authored in.
TEST(ResetPlayerPrefsTest, TheWipeComesBeforeTheFirstWritesOfSettingsAndLanguage) {
    test::FlowTestWorld world;
    world.Register("MainMenu", [](Scene& scene) {
        scene.NewObject("SettingsSystem").Add<SettingsSystem>();
        scene.NewObject("ThatLanguage").Add<ThatLanguage>();
        Object& languages = scene.NewObject("LanguageSystem");
        languages.Add<LanguageSystem>().AllLangs = {{"lan_en", "k\nv"}};
        languages.Add<LanguageAutoDetect>();
        Object& start = scene.NewObject("StartDataLoad");
        start.Add<ResetPlayerPrefs>();
        start.Add<StartDataLoad>();
    });
    world.prefs.WriteInt("_soundsIsOn", 0);  // left behind by an earlier installation
    world.Open("MainMenu");
    EXPECT_EQ(world.prefs.ReadInt("_allDataClearFlag"), 1);
    EXPECT_EQ(world.prefs.ReadInt("_firstTimeSetSettings"), 1);
    EXPECT_EQ(world.prefs.ReadInt("_soundsIsOn"), 1);
    EXPECT_EQ(world.prefs.ReadInt("_musicIsOn"), 1);
    EXPECT_EQ(world.prefs.ReadString("_language"), "en");
    EXPECT_EQ(world.prefs.ReadInt("_firstTimeLanguageDetecting"), 1);
    EXPECT_EQ(ThatLanguage::InScene(world.Active())->FindTranslateByKey("k"), "v");
}

}  // namespace
}  // namespace dh
