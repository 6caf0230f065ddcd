/*
 * Puts leaderboard scenes together by hand and turns what they show into plain text for
 * comparison. The constructor makes one template per character and registers the scene builders,
 * each of which adds the common objects before its own. The builders read the public authoring
 * fields when a scene is opened, so a change to those fields shows only in scenes opened
 * afterwards. A character's position in the template list is its avatar number throughout. Tests
 * open a scene, run frames until the scripted or real answer has arrived, then read the widgets by
 * their object paths.
 */
#include "game/support/LeaderboardTestWorld.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "game/battle/PlayerController.h"
#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharacterPrefabLoadForShow.h"
#include "game/common/CharactersData.h"
#include "game/common/LevelLoader.h"
#include "game/common/ThatLanguage.h"
#include "game/common/XPLevelLoader.h"
#include "game/leaderboard/DataReceive.h"
#include "game/leaderboard/LBBottomLeftWindow.h"
#include "game/leaderboard/LBMarkupEscape.h"
#include "game/leaderboard/LBSceneFill.h"
#include "game/leaderboard/LBScoreSystem.h"
#include "game/leaderboard/LBSlot.h"
#include "game/leaderboard/NickNameSystem.h"
#include "game/progression/ResetPlayerPrefs.h"
#include "game/progression/StartDataLoad.h"
#include "platform/assets/PictureLibrary.h"
#include "platform/core/Log.h"
#include "platform/net/UrlEncoding.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMarkup.h"
#include "scenes/common/LeaderboardSystems.h"

namespace dh::test {

namespace {
constexpr double kStep = 1.0 / 60.0;

Text& AddText(Object& parent, const std::string& name) {
    return parent.AddChild(name).Add<Text>();
}

// The child names are part of the contract: Row finds the widgets again by paths such as
// "LBSlot1/PositionText". NameAddonText stays unset here because only the own row gets one.
LBSlot& AddRow(Object& parent, const std::string& name) {
    Object& row = parent.AddChild(name);
    LBSlot& slot = row.Add<LBSlot>();
    slot.PositionText = &AddText(row, "PositionText");
    slot.ProfileImage = &row.AddChild("ProfileImage").Add<Image>();
    slot.CSText = &AddText(row, "CSText");
    slot.ProfileNameText = &AddText(row, "ProfileNameText");
    return slot;
}

std::string WithoutJoiners(std::string text) {
    const std::string joiner = LBMarkupEscape::Joiner;
    // The search resumes at the place of the cut, not after it, so two joiners in a row are both
    // removed.
    for (std::size_t at = text.find(joiner); at != std::string::npos; at = text.find(joiner, at))
        text.erase(at, joiner.size());
    return text;
}
}  // namespace

LeaderboardTestWorld::LeaderboardTestWorld(std::vector<LeaderboardCharacter> characters) {
    rt.SetPrefs(&prefs);
    rt.SetHttp(&http);
    rt.SetLeaderboardUrl(Base);
    for (const LeaderboardCharacter& character : characters) {
        Object& root = rt.Templates().NewTemplate(character.key);
        PlayerController& player = root.Add<PlayerController>();
        player.CharacterKeyCode = character.key;
        player.IsSecretChar = character.secret;
        root.Add<CharacterAvatarFiller>().CharacterIconSprite = rt.Pictures().Define(character.key + "_icon");
        // The order of insertion fixes the avatar numbers: with the default characters, 0 is
        // "a_player" and 3 is the secret "d_player".
        templates.push_back(&root);
    }
    // The sink writes into this object's log and is held by Log, not by the runtime, so its id is
    // kept for the destructor.
    sink_ = Log::AddSink([this](std::string_view line) { log.emplace_back(line); });
    rt.Scenes().Register("MainMenu", [this](Scene& s) { AuthorMenu(s); });
    rt.Scenes().Register("LeaderboardScene", [this](Scene& s) { AuthorBoard(s); });
    rt.Scenes().Register("ProfileScene", [this](Scene& s) { AuthorProfile(s); });
    // A place to go that has neither board rows nor menu, only the common objects and a score
    // system.
    rt.Scenes().Register("Elsewhere", [this](Scene& s) {
        AuthorCommon(s);
        s.NewObject("LBScoreSystem").Add<LBScoreSystem>();
    });
}

LeaderboardTestWorld::~LeaderboardTestWorld() {
    // The scenes close first, so lines logged while they shut down are still captured. The sink
    // must then go before the members do, because the log is destroyed ahead of the runtime and a
    // later line would be written into a dead vector.
    rt.Scenes().CloseAll();
    Log::RemoveSink(sink_);
}

std::vector<std::pair<std::string, std::string>> LeaderboardTestWorld::Translations() {
    return {{"8_cartoon_strength_text", "power"},
            {"8_your_position_image_name_addon_text", "<color=#ffd23f>(you)</color>"},
            {"8_addon_help_bottom_window_main_text_1", "You are"},
            {"8_addon_help_bottom_window_main_text_2", "on the board"},
            {"8_addon_help_bottom_window_main_text_3", "Players:"},
            {"9_name_inputfield_placeholder_text", "Your name"},
            {"9_name_refused_text", "The board refused this name"}};
}

// Each registered scene passes through here, so all of them see the same characters, texts and
// choice of loader.
void LeaderboardTestWorld::AuthorCommon(Scene& scene) {
    Object& data = scene.NewObject("GameData");
    data.Add<CharactersData>().AllPlayerCharactersPrefabs = templates;
    data.Add<XPLevelLoader>();
    ThatLanguage& language = scene.NewObject("ThatLanguage").Add<ThatLanguage>();
    // Keys and texts live in two parallel lists, so both must grow together for an index to mean
    // the same entry in each.
    for (const auto& [key, text] : Translations()) {
        language.langsKeys.push_back(key);
        language.langsTranslates.push_back(text);
    }
    // Zero still creates a loader, one with a transition time of 0; only a negative value leaves
    // it out.
    if (loaderTime >= 0)
        scene.NewObject("LevelLoader").Add<LevelLoader>(nullptr, loaderTime);
}

void LeaderboardTestWorld::AuthorBoard(Scene& scene) {
    AuthorCommon(scene);
    Object& canvas = scene.NewObject("Canvas");
    LBSceneFill& fill = scene.NewObject("LBSceneFill").Add<LBSceneFill>();
    // Object names count from 1 while row numbers count from 0: with 5 rows the names run from
    // LBSlot1 to LBSlot5, and Row(0) reads LBSlot1. The filler receives them in that order.
    for (int i = 0; i < rows; ++i)
        fill.LBSlots.push_back(&AddRow(canvas, "LBSlot" + std::to_string(i + 1)).GetObject());
    // The own row is built like the others but is kept out of the list of slots and handed over
    // separately, with the extra text beside its name.
    LBSlot& own = AddRow(canvas, "YourProfileLBSlot");
    own.NameAddonText = &AddText(own.GetObject(), "NameAddonText");
    fill.YourProfileLBSlot = &own.GetObject();
    Object& window = canvas.AddChild("LBBottomLeftWindow");
    window.Add<LBBottomLeftWindow>().MainText = &AddText(window, "MainText");
    scene.NewObject("DataReceive").Add<DataReceive>();
    scene.NewObject("LBScoreSystem").Add<LBScoreSystem>();
}

void LeaderboardTestWorld::AuthorMenu(Scene& scene) {
    // Created ahead of the scene's other objects, in keeping with the data step going first.
    if (menuDataStep) {
        Object& step = scene.NewObject("StartDataLoad");
        step.Add<StartDataLoad>();
        step.Add<ResetPlayerPrefs>();
    }
    AuthorCommon(scene);
    CharacterPrefabLoadForShow& show =
        scene.NewObject("CharacterPrefabLoadForShow").Add<CharacterPrefabLoadForShow>();
    show.MainCanvas = &scene.NewObject("MainCanvas");
    // The index is turned into the key code of that template, so the default 1 shows "b_player".
    // An index past the end throws. The canvas is assigned before this call.
    if (shownCharacter >= 0)
        show.LoadCharacterPrefab(
            templates.at(std::size_t(shownCharacter))->Get<PlayerController>()->CharacterKeyCode);
    AddLeaderboardSystems(scene.NewObject("Leaderboard"));
}

void LeaderboardTestWorld::AuthorProfile(Scene& scene) {
    AuthorCommon(scene);
    Object& canvas = scene.NewObject("Canvas");
    NickNameSystem& names = scene.NewObject("NickNameSystem").Add<NickNameSystem>();
    names.YourNameText = &AddText(canvas, "YourNameText");
    names.RefusedText = &AddText(canvas, "NameRefusedText");
    Object& field = canvas.AddChild("NameInputField");
    InputField& input = field.Add<InputField>();
    // The field's typed text and its placeholder are separate child widgets, reachable as
    // "Canvas/NameInputField/Text" and "Canvas/NameInputField/Placeholder".
    input.textComponent = &AddText(field, "Text");
    input.placeholder = &AddText(field, "Placeholder");
    names.NameInputField = &input;
}

Scene& LeaderboardTestWorld::Open(const std::string& sceneName) {
    // Throwing here names the scene that failed to open, instead of letting the test carry on with
    // whichever scene was active before.
    if (!rt.Scenes().OpenNow(sceneName))
        throw std::runtime_error("no scene " + sceneName);
    return Active();
}

Scene& LeaderboardTestWorld::Active() const {
    return *const_cast<Runtime&>(rt).Scenes().ActiveScene();
}

void LeaderboardTestWorld::Frames(int count) {
    for (int i = 0; i < count; ++i)
        rt.Frame(kStep);
}

// The limit is real time, on a clock that cannot jump, while each frame adds 1/60 s of game time.
// With a pause of about 1 ms per frame, game time can run some 16 times faster than real time. The
// condition is tested before the deadline, so one that already holds succeeds even with a limit of
// 0.
bool LeaderboardTestWorld::RunUntil(const std::function<bool()>& done, double maxRealSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        rt.Frame(kStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A number outside the list throws; a negative one does too, as the conversion makes it huge.
const Picture* LeaderboardTestWorld::Icon(int avatar) const {
    return templates.at(std::size_t(avatar))->Get<CharacterAvatarFiller>()->CharacterIconSprite;
}

// A missing object and an object without a text both end in the same exception, which gives the
// path.
Text& LeaderboardTestWorld::TextAt(const std::string& path) const {
    Object* o = Active().FindObject(path);
    Text* text = o ? o->Get<Text>() : nullptr;
    if (!text)
        throw std::runtime_error("no text at " + path);
    return *text;
}

// Null is a valid result: the image exists but has no sprite. Only a missing image throws.
const Picture* LeaderboardTestWorld::SpriteAt(const std::string& path) const {
    Object* o = Active().FindObject(path);
    Image* image = o ? o->Get<Image>() : nullptr;
    if (!image)
        throw std::runtime_error("no image at " + path);
    return image->sprite;
}

std::string LeaderboardTestWorld::Row(int row) const {
    std::string name = row < 0 ? "YourProfileLBSlot" : "LBSlot" + std::to_string(row + 1);
    // A switched-off position text is taken as the sign of an unused row, and the other widgets
    // are then not read.
    const Object* position = Active().FindObject(name + "/PositionText");
    if (position && !position->ActiveSelf())
        return "(empty)";
    std::string avatar = "?";
    const Picture* sprite = SpriteAt(name + "/ProfileImage");
    // Recognises the avatar by comparing sprite pointers with the templates' icons. No sprite, or
    // one that belongs to no template, leaves "?".
    for (std::size_t i = 0; i < templates.size(); ++i) {
        if (sprite && sprite == Icon(int(i)))
            avatar = std::to_string(i);
    }
    const Text& score = TextAt(name + "/CSText");
    // Unlike the score, the name keeps its markup and joiners, so a test can see exactly how it
    // was escaped.
    std::string shownName = TextAt(name + "/ProfileNameText").text;
    // The own row's line under the name, as a second line of it.
    const Object* addon = Active().FindObject(name + "/NameAddonText");
    // Only the own row has this widget. The name "Ann" with the addon "(you)" becomes "Ann", a
    // line break and "(you)"; an empty addon adds nothing.
    if (addon && !addon->Get<Text>()->text.empty())
        shownName += "\n" + addon->Get<Text>()->text;
    return TextAt(name + "/PositionText").text + " | " + avatar + " | " +
           WithoutJoiners(TextMarkup::Strip(score.text)) + " | " + shownName;
}

int LeaderboardTestWorld::LogCount(const std::string& line) const {
    int n = 0;
    // Counts whole lines that are equal, not lines that merely contain the text.
    for (const std::string& l : log)
        n += l == line ? 1 : 0;
    return n;
}

// Decodes twice because the value of the single outer field is itself an encoded form. For
// example, RankField=a%3D1%26b%3D2 first yields "a=1&b=2" and then the pairs a, 1 and b, 2. A
// failure at either level gives an empty list, and the number of inner fields is for the caller to
// check.
std::vector<std::pair<std::string, std::string>> LeaderboardRankFields(const std::string& formBody) {
    auto form = UrlEncoding::DecodeForm(formBody);
    if (!form || form->size() != 1 || (*form)[0].first != "RankField")
        return {};
    auto fields = UrlEncoding::DecodeForm((*form)[0].second);
    if (!fields)
        return {};
    return *fields;
}

}  // namespace dh::test
