#include "scenes/SecretsScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/common/SavedData.h"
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
constexpr float kColumnStep = 410;
constexpr float kColumnGap = 40;
// The columns' room across the screen, its margins left.
constexpr float kColumnsWidth = 1240;
constexpr float kBadgeSize = 112;
// The feat starts just right of the badge, its progress right of the badge's "not yet" mark,
// which leans into the badge so that the progress line has the room to read on a phone.
constexpr float kFeatGap = 3;
constexpr float kProgressGap = 9;
// The progress line's least room beside the badge, and its distance below the badge otherwise.
constexpr float kProgressRoom = 200;
constexpr float kProgressBelow = 20;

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
    SecretFeats::GiveFeats(secrets);
    const std::vector<SecretDefinition>& feats = SecretFeats::All();
    // One column for each secret character, side by side across the screen: three stand 410
    // apart, more draw closer on narrower stages.
    const std::size_t count = feats.size();
    const float step = count > 0 ? std::min(kColumnStep, kColumnsWidth / float(count)) : kColumnStep;
    const float stageWidth = std::min(kStageWidth, step - kColumnGap);
    const float contentRight = stageWidth / 2 - kStageInset;
    // A narrower stage has a smaller badge, to leave its words the room to be read.
    const float scale = stageWidth / kStageWidth;
    const float badgeSize = kBadgeSize * scale;
    const float featLeft = -contentRight + badgeSize + kFeatGap * scale;
    const float progressLeft = -contentRight + badgeSize + kProgressGap * scale;
    // Where the room beside the badge is too short for the progress line ("140 / 150 battles"),
    // the line runs under the badge across the whole column instead.
    const bool progressBeside = contentRight - progressLeft >= kProgressRoom;
    const Vec2 progressAt = progressBeside ? Vec2{(progressLeft + contentRight) / 2, 248}
                                           : Vec2{0, 204 + badgeSize / 2 + kProgressBelow};
    const Vec2 progressBox{progressBeside ? contentRight - progressLeft : 2 * contentRight, 30};
    for (std::size_t i = 0; i < count; ++i) {
        const SecretDefinition& group = feats[i];
        const std::string stem =
            group.character.substr(0, group.character.size() - saved::kPlayerSuffix.size());
        // "01", "02", ...: the names the screen's widgets have always had.
        std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        float column = step * (float(i) - float(count - 1) / 2);

        // The column's stage lies beneath the figure, on the background canvas.
        Image& stage = UI::AddPanel(background, "Stage" + number, {0.5f, 0}, {column, 400}, {stageWidth, 560},
                                    Color::White(), "panel");
        stage.raycastTarget = false;
        UI::AddPanel(stage.GetObject(), "Band", {0.5f, 0}, {0, 26}, {250 * stageWidth / kStageWidth, 8},
                     group.accent)
            .raycastTarget = false;
        UI::AddPanel(stage.GetObject(), "Floor", {0.5f, 0}, {0, 432}, {stageWidth - 40, 6}, UI::PanelLight)
            .raycastTarget = false;

        Image& badge =
            UI::AddImage(canvas, "Char" + number + "LevelImage", {0.5f, 0},
                         {column - contentRight + badgeSize / 2, 204}, {badgeSize, badgeSize}, group.badge);
        UI::AddImage(badge.GetObject(), "NotYetMark", {1, 1}, {-24 * scale, -10 * scale},
                     {56 * scale, 56 * scale}, "not_yet");
        UI::AddFittedLabel(canvas, "Char" + number + "FeatText", {0.5f, 0},
                           {column + (featLeft + contentRight) / 2, 190}, {contentRight - featLeft, 84},
                           group.textKey, 22, Align::Left, UI::Paper);
        Text& progress = UI::AddText(canvas, "Char" + number + "ProgressText", {0.5f, 0},
                                     {column + progressAt.x, progressAt.y}, progressBox, "", 20,
                                     progressBeside ? Align::Left : Align::Center, group.accent);
        progress.bold = true;

        Object& figure = AddFigure(scene, "Char" + number + "Object", stem, column / 100.0f);
        UI::AddFittedLabel(canvas, "Char" + number + "Name", {0.5f, 0}, {column, 582}, {2 * contentRight, 70},
                           group.character + "_name", 26, Align::Center, group.accent)
            .bold = true;

        SecretCharsOpenSystem::Secret& shown = secrets.Secrets[i];
        shown.LevelImage = &badge;
        shown.Figure = &figure;
        shown.ProgressText = &progress;
    }
}

}  // namespace dh
