#pragma once
// The map's unlock rule and its level window. When the map opens, every level is made open or
// locked once: a default level is open, any other level opens when at least one character of a
// level before it has been opened. Opening a level fills the window with the level's name,
// picture, characters and backgrounds, shows it and hands the level to the LevelToPreSceneDataBox
// that carries it to the pre-battle screen and the battle. A tap on a locked level shows for a
// few seconds which fighters open it.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace dh {

class Image;
class Object;
class RadialLayout;
class Text;
class ThatLevelInfo;

class LevelsProgressSystem : public Component {
public:
    // Every level button of the map, each carrying a ThatLevelInfo.
    std::vector<Object*> AllLevelsObjects;
    // Hidden until a level is opened; its animator knows the triggers "open" and "close".
    Object* LevelWindow = nullptr;
    Text* LevelWindowLevelNameText = nullptr;
    // Child 0 of each is its closed-card cover. As many as the level with the most characters
    // has; those a level has no character for are hidden.
    std::vector<Image*> LevelWindowEnemiesIcons;
    // When set, the icons stand on this arc, which spaces every child it holds: the icons a level
    // has no character for wait outside it, under LevelWindowSpareIcons, and the arc spans
    // ArcStepAngle degrees per gap, at most ArcMostSpan, centred on ArcMiddleAngle.
    RadialLayout* LevelWindowEnemiesArc = nullptr;
    Object* LevelWindowSpareIcons = nullptr;
    float ArcStepAngle = 25;
    float ArcMostSpan = 66;
    float ArcMiddleAngle = 270;
    Image* LevelWindowLevelImage = nullptr;
    std::vector<Image*> LevelBgImages;
    // The notice a locked level's tap shows; its text is filled from "2_level_locked_text" and
    // the names of the fighters of the levels before it.
    Object* LockedNotice = nullptr;
    Text* LockedNoticeText = nullptr;
    static constexpr float LockedNoticeSeconds = 3.5f;

    // How long the window's closing animation plays before the window is hidden.
    static constexpr float CloseSeconds = 0.585f;

    // Fills the window from the level and, when the level is open by the rule, shows it.
    void TryToOpenLevel(Object* levelObj);
    // Says which fighters open a locked level.
    void ShowLockedReason(const ThatLevelInfo& level);
    // The window's close control.
    void CloseLevelWindow();

    // The unlock decision, made once per map start.
    void EarlyStart() override;
    void RemapReferences(const ReferenceMap& map) override;

    // How many of these characters are opened, as the store holds them now.
    static int OpenedCharactersCount(const std::vector<std::string>& keyCodes);
    // The unlock rule, as the store holds the cards now: a default level is open; any other once
    // at least one character of a level before it (each entry: that level's player key codes)
    // is opened. The leaderboard checks a battle's level with the same rule.
    static bool IsLevelOpen(bool isDefault,
                            const std::vector<const std::vector<std::string>*>& previousLevels);

private:
    void OpenLevelWindowAndFillDataBox(ThatLevelInfo& thatLevelInfo);
    void ArrangeArc(std::size_t characters);
    Sequence WaitToUnSetLevelWindow();
    Sequence HideLockedNoticeLater(int shownAs);
    int lockedNoticeShown_ = 0;
};

}  // namespace dh
