/*
 * Starts two independent requests, one for the top list and one for the player's rank. Each
 * sequence waits for its own answer, finds the screen component and passes it the raw response
 * text, or a dash on failure. The answers may arrive in either order, since each fills a different
 * part of the board.
 */
#include "game/leaderboard/DataReceive.h"

#include "game/common/SavedData.h"
#include "game/leaderboard/LBSceneFill.h"
#include "game/leaderboard/LBServerAddress.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlEncoding.h"
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void DataReceive::Start() {
    StartSequence(GetWWWLeadorboard());
    StartSequence(GetWWWYourProfileLB());
}

Sequence DataReceive::GetWWWLeadorboard() {
    std::shared_ptr<HttpRequest> request =
        Runtime::Current().Http().Get(LBServerAddress::UrlFor("/inapp/toplist.php"));
    // The sequence is suspended here and resumes when the request has ended, whether it succeeded
    // or failed, so the result must be checked before the body is used.
    co_await request;
    // Looked up after the wait, so no pointer to the screen is held while the request is out;
    // without a screen the result is only logged.
    LBSceneFill* screen = GetScene()->Find<LBSceneFill>(true);
    if (!request->Succeeded()) {
        Log::Write("www error leadorboard");
        if (screen)
            screen->FillLBSlots("-");
        co_return;
    }
    Log::Write(request->Response().body);
    if (screen)
        screen->FillLBSlots(request->Response().body);
}

Sequence DataReceive::GetWWWYourProfileLB() {
    // The id is ours, but it comes from the store: escaped like any query value so that a
    // damaged one cannot change the query.
    std::string id = Runtime::Current().Prefs().ReadString(saved::kId);
    // Only the id is escaped, not the whole address: an id of "a&b" is sent as "a%26b" and stays a
    // single value.
    std::shared_ptr<HttpRequest> request = Runtime::Current().Http().Get(
        LBServerAddress::UrlFor("/inapp/getrank.php?id=") + UrlEncoding::EncodeComponent(id));
    co_await request;
    LBSceneFill* screen = GetScene()->Find<LBSceneFill>(true);
    if (!request->Succeeded()) {
        Log::Write("www error leadorboard");
        if (screen)
            screen->FillYourProfileLBSlot("-");
        co_return;
    }
    Log::Write("GetWWWYourProfileLB" + request->Response().body);
    if (screen)
        screen->FillYourProfileLBSlot(request->Response().body);
}

}  // namespace dh
