#include "scenes/SecretsScene.h"

#include <string>

#include "game/common/XPLevelLoader.h"
#include "game/progression/SecretCharsOpenSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/world/SpriteRenderer.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/SecretFeats.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {
// The figures stand with their feet 1.9 units below the middle of the screen, 2.7 units tall.
constexpr float kFeetY = -1.9f;
constexpr Vec2 kFigureSize{1.8f, 2.7f};
// Each column stands on a stage; its badge, texts and name keep the same distance from the
// stage's sides, whatever the language.
constexpr float kStageWidth = 370;
constexpr float kStageInset = 20;
constexpr float kContentRight = kStageWidth / 2 - kStageInset;
constexpr float kBadgeSize = 112;
// The feat starts right of the badge, its progress right of the badge's "not yet" mark.
constexpr float kFeatLeft = -50;
// The mark leans into the badge so that the progress line has the room to read on a phone.
constexpr float kProgressLeft = -44;

using UI = UiFactory;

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
    ScreenFrame frame = ScreenFrame::Open(scene);

    // The level feat looks at every character's level.
    Object& data = scene.NewObject("GameData");
    content.AddCharactersData(data);
    data.Add<XPLevelLoader>().LevelsRankSprites = content.RankBadges();

    Object& background = frame.AddBackground(UI::PanelDeep);
    Object& canvas = frame.AddCanvas("SecretsCanvas", {"6_secrets_title", 760, 50});

    SecretCharsOpenSystem& secrets = scene.NewObject("SecretCharsOpenSystem").Add<SecretCharsOpenSystem>();
    Image* badges[3] = {};
    Object* figures[3] = {};
    Text* progress[3] = {};
    const std::vector<SecretFeat>& feats = SecretFeat::All();
    for (int i = 0; i < 3; ++i) {
        const SecretFeat& group = feats[std::size_t(i)];
        std::string number = std::string(1, '0') + char('1' + i);
        float column = -410 + 410.0f * float(i);

        // The column's stage lies beneath the figure, on the background canvas.
        Image& stage = UI::AddPanel(background, "Stage" + number, {0.5f, 0}, {column, 400},
                                    {kStageWidth, 560}, Color::White(), "panel");
        stage.raycastTarget = false;
        UI::AddPanel(stage.GetObject(), "Band", {0.5f, 0}, {0, 26}, {250, 8}, group.accent).raycastTarget =
            false;
        UI::AddPanel(stage.GetObject(), "Floor", {0.5f, 0}, {0, 432}, {330, 6}, UI::PanelLight)
            .raycastTarget = false;

        Image& badge = UI::AddImage(canvas, "Char" + number + "LevelImage", {0.5f, 0},
                                    {column - kContentRight + kBadgeSize / 2, 204}, {kBadgeSize, kBadgeSize},
                                    group.badge);
        UI::AddImage(badge.GetObject(), "NotYetMark", {1, 1}, {-24, -10}, {56, 56}, "not_yet");
        badges[i] = &badge;
        UI::AddFittedLabel(canvas, "Char" + number + "FeatText", {0.5f, 0},
                           {column + (kFeatLeft + kContentRight) / 2, 190}, {kContentRight - kFeatLeft, 84},
                           group.featKey, 22, Align::Left, UI::Paper);
        progress[i] = &UI::AddText(canvas, "Char" + number + "ProgressText", {0.5f, 0},
                                   {column + (kProgressLeft + kContentRight) / 2, 248},
                                   {kContentRight - kProgressLeft, 30}, "", 20, Align::Left, group.accent);
        progress[i]->bold = true;

        figures[i] = &AddFigure(scene, "Char" + number + "Object", group.stem, column / 100.0f);
        UI::AddFittedLabel(canvas, "Char" + number + "Name", {0.5f, 0}, {column, 582},
                           {2 * kContentRight, 70}, group.stem + "_player_name", 26, Align::Center,
                           group.accent)
            .bold = true;
    }
    secrets.Char01ProgressText = progress[0];
    secrets.Char02ProgressText = progress[1];
    secrets.Char03ProgressText = progress[2];
    secrets.Char01ProgressKey = feats[0].progressKey;
    secrets.Char02ProgressKey = feats[1].progressKey;
    secrets.Char03ProgressKey = feats[2].progressKey;
    secrets.Char01LevelImage = badges[0];
    secrets.Char01Object = figures[0];
    secrets.Char02LevelImage = badges[1];
    secrets.Char02Object = figures[1];
    secrets.Char03LevelImage = badges[2];
    secrets.Char03Object = figures[2];
    SecretFeat::GiveKeyCodes(secrets);
}

}  // namespace dh
