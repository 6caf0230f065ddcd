/*
 * Decides which map levels are open from the stored card counts, and runs the level window and the
 * locked notice. EarlyStart sets the look of the levels once, while TryToOpenLevel asks the same
 * rule again at the moment of the call, so both go through IsLevelOpen. An open level is shown and
 * copied into the scene's data box. Closing the window and hiding the notice are timed sequences
 * of this component, and opening a window stops both kinds.
 */
#include "game/collection/LevelsProgressSystem.h"

#include <algorithm>

#include "game/collection/RadialLayout.h"
#include "game/collection/ThatLevelInfo.h"
#include "game/common/LevelToPreSceneDataBox.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh {

namespace {
ThatLevelInfo* InfoOf(const Object* level) {
    return level ? level->Get<ThatLevelInfo>() : nullptr;
}

// The cover is found by position, as the icon's first child; an icon without children has none,
// and callers must expect null.
Image* CoverOf(const Image* icon) {
    if (!icon || icon->GetObject().ChildCount() == 0)
        return nullptr;
    return icon->GetObject().Child(0)->Get<Image>();
}
}  // namespace

int LevelsProgressSystem::OpenedCharactersCount(const std::vector<std::string>& keyCodes) {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    int opened = 0;
    for (const std::string& keyCode : keyCodes) {
        if (ThatLevelInfo::IsOpened(saved::ReadCardCount(prefs, keyCode)))
            ++opened;
    }
    return opened;
}

bool LevelsProgressSystem::IsLevelOpen(bool isDefault,
                                       const std::vector<const std::vector<std::string>*>& previousLevels) {
    if (isDefault)
        return true;
    // One opened character in one earlier level is enough. Null entries are skipped, and with no
    // earlier levels a level that is not default stays locked.
    for (const std::vector<std::string>* before : previousLevels) {
        if (before && OpenedCharactersCount(*before) >= 1)
            return true;
    }
    return false;
}

void LevelsProgressSystem::EarlyStart() {
    for (Object* level : AllLevelsObjects) {
        ThatLevelInfo* info = InfoOf(level);
        if (!info)
            continue;
        if (info->IsDefaultLevel) {
            info->SetLevelObjectType(true);
            continue;
        }
        std::vector<const std::vector<std::string>*> before;
        for (Object* previous : info->PreviousLevels) {
            const ThatLevelInfo* earlier = InfoOf(previous);
            if (!earlier)
                continue;
            // Only the address of the earlier level's list is kept, so these pointers hold just as
            // long as that component lives and its list stays in place; they are not kept past
            // this method.
            before.push_back(&earlier->LevelEnemies);
            Log::Write(level->name + " prevOpenedCharsValue " +
                       std::to_string(OpenedCharactersCount(earlier->LevelEnemies)));
            Log::Write(level->name + " prevCharsKeyCode " + std::to_string(earlier->LevelEnemies.size()));
            // Stops at the first earlier level that opens this one, since further ones cannot
            // change the answer; they are then not logged either.
            if (IsLevelOpen(false, before))
                break;
        }
        // A level with no level before it keeps its authored look (and never opens).
        if (!before.empty())
            info->SetLevelObjectType(IsLevelOpen(false, before));
    }
}

void LevelsProgressSystem::TryToOpenLevel(Object* levelObj) {
    ThatLevelInfo* info = InfoOf(levelObj);
    if (!info)
        return;
    if (LevelWindowLevelNameText)
        LevelWindowLevelNameText->text = info->LevelName;
    for (std::size_t i = 0; i < LevelWindowEnemiesIcons.size(); ++i) {
        Image* windowIcon = LevelWindowEnemiesIcons[i];
        // Icons are matched by index, and a window icon past the end of the level's list gets
        // null, which hides it below.
        const Image* levelIcon = i < info->EnemiesIcons.size() ? info->EnemiesIcons[i] : nullptr;
        if (!windowIcon)
            continue;
        // A level with fewer characters than the window has icons hides the spare icons rather
        // than leaving another level's character on them.
        windowIcon->GetObject().SetActive(levelIcon != nullptr);
        if (!levelIcon)
            continue;
        windowIcon->sprite = levelIcon->sprite;
        // The cover's sprite and fill are copied from the map's icon, so the window shows the same
        // collecting progress. If either side has no cover, the window's is left as it was.
        Image* windowCover = CoverOf(windowIcon);
        const Image* levelCover = CoverOf(levelIcon);
        if (windowCover && levelCover) {
            windowCover->sprite = levelCover->sprite;
            windowCover->fillAmount = levelCover->fillAmount;
        }
    }
    ArrangeArc(info->EnemiesIcons.size());
    if (LevelWindowLevelImage)
        LevelWindowLevelImage->sprite = info->LevelImage;
    for (std::size_t i = 0; i < LevelBgImages.size(); ++i) {
        Image* preview = LevelBgImages[i];
        if (!preview)
            continue;
        // A level with fewer backgrounds than the window has previews hides the spare ones
        // rather than showing an empty frame.
        bool has = i < info->LevelBGs.size() && info->LevelBGs[i];
        preview->GetObject().SetActive(has);
        if (has)
            preview->sprite = info->LevelBGs[i];
    }

    // The rule is asked only after the window has been filled. For a locked level the contents are
    // replaced but the window is neither shown nor handed to the data box.
    std::vector<const std::vector<std::string>*> before;
    for (Object* previous : info->PreviousLevels) {
        if (const ThatLevelInfo* earlier = InfoOf(previous))
            before.push_back(&earlier->LevelEnemies);
    }
    if (IsLevelOpen(info->IsDefaultLevel, before))
        OpenLevelWindowAndFillDataBox(*info);
}

void LevelsProgressSystem::ArrangeArc(std::size_t characters) {
    // Both the arc and the waiting place are needed; without either, the icons keep their authored
    // places.
    if (!LevelWindowEnemiesArc || !LevelWindowSpareIcons)
        return;
    Object& arc = LevelWindowEnemiesArc->GetObject();
    // In icon order, so that the icons moved back onto the arc line up after those already on it.
    for (std::size_t i = 0; i < LevelWindowEnemiesIcons.size(); ++i) {
        if (!LevelWindowEnemiesIcons[i])
            continue;
        Object& icon = LevelWindowEnemiesIcons[i]->GetObject();
        Object* wanted = i < characters ? &arc : LevelWindowSpareIcons;
        // An icon already in the right place is not moved, which keeps the order of those that
        // stay.
        if (icon.Parent() != wanted)
            icon.SetParent(wanted);
    }
    int onArc = arc.ChildCount();
    // Three icons leave two gaps, so the span is 50 degrees and starts at 270 - 25 = 245. Four
    // would need 75, are held to 66 and start at 237. A single icon has span 0 and stands at 270.
    float span = onArc > 1 ? std::min(ArcStepAngle * float(onArc - 1), ArcMostSpan) : 0;
    LevelWindowEnemiesArc->MinAngle = 0;
    LevelWindowEnemiesArc->MaxAngle = span;
    LevelWindowEnemiesArc->StartAngle = ArcMiddleAngle - span / 2;
    LevelWindowEnemiesArc->SetLayout();
}

void LevelsProgressSystem::ShowLockedReason(const ThatLevelInfo& level) {
    if (!LockedNotice || !LockedNoticeText)
        return;
    ThatLanguage* language = ThatLanguage::InScene(*GetScene());
    auto words = [language](const std::string& key) {
        return language ? language->FindTranslateByKey(key) : std::string();
    };
    // Gathers the fighters of all the earlier levels into one comma-separated line; a fighter
    // listed in two of them is named twice.
    std::string names;
    for (const Object* previous : level.PreviousLevels) {
        const ThatLevelInfo* before = InfoOf(previous);
        if (!before)
            continue;
        for (const std::string& keyCode : before->LevelEnemies)
            names += (names.empty() ? "" : ", ") + words(keyCode + "_name");
    }
    LockedNoticeText->text = words("2_level_locked_text") + "\n" + names;
    LockedNotice->SetActive(true);
    // The number is raised before it is passed on, so each showing has its own. With taps at 0 s
    // and 2 s, the first sequence wakes at 3.5 s, finds 2 instead of its 1 and does nothing; the
    // second hides the notice at 5.5 s.
    StartSequence(HideLockedNoticeLater(++lockedNoticeShown_));
}

Sequence LevelsProgressSystem::HideLockedNoticeLater(int shownAs) {
    co_await WaitSeconds(LockedNoticeSeconds);
    // A later tap shows the notice afresh and hides it in its own time.
    if (shownAs == lockedNoticeShown_ && LockedNotice)
        LockedNotice->SetActive(false);
}

void LevelsProgressSystem::OpenLevelWindowAndFillDataBox(ThatLevelInfo& thatLevelInfo) {
    // A window opened again while it was still closing stays open.
    StopAllSequences();
    // The sequence that would have hidden the notice has just been stopped, so it has to be hidden
    // here or it would stay up.
    if (LockedNotice)
        LockedNotice->SetActive(false);
    if (LevelWindow) {
        LevelWindow->SetActive(true);
        // The last of a close and an open in one frame decides: a close still pending would
        // play after the open and leave the window shown with its panel gone and its invisible
        // dim catching every tap.
        if (Animator* animator = LevelWindow->Get<Animator>()) {
            animator->ResetTrigger("close");
            animator->SetTrigger("open");
        }
    }
    LevelToPreSceneDataBox* box = GetScene()->Find<LevelToPreSceneDataBox>(true);
    if (!box) {
        // The window is already showing by now; without a box only the handover is skipped.
        Log::Write("LevelsProgressSystem: no LevelToPreSceneDataBox to hand " +
                   thatLevelInfo.GetObject().name + " over");
        return;
    }
    // The fields are overwritten together, so the box describes one level and keeps none of these
    // values from a level opened earlier.
    box->EnemyCharacterKeyCode = thatLevelInfo.LevelEnemies;
    box->BGSprites = thatLevelInfo.LevelBGs;
    box->EnemyMultiCoefLevel = thatLevelInfo.LevelCharactersLevel;
    box->LevelIndex = thatLevelInfo.LevelIndex;
    box->WasLevelOpened = thatLevelInfo.WasLevelOpened;
}

void LevelsProgressSystem::CloseLevelWindow() {
    if (LevelWindow) {
        if (Animator* animator = LevelWindow->Get<Animator>()) {
            // The mirror of opening: an "open" still pending is cleared so that it cannot play
            // after this "close".
            animator->ResetTrigger("open");
            animator->SetTrigger("close");
        }
    }
    // The window stays active while its animation plays and is hidden afterwards, also when it has
    // no animator. Opening a level within that time stops this sequence, which would otherwise
    // hide the newly opened window.
    StartSequence(WaitToUnSetLevelWindow());
}

Sequence LevelsProgressSystem::WaitToUnSetLevelWindow() {
    co_await WaitSeconds(CloseSeconds);
    if (LevelWindow)
        LevelWindow->SetActive(false);
}

void LevelsProgressSystem::RemapReferences(const ReferenceMap& map) {
    map.Remap(AllLevelsObjects);
    map.Remap(LevelWindow);
    map.Remap(LevelWindowLevelNameText);
    map.Remap(LevelWindowEnemiesIcons);
    map.Remap(LevelWindowEnemiesArc);
    map.Remap(LevelWindowSpareIcons);
    map.Remap(LevelWindowLevelImage);
    map.Remap(LevelBgImages);
    map.Remap(LockedNotice);
    map.Remap(LockedNoticeText);
}

}  // namespace dh
