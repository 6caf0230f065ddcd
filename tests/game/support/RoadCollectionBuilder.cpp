/*
 * Builds a collection screen by hand and gives tests typed access to its parts. Register only
 * stores the builder function; the objects are made by Author each time the scene is opened, from
 * the values cards and skillSlots hold then. The object names set during building are also the
 * lookup keys, so the "Card_" prefix has to stay the same in Author, Card and DisplayOrder.
 */
#include "game/support/RoadCollectionBuilder.h"

#include "game/battle/PlayerController.h"
#include "game/collection/CharacterCard.h"
#include "game/collection/CharactersCardLoader.h"
#include "game/collection/CharactersProgressBar.h"
#include "game/collection/LoadMyCharacter.h"
#include "game/common/CharactersData.h"
#include "game/common/SkillData.h"
#include "platform/core/Action.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace dh::test {

// The registered function keeps a pointer to this builder, so the builder has to stay alive and in
// place for as long as the scene may be opened.
void RoadCollectionBuilder::Register() {
    world.Register("CharactersScene", [this](Scene& scene) { Author(scene); });
}

void RoadCollectionBuilder::Author(Scene& scene) {
    world.AddCatalogue(scene);

    Object& panelObject = scene.NewObject("MyCharacterPanel");
    LoadMyCharacter& panel = panelObject.Add<LoadMyCharacter>();
    panel.CharIcon = &panelObject.AddChild("CharIcon").Add<Image>();
    // The panel has four skill icons whatever skillSlots says; that setting applies to the cards
    // alone.
    for (int i = 0; i < 4; ++i)
        panel.CharSkillsIcon.push_back(&panelObject.AddChild("Skill" + std::to_string(i + 1)).Add<Image>());
    panel.CharLevelText = &panelObject.AddChild("CharLevelText").Add<Text>();

    Object& progress = scene.NewObject("CharactersProgressBar");
    progress.Add<CharactersProgressBar>().ProgressText = &progress.AddChild("ProgressText").Add<Text>();

    Object& holder = scene.NewObject("Cards");
    CharactersCardLoader& loader = holder.Add<CharactersCardLoader>();
    // Stays null while the cards are built and is set at the end, together with the skill data.
    loader.CharsData = nullptr;
    // Zero is a valid request and gives an empty holder; only a negative value falls back to the
    // number of templates.
    int count = cards >= 0 ? cards : int(world.playerTemplates.size());
    for (int i = 0; i < count; ++i) {
        // Cards beyond the templates get made-up keys. With 3 templates and cards = 5, the last
        // two are "spare3" and "spare4"; with cards = 2 only the first two templates get a card.
        std::string key =
            i < int(world.playerTemplates.size())
                ? world.playerTemplates[std::size_t(i)]->Get<PlayerController>()->CharacterKeyCode
                : "spare" + std::to_string(i);
        Object& cardObject = holder.AddChild("Card_" + key);
        CharacterCard& card = cardObject.Add<CharacterCard>();
        // The closed and opened faces are sibling objects, and neither is hidden here, so which
        // one shows is left to the game code.
        card.ClosedCard = &cardObject.AddChild("ClosedCard");
        card.ClosedCardCharIcon = &card.ClosedCard->AddChild("ClosedCardCharIcon").Add<Image>();
        card.ClosedCardProgressImage = &card.ClosedCard->AddChild("ClosedCardProgressImage").Add<Image>();
        card.OpenedCard = &cardObject.AddChild("OpenedCard");
        Object& opened = *card.OpenedCard;
        card.OpenedCardCharIcon = &opened.AddChild("OpenedCardCharIcon").Add<Image>();
        // The slot count is independent of how many skills a character has, which lets a test
        // author too few or too many.
        for (int s = 0; s < skillSlots; ++s)
            card.OpenedCardSkillsIcon.push_back(
                &opened.AddChild("Skill" + std::to_string(s + 1)).Add<Image>());
        card.OpenedCardHP = &opened.AddChild("OpenedCardHP").Add<Text>();
        card.OpenedCardMana = &opened.AddChild("OpenedCardMana").Add<Text>();
        card.OpenedCardDamage = &opened.AddChild("OpenedCardDamage").Add<Text>();
        card.CardXPBarImage = &opened.AddChild("CardXPBarImage").Add<Image>();
        card.CardLevelText = &opened.AddChild("CardLevelText").Add<Text>();
        card.CardXPText = &opened.AddChild("CardXPText").Add<Text>();
        card.CardLevelRankImage = &opened.AddChild("CardLevelRankImage").Add<Image>();
        // The button sits on the same object as the card it calls, so the bound pointer and the
        // listener belong to one object.
        cardObject.Add<Button>().AddListener(Action::Bind(&card, &CharacterCard::CardClicked));
    }
    // The authored catalogue of the loader is the scene's own.
    loader.CharsData = scene.Find<CharactersData>(true);
    loader.SkillsData = scene.Find<SkillData>(true);
}

CharactersCardLoader& RoadCollectionBuilder::Loader() const {
    return *world.Active().Find<CharactersCardLoader>();
}

// Takes the key without the prefix; an extra card is reached as "spare3", for example.
CharacterCard& RoadCollectionBuilder::Card(const std::string& playerKey) const {
    return *world.Find("Card_" + playerKey).Get<CharacterCard>();
}

LoadMyCharacter& RoadCollectionBuilder::Panel() const {
    return *world.Active().Find<LoadMyCharacter>();
}

// Reads the children at the time of the call, so a reordering done by the loader shows in the
// result.
std::vector<std::string> RoadCollectionBuilder::DisplayOrder() const {
    std::vector<std::string> order;
    Object& holder = Loader().GetObject();
    for (int i = 0; i < holder.ChildCount(); ++i)
        order.push_back(holder.Child(i)->name.substr(5));
    return order;
}

}  // namespace dh::test
