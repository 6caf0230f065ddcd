#include "scenes/SecretsScene.h"

#include <string>

#include "game/common/LevelLoader.h"
#include "game/common/SoundManager.h"
#include "game/common/XPLevelLoader.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/world/Camera.h"
#include "platform/world/SpriteRenderer.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {
constexpr float kTransitionTime = 0.5f;
// The figures stand with their feet 1.9 units below the middle of the screen, 2.7 units tall.
constexpr float kFeetY = -1.9f;
constexpr Vec2 kFigureSize{1.8f, 2.7f};

using UI = UiFactory;

struct SecretGroup {
    const char* stem;  // the character's key stem
    const char* badge;
    const char* featKey;
    Color accent;
};

// In the order of the component's groups: 30 wins, any fighter at level 5, 150 battles.
const SecretGroup kGroups[] = {
    {"char31", "badge_wins", "6_secret_char01_text", UI::Red},
    {"char32", "badge_level", "6_secret_char02_text", {0.557f, 0.357f, 0.839f, 1}},
    {"char33", "badge_battles", "6_secret_char03_text", UI::Blue},
};

// A fighter's figure in the world: its body standing on the ground at `x` (world units). Every
// sprite below the figure is tinted by the secrets check, so it holds nothing but the fighter.
Object& AddFigure(Scene& scene, const std::string& name, const std::string& stem, float x) {
    Object& figure = scene.NewObject(name);
    figure.localPosition = {x, kFeetY, 0};
    Object& body = figure.AddChild("Body");
    SpriteRenderer& sprite = body.Add<SpriteRenderer>();
    sprite.sprite = UI::Art(stem + "_body");
    sprite.size = kFigureSize;
    sprite.pivot = {0.5f, 0};
    return figure;
}
}  // namespace

void BuildSecretsScene(Scene& scene) {
    const GameContent& content = GameContent::Get();
    LevelLoader& loader = FlowObjects::AddSceneLoader(scene, kTransitionTime);
    FlowObjects::AddLanguage(scene);
    FlowObjects::AddMusic(scene, "music_menu");
    SoundManager& sounds = FlowObjects::AddClickSounds(scene);

    // The level feat looks at every character's level.
    Object& data = scene.NewObject("GameData");
    content.AddCharactersData(data);
    data.Add<XPLevelLoader>().LevelsRankSprites = content.RankBadges();

    scene.NewObject("MainCamera").Add<Camera>();

    Object& background = UI::AddCanvas(scene, "Background", -10);
    UI::AddBackdrop(background, "Backdrop", UI::PanelDeep);
    Object& canvas = UI::AddCanvas(scene, "SecretsCanvas", 0);
    UI::AddLabel(canvas, "Title", {0.5f, 0}, {0, 56}, {760, 70}, "6_secrets_title", 50, Align::Center,
                 UI::Gold)
        .bold = true;

    SecretCharsOpenSystem& secrets = scene.NewObject("SecretCharsOpenSystem").Add<SecretCharsOpenSystem>();
    Image* badges[3] = {};
    Object* figures[3] = {};
    for (int i = 0; i < 3; ++i) {
        const SecretGroup& group = kGroups[i];
        std::string number = std::string(1, '0') + char('1' + i);
        float column = -410 + 410.0f * float(i);

        // The column's stage lies beneath the figure, on the background canvas.
        Image& stage = UI::AddPanel(background, "Stage" + number, {0.5f, 0}, {column, 400}, {370, 560},
                                    Color::White(), "panel");
        stage.raycastTarget = false;
        UI::AddPanel(stage.GetObject(), "Band", {0.5f, 0}, {0, 26}, {250, 8}, group.accent).raycastTarget =
            false;
        UI::AddPanel(stage.GetObject(), "Floor", {0.5f, 0}, {0, 432}, {330, 6}, UI::PanelLight)
            .raycastTarget = false;

        Image& badge = UI::AddImage(canvas, "Char" + number + "LevelImage", {0.5f, 0}, {column - 110, 204},
                                    {112, 112}, group.badge);
        UI::AddImage(badge.GetObject(), "NotYetMark", {1, 1}, {-10, -10}, {56, 56}, "not_yet");
        badges[i] = &badge;
        UI::AddLabel(canvas, "Char" + number + "FeatText", {0.5f, 0}, {column + 50, 204}, {200, 110},
                     group.featKey, 22, Align::Left, UI::Paper);

        figures[i] = &AddFigure(scene, "Char" + number + "Object", group.stem, column / 100.0f);
        UI::AddLabel(canvas, "Char" + number + "Name", {0.5f, 0}, {column, 602}, {330, 40},
                     std::string(group.stem) + "_player_name", 30, Align::Center, group.accent)
            .bold = true;
    }
    secrets.Char01LevelImage = badges[0];
    secrets.Char01Object = figures[0];
    secrets.Char01KeyCode = std::string(kGroups[0].stem) + "_player";
    secrets.Char02LevelImage = badges[1];
    secrets.Char02Object = figures[1];
    secrets.Char02KeyCode = std::string(kGroups[1].stem) + "_player";
    secrets.Char03LevelImage = badges[2];
    secrets.Char03Object = figures[2];
    secrets.Char03KeyCode = std::string(kGroups[2].stem) + "_player";

    UI::AddButton(canvas, "BackButton", {0, 0}, {140, 56}, {220, 68}, "global_back_button",
                  {FlowObjects::ClickSound(sounds), FlowObjects::OpenScene(loader, "MainMenu")},
                  Color::White(), "button_blue", 28);
}

}  // namespace dh
