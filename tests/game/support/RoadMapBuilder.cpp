/*
 * Turns a table of levels into a playable map scene: one clickable button per level, the links
 * between levels, and the window that shows a chosen level. Register adds the name translations
 * and the scene function; Author then builds the objects at each opening from the table as it
 * stands. The accessors find those objects again by the names given while building, so the naming
 * helpers and the paths have to agree. Indices are 0-based in code, while the names count from 1.
 */
#include "game/support/RoadMapBuilder.h"

#include <memory>

#include "game/collection/LevelsProgressSystem.h"
#include "game/collection/ThatLevelInfo.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/core/Action.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh::test {

namespace {
// Returns the icon's own image; the radial cover is a child named "Cover" and is reached by path,
// as WindowCover does. The cover keeps its default colour and fill amount.
Image& IconWithCover(Object& parent, const std::string& name, Color color) {
    Object& icon = parent.AddChild(name);
    Image& image = icon.Add<Image>();
    image.color = color;
    Image& cover = icon.AddChild("Cover").Add<Image>();
    cover.type = Image::Type::Filled;
    cover.fillMethod = Image::FillMethod::Radial360;
    return image;
}
}  // namespace

// Call once, after levels is filled: every call appends the translations again, and a level added
// later would get a button but no translated name. The builder has to outlive the registration,
// since the scene function points to it.
void RoadMapBuilder::Register() {
    for (std::size_t i = 0; i < levels.size(); ++i)
        world.translations.push_back({NameKey(int(i)), "Name of level " + std::to_string(i + 1)});
    world.Register("LevelMap", [this](Scene& scene) { Author(scene); });
}

void RoadMapBuilder::Author(Scene& scene) {
    world.AddCatalogue(scene);
    scene.NewObject("LevelToPreSceneDataBox").Add<LevelToPreSceneDataBox>();

    Object& map = scene.NewObject("Map");
    LevelsProgressSystem& progress = scene.NewObject("LevelsProgressSystem").Add<LevelsProgressSystem>();
    // Collected in table order so that the second pass can turn indices into objects.
    std::vector<ThatLevelInfo*> infos;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const RoadLevel& spec = levels[i];
        Object& button = map.AddChild(LevelName(int(i)));
        ThatLevelInfo& info = button.Add<ThatLevelInfo>();
        info.LevelImageImage = &button.AddChild("LevelImage").Add<Image>();
        info.LevelImageImage->color = authoredColor;
        info.LevelNameTextDisplay = &button.AddChild("LevelName").Add<Text>();
        for (std::size_t c = 0; c < spec.stems.size(); ++c) {
            info.EnemiesIcons.push_back(
                &IconWithCover(button, "Icon" + std::to_string(c + 1), authoredColor));
            // The table holds stems; the level stores the full player key made from each, in the
            // same order as the icons.
            info.LevelEnemies.push_back(RoadTestWorld::PlayerKey(spec.stems[c]));
        }
        info.IsDefaultLevel = spec.isDefault;
        info.LevelName_TranslationKeyCode = NameKey(int(i));
        info.LevelImage = world.Art("level_picture_" + std::to_string(i + 1));
        // With two backgrounds the first level gets "bg_level1_1" and "bg_level1_2".
        for (int b = 0; b < spec.backgrounds; ++b)
            info.LevelBGs.push_back(world.Art(Background(int(i), b)));
        info.LevelCharactersLevel = spec.strength;
        button.Add<Button>().AddListener(Action::Bind(&info, &ThatLevelInfo::LevelClicked));
        progress.AllLevelsObjects.push_back(&button);
        infos.push_back(&info);
    }
    // Links are made in a pass of their own because a level may name one that comes later in the
    // table, whose object would not exist yet. An entry of 0 means "Level1"; each index has to lie
    // within the table.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (int p : levels[i].previous)
            infos[i]->PreviousLevels.push_back(&infos[std::size_t(p)]->GetObject());
    }

    Object& window = scene.NewObject("LevelWindow");
    auto controller = std::make_shared<AnimatorController>();
    // The state without a clip comes first; the window moves on from it through the triggers
    // below.
    controller->AddState("Closed", nullptr);
    // Opening scales from 0.5 to 1 in 0.3 s and closing goes back to 0.5 in 0.5 s. Neither loops,
    // so each plays once per trigger.
    controller->AddState("Open", ClipBuilder("open", 0.3f).UniformScale({{0, 0.5f}, {0.3f, 1}}).Build(),
                         {.loop = false});
    controller->AddState("Close", ClipBuilder("close", 0.5f).UniformScale({{0, 1}, {0.5f, 0.5f}}).Build(),
                         {.loop = false});
    controller->OnTrigger("open", "Open");
    controller->OnTrigger("close", "Close");
    window.Add<Animator>(controller);
    progress.LevelWindow = &window;
    progress.LevelWindowLevelNameText = &window.AddChild("LevelWindowLevelNameText").Add<Text>();
    // The number of window icons is fixed by the builder, not by a level, so a test can open a
    // level with fewer or more enemies than the window has places. They start white, unlike the
    // map icons.
    for (int i = 0; i < windowIcons; ++i)
        progress.LevelWindowEnemiesIcons.push_back(
            &IconWithCover(window, "WindowIcon" + std::to_string(i + 1), Color::White()));
    progress.LevelWindowLevelImage = &window.AddChild("LevelWindowLevelImage").Add<Image>();
    for (int i = 0; i < windowBackgrounds; ++i)
        progress.LevelBgImages.push_back(
            &window.AddChild("WindowBackground" + std::to_string(i + 1)).Add<Image>());
    // Switched off once all its children are in place, so the map opens with the window hidden.
    window.SetActive(false);
}

// Level(0) is the object "Level1".
ThatLevelInfo& RoadMapBuilder::Level(int index) const {
    return *world.Find(LevelName(index)).Get<ThatLevelInfo>();
}

LevelsProgressSystem& RoadMapBuilder::Progress() const {
    return *world.Find("LevelsProgressSystem").Get<LevelsProgressSystem>();
}

LevelToPreSceneDataBox& RoadMapBuilder::Box() const {
    return *world.Active().Find<LevelToPreSceneDataBox>(true);
}

Object& RoadMapBuilder::Window() const {
    return world.Find("LevelWindow");
}

// The animator sits on the window object itself, which starts inactive.
Animator& RoadMapBuilder::WindowAnimator() const {
    return *Window().Get<Animator>();
}

// The path starts at the window, so index 0 gives "LevelWindow/WindowIcon1" and cannot be confused
// with the "Icon1" of a level button.
Image& RoadMapBuilder::WindowIcon(int index) const {
    return *world.Find("LevelWindow/WindowIcon" + std::to_string(index + 1)).Get<Image>();
}

Image& RoadMapBuilder::WindowCover(int index) const {
    return *world.Find("LevelWindow/WindowIcon" + std::to_string(index + 1) + "/Cover").Get<Image>();
}

Image& RoadMapBuilder::WindowBackground(int index) const {
    return *world.Find("LevelWindow/WindowBackground" + std::to_string(index + 1)).Get<Image>();
}

}  // namespace dh::test
