#include "game/leaderboard/DataSend.h"

#include "game/common/SavedData.h"
#include "game/leaderboard/IDSystem.h"

#include "game/common/CharacterAvatarFiller.h"
#include "game/common/CharacterPrefabLoadForShow.h"
#include "game/common/CharactersData.h"
#include "game/common/Languages.h"
#include "game/leaderboard/LBServerAddress.h"
#include "game/leaderboard/ProgressSend.h"
#include "game/leaderboard/SavedNickName.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlEncoding.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void DataSend::WWWSendData() {
    StartSequence(WWWSendOneTime());
}

void DataSend::WWWSendRank() {
    StartSequence(WWWSendDataRank());
}

std::string DataSend::RankFieldValue(const std::string& id, const std::string& nickName, int score,
                                     int profileImageNumber, const std::string& secret) {
    std::string value =
        "id=" + UrlEncoding::EncodeComponent(id) + "&username=" + UrlEncoding::EncodeComponent(nickName) +
        "&score=" + UrlEncoding::EncodeComponent(std::to_string(score)) +
        "&profileImageNumber=" + UrlEncoding::EncodeComponent(std::to_string(profileImageNumber));
    if (!secret.empty())
        value += "&secret=" + UrlEncoding::EncodeComponent(secret);
    return value;
}

int DataSend::ShownAvatarNumber() const {
    Scene* scene = GetScene();
    CharacterPrefabLoadForShow* show = scene ? scene->Find<CharacterPrefabLoadForShow>(true) : nullptr;
    Object* shown = show ? show->OnScreenCharObject : nullptr;
    if (CharacterAvatarFiller* filler = shown ? shown->Get<CharacterAvatarFiller>() : nullptr)
        return filler->GetProfileImageNumber();
    // Without a character on screen the number saved when one was last shown is the best there is.
    Log::Write("DataSend: no character shown; sending the saved avatar number");
    int stored = Runtime::Current().Prefs().ReadInt(saved::kCurrentCharAvatarNumber);
    // A number that names no character would have the whole upload refused.
    const CharactersData* characters = scene ? scene->Find<CharactersData>(true) : nullptr;
    int count = characters ? int(characters->AllPlayerCharactersPrefabs.size()) : 0;
    return stored >= 0 && (stored < count || !characters) ? stored : 0;
}

void DataSend::StartBattleEndPing() {
    StartSequence(WWWSendOneTime());
    // The battle just fought is in the queue now, with its outcome saved: the fight is over and
    // the board may have it.
    if (ProgressSend* progress = GetScene()->Find<ProgressSend>(true))
        progress->SendQueued();
}

Sequence DataSend::WWWSendOneTime() {
    // Only the game in the pinging language pings; any other language contacts no server at all.
    if (!Languages::PingsTheServer(Runtime::Current().Prefs().ReadString(saved::kLanguage)))
        co_return;
    std::shared_ptr<HttpRequest> request =
        Runtime::Current().Http().Get(LBServerAddress::UrlFor("/inapp/u.php"));
    co_await request;
    Log::Write(request->Succeeded() ? "Form upload completed!" : "www data send error");
}

Sequence DataSend::WWWSendDataRank() {
    PreferenceStore& prefs = Runtime::Current().Prefs();
    // A profile this run cannot save would reach the board as a new player on every start (its
    // id is made anew each time); only a saved profile is ranked.
    if (prefs.Keeps() != PreferenceStore::Keeping::Saved) {
        Log::Write("leaderboard: progress is not saved this run; the rank is not uploaded");
        co_return;
    }
    const std::string id = prefs.ReadString(saved::kId);
    // Without a secret the id would stay open to anyone's uploads; better no upload than that.
    const std::string secret = IDSystem::Secret(prefs);
    if (secret.empty()) {
        Log::Write(
            "leaderboard: the system gave no random bytes for the id's secret; the rank is not uploaded");
        co_return;
    }
    const std::string nickName = SavedNickName::Load();
    const int score = saved::ReadCount(prefs, saved::kLbScore);
    const int avatar = ShownAvatarNumber();
    const std::string shown = RankFieldValue(id, nickName, score, avatar);
    // Logged as sent, but with the id cut down and without the secret: either is all it takes
    // to overwrite the record.
    std::size_t afterId = shown.find('&');
    Log::Write("id=" + IDSystem::ForLog(id) + (afterId == std::string::npos ? "" : shown.substr(afterId)));
    std::string rankField = RankFieldValue(id, nickName, score, avatar, secret);
    std::shared_ptr<HttpRequest> request = Runtime::Current().Http().PostForm(
        LBServerAddress::UrlFor("/inapp/updatedb.php"), {{"RankField", rankField}});
    co_await request;
    Log::Write(request->Succeeded() ? "Rank form upload completed!" : "www error rank");
    // 400: the server took the upload for malformed, and will refuse it again on every start
    // until the player changes something; the profile says so, where the name can be changed.
    if (request->Response().outcome == HttpResponse::Outcome::HttpError &&
        request->Response().status == 400) {
        Log::Write("leaderboard: the server refused the rank upload (400); the profile says so");
        SavedNickName::NoteRefused(nickName);
    }
    // 403: the id is bound to another secret than this save's (the save was copied from before
    // its first upload, or another game took the id). The board keeps that owner's record; this
    // game's uploads change nothing there, and it does not try again until the next upload.
    if (request->Response().outcome == HttpResponse::Outcome::HttpError &&
        request->Response().status == 403) {
        Log::Write("leaderboard: the server refused the rank upload (403): the id " + IDSystem::ForLog(id) +
                   " belongs to another save's secret; the board keeps its record");
    }
}

}  // namespace dh
