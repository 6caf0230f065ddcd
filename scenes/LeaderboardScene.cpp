#include "scenes/LeaderboardScene.h"

#include <string>
#include <vector>

#include "game/common/XPLevelLoader.h"
#include "game/leaderboard/DataReceive.h"
#include "game/leaderboard/LBBottomLeftWindow.h"
#include "game/leaderboard/LBSceneFill.h"
#include "game/leaderboard/LBScoreSystem.h"
#include "game/leaderboard/LBSlot.h"
#include "game/leaderboard/ProgressStatus.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/common/FlowObjects.h"
#include "scenes/common/ScreenFrame.h"
#include "scenes/common/UiFactory.h"
#include "scenes/content/GameContent.h"

namespace dh {

namespace {

using UI = UiFactory;

constexpr int kTopRows = 10;
constexpr float kRowWidth = 866;
constexpr float kRowHeight = 42;
constexpr float kRowPitch = 45;
constexpr float kPositionWidth = 160;
// Where a row's name ends and its score begins.
constexpr float kNameRight = 600;
// Where the own row's line of battles waiting may begin, right of "(that's you)".
constexpr float kWaitingLeft = 420;

// One row: position, avatar, name and score, left to right. Server texts go into the position
// and the name as they are; LBSlot keeps those two widgets free of markup.
LBSlot& AddRow(Object& parent, const std::string& name, Vec2 position, float height, Color back,
               float fontSize) {
    Image& panel = UI::AddPanel(parent, name, {0, 0}, position, {kRowWidth, height}, back);
    panel.raycastTarget = false;
    Object& row = panel.GetObject();
    LBSlot& slot = row.Add<LBSlot>();
    // Wide enough for seven-digit positions.
    slot.PositionText = &UI::AddText(row, "PositionText", {0, 0.5f}, {kPositionWidth / 2 + 5, 0},
                                     {kPositionWidth, height}, "#-", fontSize, Align::Center, UI::Gold);
    slot.PositionText->bold = true;
    slot.PositionText->wrap = false;
    // The avatar is as tall as the row; the name starts right after it.
    const float avatarCentre = kPositionWidth + 10 + height / 2;
    const float nameLeft = kPositionWidth + 10 + height + 12;
    UI::AddPanel(row, "ProfileImageBack", {0, 0.5f}, {avatarCentre, 0}, {height - 4, height - 4}, UI::Ink)
        .raycastTarget = false;
    slot.ProfileImage =
        &UI::AddImage(row, "ProfileImage", {0, 0.5f}, {avatarCentre, 0}, {height - 6, height - 6}, "");
    slot.ProfileNameText =
        &UI::AddText(row, "ProfileNameText", {0, 0.5f}, {(nameLeft + kNameRight) / 2, 0},
                     {kNameRight - nameLeft, height}, "-", fontSize, Align::Left, UI::Paper);
    slot.ProfileNameText->wrap = false;
    slot.CSText = &UI::AddText(row, "CSText", {1, 0.5f}, {-(kRowWidth - kNameRight) / 2, 0},
                               {kRowWidth - kNameRight - 20, height}, "-", fontSize, Align::Right, UI::Paper);
    slot.CSText->wrap = false;
    return slot;
}

}  // namespace

void BuildLeaderboardScene(Scene& scene) {
    const GameContent& content = GameContent::Get();

    ScreenFrame frame = ScreenFrame::Open(scene);
    Object& data = scene.NewObject("GameData");
    content.AddCharactersData(data);
    data.Add<XPLevelLoader>().LevelsRankSprites = content.RankBadges();

    frame.AddBackground(UI::PanelDark);
    Object& canvas = frame.AddCanvas("LeaderboardCanvas",
                                     {"1_main_leaderboard_button", 600, 44, ScreenTitle::Style::TopBar});

    // The board: the top list above, the player's own row below it.
    Image& board = UI::AddPanel(canvas, "Board", {1, 0}, {-465, 406}, {910, 600}, Color::White(), "panel");
    board.raycastTarget = false;
    Object& list =
        UI::AddGroup(board.GetObject(), "TopList", {0, 0}, {455, 242}, {kRowWidth, kTopRows * kRowPitch});
    LBSceneFill& fill = scene.NewObject("LBSceneFill").Add<LBSceneFill>();
    for (int i = 0; i < kTopRows; ++i) {
        Color back = i % 2 == 0 ? UI::PanelLight : UI::PanelDeep;
        LBSlot& row = AddRow(list, "LBSlot" + std::to_string(i + 1),
                             {kRowWidth / 2, kRowPitch * i + kRowPitch / 2}, kRowHeight, back, 24);
        fill.LBSlots.push_back(&row.GetObject());
    }
    UI::AddPanel(board.GetObject(), "YourRowFrame", {0, 0}, {455, 532}, {kRowWidth + 8, 92}, UI::Gold)
        .raycastTarget = false;
    // The own row is two lines tall: the name, fitted like every name, over "(that's you)" at the
    // row's size.
    const float ownHeight = 84;
    LBSlot& own = AddRow(board.GetObject(), "YourProfileLBSlot", {455, 532}, ownHeight, UI::PanelDark, 24);
    RectTransform* nameRect = own.ProfileNameText->GetObject().Get<RectTransform>();
    const Vec2 lineBox{nameRect->sizeDelta.x, ownHeight / 2};
    const float nameCentre = nameRect->anchoredPosition.x;
    nameRect->SetRect({0, 0.5f}, {nameCentre, -lineBox.y / 2}, lineBox);
    own.ProfileNameText->alignment = Align::BottomLeft;
    own.NameAddonText = &UI::AddText(own.GetObject(), "NameAddonText", {0, 0.5f}, {nameCentre, lineBox.y / 2},
                                     lineBox, "", 24, Align::TopLeft, UI::Paper);
    own.NameAddonText->wrap = false;
    // The verified score on the upper line at the right, and under it how many battles still
    // wait to be sent, when some do: a line that may reach left as far as the end of "(that's
    // you)" leaves room for it.
    RectTransform* scoreRect = own.CSText->GetObject().Get<RectTransform>();
    const Vec2 scoreBox{scoreRect->sizeDelta.x, ownHeight / 2};
    const float scoreCentre = scoreRect->anchoredPosition.x;
    scoreRect->SetRect({1, 0.5f}, {scoreCentre, -scoreBox.y / 2}, scoreBox);
    own.CSText->alignment = Align::BottomRight;
    ProgressStatus& status = own.GetObject().Add<ProgressStatus>();
    const Vec2 waitingBox{kRowWidth - kWaitingLeft - 10, ownHeight / 2};
    status.WaitingText =
        &UI::AddText(own.GetObject(), "WaitingText", {1, 0.5f}, {-10 - waitingBox.x / 2, scoreBox.y / 2},
                     waitingBox, "", 20, Align::TopRight, UI::Paper);
    status.WaitingText->wrap = false;
    fill.YourProfileLBSlot = &own.GetObject();

    // Left of the board: a badge and the player's position among all players.
    fill.RankBadge = &UI::AddImage(canvas, "RankBadge", {0, 0}, {175, 270}, {220, 220}, "rank_01");
    fill.RankBadge->preserveAspect = true;
    // Over the top list, where its rows would be.
    Image& unreachable = UI::AddPanel(list, "UnreachableNotice", {0.5f, 0}, {0, 112}, {kRowWidth - 60, 64},
                                      Color::White(), "panel_dark");
    unreachable.raycastTarget = false;
    Text& unreachableText =
        UI::AddLabel(unreachable.GetObject(), "UnreachableText", {0.5f, 0.5f}, {0, 0}, {kRowWidth - 90, 44},
                     "8_leaderboard_unreachable_text", 24, Align::Center, UI::Paper);
    unreachableText.wrap = false;
    fill.UnreachableNotice = &unreachable.GetObject();
    status.UnreachableSign = &unreachable.GetObject();
    Image& window = UI::AddPanel(canvas, "LBBottomLeftWindow", {0, 1}, {175, -109}, {310, 190},
                                 Color::White(), "panel_dark");
    window.raycastTarget = false;
    Text& mainText = UI::AddText(window.GetObject(), "MainText", {0.5f, 0.5f}, {0, 0}, {280, 170}, "", 24,
                                 Align::Center, UI::Paper);
    mainText.lineSpacing = 1.2f;
    window.GetObject().Add<LBBottomLeftWindow>().MainText = &mainText;

    scene.NewObject("DataReceive").Add<DataReceive>();
    // Computed afresh here too, so that the own row shows the score as it is now.
    scene.NewObject("LBScoreSystem").Add<LBScoreSystem>();
}

}  // namespace dh
