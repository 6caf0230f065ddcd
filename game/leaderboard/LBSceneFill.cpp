#include "game/leaderboard/LBSceneFill.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "game/common/CharactersData.h"
#include "game/common/SavedData.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "game/leaderboard/LBBottomLeftWindow.h"
#include "game/leaderboard/LBServerText.h"
#include "game/leaderboard/LBSlot.h"
#include "game/leaderboard/ProgressStatus.h"
#include "game/leaderboard/SavedNickName.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMarkup.h"

namespace dh {

namespace {

// Every piece between separators, empty ones included: "a==b" gives "a", "", "b".
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    // There is one piece more than there are separators, so the result is never empty and its
    // first element can be read without a check.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// A line ended by CR LF still means the line without its CR.
std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// A decimal integer with white space around it allowed; nothing else.
bool ReadInteger(std::string_view text, int& value) {
    const char* space = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return false;
    std::size_t last = text.find_last_not_of(space);
    text = text.substr(first, last - first + 1);
    // std::from_chars takes a minus sign but no plus sign, so one plus is removed by hand.
    if (text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits followed by anything else stop the parse early, so "12a" is refused by the comparison
    // with the end.
    return error == std::errc() && end == text.data() + text.size();
}

LBSlot* SlotOf(Object* row) {
    return row ? row->Get<LBSlot>() : nullptr;
}

}  // namespace

int LBSceneFill::CharacterCount() const {
    CharactersData* characters = GetScene() ? GetScene()->Find<CharactersData>(true) : nullptr;
    // Without a catalogue the count is 0, which makes every avatar number fail the range checks in
    // the fill methods.
    return characters ? int(characters->AllPlayerCharactersPrefabs.size()) : 0;
}

void LBSceneFill::FillPlaceholder(Object* row) const {
    if (LBSlot* slot = SlotOf(row))
        slot->FillLBSlotInfo("-", Random::Range(0, CharacterCount()), "-", "-");
}

void LBSceneFill::EarlyStart() {
    if (UnreachableNotice)
        UnreachableNotice->SetActive(false);
    if (RankBadge) {
        if (const XPLevelLoader* xp = GetScene()->Find<XPLevelLoader>(true))
            RankBadge->sprite =
                xp->GetLevelRankSpriteByKeyCode(Runtime::Current().Prefs().ReadString(saved::kMyPlayer));
    }
    for (Object* row : LBSlots)
        FillPlaceholder(row);
    FillPlaceholder(YourProfileLBSlot);
    if (LBBottomLeftWindow* window = GetScene()->Find<LBBottomLeftWindow>(true))
        window->FillMainText("-", "-");
}

void LBSceneFill::FillLBSlots(const std::string& wwwData) {
    const int characters = CharacterCount();
    const bool unreachable = wwwData == "-";
    if (UnreachableNotice)
        UnreachableNotice->SetActive(unreachable);
    std::vector<std::string_view> lines = SplitAt(wwwData, '\n');
    std::size_t filled = 0;
    // Rows take the answer's players in order up to the first line that is not one.
    for (std::size_t i = 0; !unreachable && i < lines.size() && i < LBSlots.size(); ++i) {
        std::vector<std::string_view> fields = SplitAt(WithoutCarriageReturn(lines[i]), '=');
        int avatar = 0;
        if (fields.size() < 4 || !ReadInteger(fields[1], avatar) || avatar < 0 || avatar >= characters)
            break;
        // The server's texts are drawn cut to a sane length, whatever it sends.
        if (LBSlot* slot = SlotOf(LBSlots[i])) {
            slot->SetEmpty(false);
            slot->FillLBSlotInfo(LBServerText::Shortened(fields[0]), avatar,
                                 LBServerText::Shortened(fields[2]), LBServerText::Shortened(fields[3]));
        }
        filled = i + 1;
    }
    for (std::size_t i = filled; i < LBSlots.size(); ++i) {
        if (LBSlot* slot = SlotOf(LBSlots[i]))
            slot->SetEmpty(true);
    }
}

void LBSceneFill::FillYourProfileLBSlot(const std::string& wwwData) {
    LBSlot* own = SlotOf(YourProfileLBSlot);
    if (own)
        own->FillLBSlotInfo("-", 0, "-", "-");
    std::string_view body = wwwData;
    // The answer is one line; a line end after it is not part of the count.
    if (!body.empty() && body.back() == '\n')
        body.remove_suffix(1);
    std::vector<std::string_view> fields = SplitAt(WithoutCarriageReturn(body), '=');
    Log::Write(wwwData);
    // Only a position and a count that are both whole numbers are shown; anything else is no
    // answer, and the placeholders stay.
    std::optional<int> position = LBServerText::WholeNumber(fields[0]);
    std::optional<int> count = fields.size() >= 2 ? LBServerText::WholeNumber(fields[1]) : std::nullopt;
    if (!position || !count)
        position = count = std::nullopt;

    PreferenceStore& prefs = Runtime::Current().Prefs();
    int avatar = prefs.ReadInt(saved::kCurrentCharAvatarNumber);
    if (avatar < 0 || avatar >= CharacterCount()) {
        Log::Write("leaderboard: the saved avatar number " + std::to_string(avatar) +
                   " names no character; the own row keeps its placeholder");
        return;
    }
    ThatLanguage* language = ThatLanguage::InScene(*GetScene());
    // The name widget shows the nickname exactly as typed, so the addition goes in without markup.
    std::string addon =
        language ? TextMarkup::Strip(language->FindTranslateByKey("8_your_position_image_name_addon_text"))
                 : std::string();
    if (own) {
        own->FillLBSlotInfo(position ? std::to_string(*position) : "-", avatar,
                            ProgressStatus::VerifiedScoreShown(prefs),
                            LBServerText::Shortened(SavedNickName::Load()), addon);
    }
    if (position) {
        if (LBBottomLeftWindow* window = GetScene()->Find<LBBottomLeftWindow>(true))
            window->FillMainText(std::to_string(*position), std::to_string(*count));
    }
}

void LBSceneFill::RemapReferences(const ReferenceMap& map) {
    map.Remap(LBSlots);
    map.Remap(YourProfileLBSlot);
    map.Remap(UnreachableNotice);
    map.Remap(RankBadge);
}

}  // namespace dh
