#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/common/LevelLoader.h"
#include "game/support/FlowTestWorld.h"
#include "platform/core/Object.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "scenes/SceneList.h"
#include "scenes/common/FlowObjects.h"

namespace dh {
namespace {

// Every screen of the build list, a screen added later included, is framed alike: one scene
// loader with the game's transition time, the "Background" canvas beneath everything else, and on
// every screen the player can leave by hand one back button, which leads to the main menu.
TEST(ScreenFrameTest, EveryScreenHasTheFrameAndItsBackButtonLeadsToTheMainMenu) {
    // The menu is where the back buttons lead; the road into a battle and the battle itself are
    // left through their own buttons and windows.
    const std::set<std::string> withoutBack = {"MainMenu", "PreGameScene", "GameScene"};
    test::FlowTestWorld world;
    world.rt.SetSystemLanguage("English");
    RegisterGameScenes(world.rt.Scenes());
    const SceneManager& scenes = world.rt.Scenes();
    ASSERT_GT(scenes.SceneCount(), 0);
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        const std::string name = scenes.NameAt(i);
        Scene& scene = world.Open(name);
        world.Advance(0.5);
        EXPECT_EQ(scene.Count<LevelLoader>(true), 1) << name;
        if (LevelLoader* loader = scene.Find<LevelLoader>(true))
            EXPECT_EQ(loader->TransitionTime, FlowObjects::TransitionSeconds) << name;
        Object* background = scene.FindObject("Background");
        ASSERT_NE(background, nullptr) << name;
        ASSERT_NE(background->Get<Canvas>(), nullptr) << name;
        EXPECT_LT(background->Get<Canvas>()->sortingOrder, 0) << name;

        int backs = 0;
        scene.ForEachObject([&](Object& o) { backs += o.name == "BackButton" ? 1 : 0; });
        EXPECT_EQ(backs, withoutBack.count(name) ? 0 : 1) << name;
        if (backs != 1)
            continue;
        ASSERT_TRUE(scene.FindObject("BackButton")->Get<Button>()->Press()) << name;
        EXPECT_GE(world.RunUntil([&] { return world.ActiveName() == "MainMenu"; }, 3), 0) << name;
    }
    // No screen has a button that leads to a scene the build list does not know.
    EXPECT_EQ(world.LogStartingWith("FlowObjects: there is no scene"), std::vector<std::string>{});
}

// Every scene the code names (the buttons' targets, the loads, the checks of the open scene) is
// one of the build list: a name mistyped or a screen left out of SceneList fails here.
TEST(ScreenFrameTest, EverySceneTheCodeNamesIsInTheBuildList) {
    namespace fs = std::filesystem;
    test::FlowTestWorld world;
    RegisterGameScenes(world.rt.Scenes());
    const std::regex sceneName(R"re("([A-Z][A-Za-z0-9]*(?:Scene|Menu|Map))")re");
    const fs::path root = fs::path(DUELHALL_SOURCE_CONTENT_DIR).parent_path();
    std::set<std::string> named;
    for (const char* folder : {"game", "scenes", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::ifstream in(entry.path());
            std::stringstream source;
            source << in.rdbuf();
            const std::string text = source.str();
            for (std::sregex_iterator it(text.begin(), text.end(), sceneName), end; it != end; ++it)
                named.insert((*it)[1].str());
        }
    }
    EXPECT_TRUE(named.count("SecretsScene")) << "the scan misses the names it is for";
    for (const std::string& name : named)
        EXPECT_GE(world.rt.Scenes().IndexOf(name), 0) << name << " is named in the code but not in SceneList";
}

}  // namespace
}  // namespace dh
