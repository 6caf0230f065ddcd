/*
 * Turns the secrets file into a list of secret characters, each with the feat that opens it,
 * checked against the characters and, when given, the pictures. LoadFolder reads the file and
 * passes its text to LoadText, which gathers problems while it goes through the entries and sends
 * them to Warn at the end. An entry is kept only if it raised no problem and there is still room.
 * The characters must therefore be loaded first and outlive the loader, which holds them by
 * reference.
 */
#include "scenes/content/SecretsLoader.h"

#include <optional>

#include "platform/assets/EntryReader.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/assets/TextFiles.h"
#include "platform/core/Log.h"

namespace dh {

namespace {
using Need = EntryReader::Need;

struct FeatName {
    const char* name;
    SecretDefinition::Feat feat;
};
// The words accepted for "feat". The message in LoadText spells them out again, so a new word has
// to be added in both places.
constexpr FeatName kFeats[] = {{"wins", SecretDefinition::Feat::Wins},
                               {"level", SecretDefinition::Feat::Level},
                               {"battles", SecretDefinition::Feat::Battles}};
}  // namespace

// Logs before moving, because the text can't be relied on after the move.
void SecretsLoader::Warn(std::string line) {
    Log::Write(line);
    warnings_.push_back(std::move(line));
}

void SecretsLoader::LoadFolder(const std::filesystem::path& contentDir) {
    std::optional<std::string> text =
        ReadContentFile(contentDir / fileName_, [this](std::string line) { Warn(std::move(line)); });
    if (text)
        LoadText(*text, fileName_);
}

// Accepted entries add to those already held, so a second call counts duplicates and room against
// both texts.
void SecretsLoader::LoadText(std::string_view text, const std::string& fileName) {
    fileName_ = fileName;
    LocatedJson doc;
    if (!doc.Parse(text, fileName)) {
        Warn(doc.Error());
        return;
    }
    std::vector<std::string> problems;
    EntryReader root(doc, problems, EntryReader::Voice::FieldMustBe);
    std::optional<EntryReader> list = root.SoleList("secrets");
    for (std::size_t i = 0; list && i < list->Size(); ++i) {
        EntryReader entry = list->At(i);
        // Compared with the count after the fields are read, so one entry can report several
        // problems before it is dropped.
        std::size_t before = entry.ProblemCount();
        if (!entry.Members({"character", "feat", "needed", "badge", "text", "progress", "accent"}))
            continue;
        SecretDefinition secret;
        secret.line = entry.Line();
        if (entry.Text("character", secret.character, Need::Required)) {
            const CharacterDefinition* character = nullptr;
            for (const CharacterDefinition& c : characters_)
                character = c.PlayerKeyCode() == secret.character ? &c : character;
            if (!character)
                entry.At("character")
                    .Bad("\"" + secret.character + "\" is no player key code of characters.json");
            else if (!character->secret)
                entry.At("character").Bad("\"" + secret.character + "\" is no secret character");
            // Looks only at accepted entries: if the first entry for a character was dropped for a
            // bad badge, a sound second one is still taken.
            for (const SecretDefinition& earlier : secrets_) {
                if (earlier.character == secret.character)
                    entry.At("character").Bad("\"" + secret.character + "\" is listed twice");
            }
        }
        std::string feat;
        if (entry.Text("feat", feat, Need::Required)) {
            // Needed because secret.feat already starts as Wins, so its value alone can't show
            // that the word was unknown.
            bool known = false;
            for (const FeatName& f : kFeats) {
                if (feat == f.name) {
                    secret.feat = f.feat;
                    known = true;
                }
            }
            if (!known)
                entry.At("feat").Bad("a feat is \"wins\", \"level\" or \"battles\", not \"" + feat + "\"");
        }
        entry.Integer("needed", secret.needed, EntryReader::Range::Between(1, 1000000), Need::Required);
        // The picture is looked up only once the name has been read, so a missing badge name is
        // not also reported as a missing picture.
        if (entry.Text("badge", secret.badge, Need::Required) && pictures_ && !pictures_->Has(secret.badge))
            entry.At("badge").Bad("no picture \"" + secret.badge + "\"");
        entry.Text("text", secret.textKey, Need::Required);
        entry.Text("progress", secret.progressKey, Need::Required);
        entry.Colour("accent", secret.accent, EntryReader::ColourForm::HexOrList, Need::Required);
        if (entry.ProblemCount() != before)
            continue;
        // Tested last, so faulty entries take up no room: with one bad entry and four sound ones,
        // all four are kept.
        if (int(secrets_.size()) == MostSecrets) {
            entry.Bad("the secrets screen has room for " + std::to_string(MostSecrets) +
                      " secret characters");
            continue;
        }
        secrets_.push_back(std::move(secret));
    }
    // A secret character without a feat could never be opened.
    for (const CharacterDefinition& character : characters_) {
        if (!character.secret)
            continue;
        // Checked against the accepted entries, so a secret character whose entry was dropped
        // above is reported here as well.
        bool listed = false;
        for (const SecretDefinition& secret : secrets_)
            listed = listed || secret.character == character.PlayerKeyCode();
        if (!listed && list)
            list->Bad("secret character \"" + character.PlayerKeyCode() + "\" has no feat to open it");
    }
    for (std::string& problem : problems)
        Warn(std::move(problem));
}

}  // namespace dh
