/*
 * Keeps the leaderboard in Redis, where several servers can share it. A call that touches more
 * than one key, or must check before it writes, goes through RunScript() as a Lua script, which
 * Redis runs with no other command in between; single commands go straight to Command(). Command()
 * borrows a connection from the pool, or has Connect() make one, and puts it back after a reply.
 * Threads here share only that pool, guarded by poolMutex_, and the cache of owner verifiers.
 * Failures come back as null, false, nullopt or ProgressWrite::Failed, kept apart from a missing
 * entry where callers need the difference.
 */
#include "RedisStore.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include <charconv>
#include <cstring>

#include "ServerLog.h"
#include "UploadDecoder.h"

namespace dh {

namespace {

// The ranking is a sorted set and the records are a hash from id to "sequence score avatar name".
// A member of the set is 9007199254740991 minus the sequence, padded to 16 digits, then a colon
// and the id. Redis orders equal scores by member, so reading from the top puts the earlier upload
// first: sequence 1 gives ...990 and sequence 2 gives ...989.
const std::string RankingKey = "duelhall:lb:ranking";
const std::string PlayersKey = "duelhall:lb:players";
const std::string SequenceKey = "duelhall:lb:sequence";
const std::string PingsKey = "duelhall:lb:pings";
const std::string OwnersKey = "duelhall:lb:owners";

// Progress is a hash by id, written only together with the check in ProgressSource; the score mode
// is a single string for the whole board.
const std::string ProgressKey = "duelhall:lb:progress";
const std::string ScoresKey = "duelhall:lb:scores";

// Sequence numbers stay below 2^53 so that Lua's numbers hold them exactly. `place` is shared by
// the scripts that rank a score: KEYS[1] the ranking, KEYS[2] the records, KEYS[3] the sequence.
constexpr const char* PlaceLua = R"lua(
local function place(id, score, avatar, name)
  local function member(seq)
    return string.format('%016d', 9007199254740991 - tonumber(seq)) .. ':' .. id
  end
  local old = redis.call('HGET', KEYS[2], id)
  local seq
  if old then
    local oldSeq, oldScore = string.match(old, '^(%d+) (%d+) ')
    if oldScore == score then
      seq = oldSeq
    else
      redis.call('ZREM', KEYS[1], member(oldSeq))
    end
  end
  if not seq then
    seq = string.format('%d', redis.call('INCR', KEYS[3]))
    redis.call('ZADD', KEYS[1], score, member(seq))
  end
  redis.call('HSET', KEYS[2], id, seq .. ' ' .. score .. ' ' .. avatar .. ' ' .. name)
end
local function stored(id)
  local old = redis.call('HGET', KEYS[2], id)
  if not old then
    return nil
  end
  local score, avatar, name = string.match(old, '^%d+ (%d+) (%d+) (.*)$')
  return score, avatar, name
end
)lua";

// place() compares the old and new score as text, so callers must send plain decimal digits:
// "0500" would count as a change from "500" and cost the player the earlier sequence number. Its
// patterns match digits only, so a score must not be negative. The old member has to be removed on
// a change because the new one carries another sequence, and the id would otherwise be listed
// twice.
const std::string UpsertSource = std::string(PlaceLua) + R"lua(
place(ARGV[1], ARGV[2], ARGV[3], ARGV[4])
return 1
)lua";

// A rank update on a verified board: name and avatar change, the ranked score stays.
const std::string ProfileSource = std::string(PlaceLua) + R"lua(
local score = stored(ARGV[1]) or ARGV[2]
place(ARGV[1], score, ARGV[3], ARGV[4])
return 1
)lua";

// KEYS[4] the progress hash. ARGV: id, the progress the replay started from, the new progress,
// the score to rank ('' to rank nothing). 0 when another upload changed the progress meanwhile.
const std::string ProgressSource = std::string(PlaceLua) + R"lua(
local id = ARGV[1]
local now = redis.call('HGET', KEYS[4], id) or ''
if now ~= ARGV[2] then
  return 0
end
if ARGV[3] ~= ARGV[2] then
  redis.call('HSET', KEYS[4], id, ARGV[3])
end
if ARGV[4] ~= '' then
  local _, avatar, name = stored(id)
  place(id, ARGV[4], avatar or '0', name or '')
end
return 1
)lua";

// KEYS[1] the mode, KEYS[2] the records. ARGV[1]: the mode wanted, or ''. A board that holds
// players but no mode was made before boards recorded one, and ranked reported scores. Returns
// the mode and the one recorded before ('' for none).
const std::string ScoresSource = R"lua(
local recorded = redis.call('GET', KEYS[1]) or ''
local mode = ARGV[1]
if mode == '' then
  mode = recorded
end
if mode == '' then
  if redis.call('EXISTS', KEYS[2]) == 1 then
    mode = 'reported'
  else
    mode = 'verified'
  end
end
if mode ~= recorded then
  redis.call('SET', KEYS[1], mode)
end
return {mode, recorded}
)lua";

// The "(" makes the lower bound exclusive, so tied players share a position: with scores 50, 40,
// 40 and 30, a player at 40 has one score above and gets 2. The score is read from the record
// since the set's member cannot be named without the sequence. An unknown id gives -1 with the
// count still filled in.
const std::string RankSource = R"lua(
local count = redis.call('ZCARD', KEYS[1])
local record = redis.call('HGET', KEYS[2], ARGV[1])
if not record then
  return {-1, count}
end
local score = string.match(record, '^%d+ (%d+) ')
return {redis.call('ZCOUNT', KEYS[1], '(' .. score, '+inf') + 1, count}
)lua";

// Cutting at character 18 skips the 16 digits and the colon. The end of ZREVRANGE is inclusive,
// hence the minus 1; a count of 0 would turn into -1, which means the whole set, so Top() must
// answer 0 itself. An id without a record comes back with nothing after it, and ParseTopItem()
// rejects it.
const std::string TopSource = R"lua(
local members = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1)
local out = {}
for i, member in ipairs(members) do
  local id = string.sub(member, 18)
  out[i] = id .. ' ' .. (redis.call('HGET', KEYS[2], id) or '')
end
return out
)lua";

// Redis files a script under the SHA-1 of its text, so the digest has to be taken over exactly the
// bytes that EVAL sends.
std::string Sha1Hex(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out += hex[byte >> 4];
        out += hex[byte & 0xf];
    }
    return out;
}

// The whole text must be digits: a sign, a space, trailing text or a number past 64 bits gives
// false. The value is meant for use only after true, since "12x" fails but still leaves 12 in it.
bool ParseUnsigned(std::string_view text, uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "id sequence score avatar name" as the top script returns it; the name is the rest and may hold
// spaces or anything else an upload allowed.
std::optional<PlayerRecord> ParseTopItem(std::string_view item) {
    PlayerRecord record;
    std::string_view fields[4];
    // Each round cuts one field and the space after it, so "ID 12 500 3 Ann Lee" ends with "Ann
    // Lee" in item. An empty name passes, as long as the space before it is there.
    for (auto& field : fields) {
        size_t space = item.find(' ');
        if (space == std::string_view::npos) {
            return std::nullopt;
        }
        field = item.substr(0, space);
        item.remove_prefix(space + 1);
    }
    uint64_t sequence = 0;
    uint64_t score = 0;
    uint64_t avatar = 0;
    // The bounds are checked on the 64-bit values, before the casts below narrow them. The
    // sequence is only checked for form; the order of the list already expresses it.
    if (!UploadDecoder::IsValidId(fields[0]) || !ParseUnsigned(fields[1], sequence) ||
        !ParseUnsigned(fields[2], score) || score > UploadDecoder::MaxScore ||
        !ParseUnsigned(fields[3], avatar) || avatar > UploadDecoder::MaxProfileImageNumber) {
        return std::nullopt;
    }
    record.id = std::string(fields[0]);
    record.score = static_cast<int32_t>(score);
    record.profileImageNumber = static_cast<int>(avatar);
    record.username = std::string(item);
    return record;
}

}  // namespace

// Frees nested elements too, so a view into a reply or one of its elements must not outlive the
// Reply.
void RedisStore::ReplyDeleter::operator()(redisReply* reply) const {
    freeReplyObject(reply);
}

std::optional<RedisStore::Address> RedisStore::ParseUrl(const std::string& url, std::string& error) {
    const std::string scheme = "redis://";
    if (url.rfind(scheme, 0) != 0) {
        error = "a store URL must start with redis://";
        return std::nullopt;
    }
    std::string_view rest(url);
    rest.remove_prefix(scheme.size());
    // Checked before the host is cut out, because the host is shown by Describe() and in
    // connection errors.
    if (rest.find('@') != std::string_view::npos) {
        error = "put the Redis password in DUELHALL_LB_REDIS_PASSWORD, not in the store URL";
        return std::nullopt;
    }
    Address address;
    std::string_view hostPort = rest;
    if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
        hostPort = rest.substr(0, slash);
        std::string_view db = rest.substr(slash + 1);
        uint64_t number = 0;
        // A bare slash at the end passes and means database 0. The limit also keeps the cast to
        // int in range.
        if (!db.empty() && (!ParseUnsigned(db, number) || number > 1000)) {
            error = "the database number in the store URL is not a number";
            return std::nullopt;
        }
        address.database = static_cast<int>(number);
    }
    std::string_view portText;
    if (!hostPort.empty() && hostPort.front() == '[') {
        size_t close = hostPort.find(']');
        if (close == std::string_view::npos) {
            error = "unclosed [ in the store URL";
            return std::nullopt;
        }
        // The brackets are left out: in "[::1]" the closing one is at 4, so three characters from
        // 1 on are taken.
        address.host = std::string(hostPort.substr(1, close - 1));
        std::string_view after = hostPort.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "unexpected text after ] in the store URL";
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        // The last colon splits host from port, so an IPv6 address has to be written in brackets.
        // Without a colon, substr() up to npos takes the whole text as host.
        size_t colon = hostPort.rfind(':');
        address.host = std::string(hostPort.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = hostPort.substr(colon + 1);
        }
    }
    if (address.host.empty()) {
        error = "the store URL names no host";
        return std::nullopt;
    }
    // With no port, or nothing after the colon, the address keeps the default port it was made
    // with.
    if (!portText.empty()) {
        uint64_t port = 0;
        if (!ParseUnsigned(portText, port) || port == 0 || port > 65535) {
            error = "the port in the store URL is not 1 to 65535";
            return std::nullopt;
        }
        address.port = static_cast<int>(port);
    }
    return address;
}

// The digests are computed once here, so that a script run normally sends 40 characters and not
// the whole source.
RedisStore::RedisStore(Address address, std::string password)
    : address_(std::move(address)),
      password_(std::move(password)),
      upsert_{UpsertSource, Sha1Hex(UpsertSource)},
      profile_{ProfileSource, Sha1Hex(ProfileSource)},
      progress_{ProgressSource, Sha1Hex(ProgressSource)},
      scores_{ScoresSource, Sha1Hex(ScoresSource)},
      rank_{RankSource, Sha1Hex(RankSource)},
      top_{TopSource, Sha1Hex(TopSource)} {}

// Connects at once, so a wrong address, password or database is reported here and not by the first
// request. That connection then starts the pool.
std::unique_ptr<RedisStore> RedisStore::Open(const Address& address, const std::string& password,
                                             std::string& error) {
    std::unique_ptr<RedisStore> store(new RedisStore(address, password));
    redisContext* first = store->Connect(error);
    if (first == nullptr) {
        return nullptr;
    }
    // No lock is needed yet: no other thread can know the store before it is returned.
    store->idle_.push_back(first);
    return store;
}

// Only pooled connections are freed. One that a running Command() has borrowed is not in idle_, so
// all calls must have ended before the store goes away.
RedisStore::~RedisStore() {
    for (redisContext* context : idle_) {
        redisFree(context);
    }
}

std::string RedisStore::Describe() const {
    return "redis " + address_.host + ":" + std::to_string(address_.port) + "/" +
           std::to_string(address_.database);
}

// Returns a connection ready for commands, logged in and on the right database, which the caller
// owns. On failure the context is freed, error is set and null is returned.
redisContext* RedisStore::Connect(std::string& error) {
    timeval timeout{2, 0};
    redisContext* context = redisConnectWithTimeout(address_.host.c_str(), address_.port, timeout);
    if (context == nullptr || context->err != 0) {
        error = "cannot connect to Redis at " + address_.host + ":" + std::to_string(address_.port) + ": " +
                (context ? context->errstr : "out of memory");
        if (context != nullptr) {
            redisFree(context);
        }
        return nullptr;
    }
    // The timeout given above covers connecting only; this one covers reads and writes, so a Redis
    // that stops answering fails the command and does not hold its thread forever.
    redisSetTimeout(context, timeout);
    // A null reply means the connection failed, and the reason is in the context; an error reply
    // carries its own text. The context must therefore be freed only after the check.
    auto check = [&](Reply reply, const char* what) {
        if (!reply || reply->type == REDIS_REPLY_ERROR) {
            error = std::string("Redis refused ") + what + ": " +
                    (reply ? std::string(reply->str, reply->len) : std::string(context->errstr));
            return false;
        }
        return true;
    };
    // AUTH has to come first, since a Redis that asks for a password refuses SELECT before it.
    // Passing lengths sends the password byte for byte, whatever characters it holds.
    if (!password_.empty()) {
        const char* argv[] = {"AUTH", password_.c_str()};
        size_t lengths[] = {4, password_.size()};
        if (!check(Reply(static_cast<redisReply*>(redisCommandArgv(context, 2, argv, lengths))), "AUTH")) {
            redisFree(context);
            return nullptr;
        }
    }
    // The chosen database belongs to the connection, and a new one starts on 0, so each connection
    // has to select it again.
    if (address_.database != 0) {
        std::string db = std::to_string(address_.database);
        const char* argv[] = {"SELECT", db.c_str()};
        size_t lengths[] = {6, db.size()};
        if (!check(Reply(static_cast<redisReply*>(redisCommandArgv(context, 2, argv, lengths))), "SELECT")) {
            redisFree(context);
            return nullptr;
        }
    }
    return context;
}

// Sends one command and returns its reply, or null when Redis could not be reached. An error reply
// from Redis is returned like any other, so callers have to check the type. A connection serves
// one thread at a time, and the lock is held only to take it or put it back, never while waiting
// for the network. The pool thus grows to the largest number of commands that ran at once.
RedisStore::Reply RedisStore::Command(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& arg : args) {
        // These point into args, which must stay unchanged until the command is sent. The lengths
        // let an argument hold spaces or zero bytes.
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    // A pooled connection that Redis has closed in the meantime fails only when it is used, so a
    // lost one gets a second try. Failing to connect at all ends the call at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        redisContext* context = nullptr;
        {
            std::lock_guard lock(poolMutex_);
            if (!idle_.empty()) {
                context = idle_.back();
                idle_.pop_back();
            }
        }
        if (context == nullptr) {
            std::string error;
            context = Connect(error);
            if (context == nullptr) {
                ServerLog::Error("store: " + error);
                return nullptr;
            }
        }
        Reply reply(static_cast<redisReply*>(
            redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
        if (!reply) {
            // The connection is broken (Redis restarted, timeout); it is dropped, not pooled.
            ServerLog::Warn(std::string("store: Redis connection lost: ") + context->errstr);
            redisFree(context);
            continue;
        }
        {
            std::lock_guard lock(poolMutex_);
            idle_.push_back(context);
        }
        return reply;
    }
    return nullptr;
}

// Runs a script by its digest and returns null both when Redis is unreachable and when the script
// fails, with either case logged. Callers are left to check only for null and for the reply's
// shape. The number of keys tells Redis where KEYS ends and ARGV begins.
RedisStore::Reply RedisStore::RunScript(const Script& script, const std::vector<std::string>& keys,
                                        const std::vector<std::string>& args) {
    std::vector<std::string> command{"EVALSHA", script.sha, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    Reply reply = Command(command);
    // A NOSCRIPT reply means that nothing ran, so sending the command again repeats no work. EVAL
    // also caches the script, and later calls find it by digest.
    if (reply && reply->type == REDIS_REPLY_ERROR &&
        std::string_view(reply->str, reply->len).starts_with("NOSCRIPT")) {
        // First use on this Redis, or it was restarted: send the script itself once.
        command[0] = "EVAL";
        command[1] = script.source;
        reply = Command(command);
    }
    if (reply && reply->type == REDIS_REPLY_ERROR) {
        ServerLog::Error("store: Redis script failed: " + std::string(reply->str, reply->len));
        return nullptr;
    }
    return reply;
}

// The new score replaces the old one even when it is lower. Sending the same score again keeps the
// player's place among ties and rewrites only avatar and name.
bool RedisStore::Submit(const PlayerRecord& record) {
    Reply reply = RunScript(upsert_, {RankingKey, PlayersKey, SequenceKey},
                            {record.id, std::to_string(record.score),
                             std::to_string(record.profileImageNumber), record.username});
    return reply != nullptr;
}

// The score sent along counts only for an id that has no record yet; otherwise the script keeps
// the stored one, and with it the place on the board.
bool RedisStore::SubmitProfile(const PlayerRecord& record) {
    Reply reply = RunScript(profile_, {RankingKey, PlayersKey, SequenceKey},
                            {record.id, std::to_string(record.score),
                             std::to_string(record.profileImageNumber), record.username});
    return reply != nullptr;
}

// An empty string means no progress is stored yet. It can be passed on as the expected value of
// StoreProgress(), whose script reads a missing entry the same way.
std::optional<std::string> RedisStore::Progress(std::string_view id) {
    return HashField(ProgressKey, id);
}

// Keeps three outcomes apart: nullopt when Redis failed or sent something unexpected, an empty
// string for a missing field, and otherwise the value.
std::optional<std::string> RedisStore::HashField(const std::string& key, std::string_view field) {
    Reply reply = Command({"HGET", key, std::string(field)});
    if (!reply) {
        return std::nullopt;
    }
    if (reply->type == REDIS_REPLY_NIL) {
        return std::string();
    }
    if (reply->type != REDIS_REPLY_STRING) {
        return std::nullopt;
    }
    return std::string(reply->str, reply->len);
}

// Writes only if the stored progress still equals expected. Changed means that nothing was
// written, neither progress nor score, and the caller's starting point is out of date. Without a
// score the ranking is left alone, while a score of 0 is sent as "0" and is ranked. A player
// ranked here before any profile came in gets avatar 0 and an empty name.
LeaderboardStore::ProgressWrite RedisStore::StoreProgress(std::string_view id, std::string_view expected,
                                                          std::string_view progress,
                                                          std::optional<int32_t> score) {
    // One script: the check, the progress and the score, so that no other server's upload of
    // the id comes between them.
    Reply reply = RunScript(progress_, {RankingKey, PlayersKey, SequenceKey, ProgressKey},
                            {std::string(id), std::string(expected), std::string(progress),
                             score ? std::to_string(*score) : std::string()});
    if (!reply || reply->type != REDIS_REPLY_INTEGER) {
        return ProgressWrite::Failed;
    }
    return reply->integer == 1 ? ProgressWrite::Stored : ProgressWrite::Changed;
}

// The choice is made inside the script, so servers starting at the same moment cannot settle on
// different modes. A wanted mode wins over the recorded one and is recorded in its place.
std::optional<ScoreMode> RedisStore::SettleScoreMode(std::optional<ScoreMode> wanted, std::string& error) {
    Reply reply = RunScript(scores_, {ScoresKey, PlayersKey},
                            {wanted ? std::string(ScoreModeName(*wanted)) : std::string()});
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2 ||
        reply->element[0]->type != REDIS_REPLY_STRING || reply->element[1]->type != REDIS_REPLY_STRING) {
        error = "cannot read or record the board's score mode in Redis";
        return std::nullopt;
    }
    std::string_view now(reply->element[0]->str, reply->element[0]->len);
    std::string_view before(reply->element[1]->str, reply->element[1]->len);
    auto mode = ParseScoreMode(now);
    // Reached when no mode was asked for and Redis holds a word that ParseScoreMode() does not
    // know.
    if (!mode) {
        error = "Redis names the board's score mode \"" + ServerLog::Printable(now, 32) +
                "\", neither verified nor reported; set it with --scores";
        return std::nullopt;
    }
    // A board with no mode recorded gives an empty text here, so only a real switch is logged.
    if (!before.empty() && before != now) {
        ServerLog::Warn("the shared board ranked " + std::string(before) + " scores; from now on it ranks " +
                        std::string(now) + " scores");
    }
    return mode;
}

// An empty list is a valid answer for an empty board; nullopt means that Redis did not answer
// properly.
std::optional<std::vector<TopEntry>> RedisStore::Top(size_t count) {
    std::vector<TopEntry> entries;
    if (count == 0) {
        return entries;
    }
    Reply reply = RunScript(top_, {RankingKey, PlayersKey}, {std::to_string(count)});
    if (!reply || reply->type != REDIS_REPLY_ARRAY) {
        return std::nullopt;
    }
    for (size_t i = 0; i < reply->elements; ++i) {
        const redisReply* item = reply->element[i];
        if (item->type != REDIS_REPLY_STRING) {
            continue;
        }
        auto record = ParseTopItem(std::string_view(item->str, item->len));
        if (!record) {
            ServerLog::Warn("store: skipped a malformed record in Redis");
            continue;
        }
        TopEntry entry;
        // The list comes best first, so equal scores are neighbours and a look at the previous
        // entry is enough. Scores 90, 80, 80 and 70 get positions 1, 2, 2 and 4.
        bool tied = !entries.empty() && entries.back().record.score == record->score;
        entry.position = tied ? entries.back().position : entries.size() + 1;
        entry.record = std::move(*record);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<RankAnswer> RedisStore::Rank(std::string_view id) {
    Reply reply = RunScript(rank_, {RankingKey, PlayersKey}, {std::string(id)});
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2 ||
        reply->element[0]->type != REDIS_REPLY_INTEGER || reply->element[1]->type != REDIS_REPLY_INTEGER) {
        return std::nullopt;
    }
    RankAnswer answer;
    long long position = reply->element[0]->integer;
    // The script's -1 for an unknown id leaves the position unset, while the count is still given.
    if (position > 0) {
        answer.position = static_cast<uint64_t>(position);
    }
    answer.count = static_cast<uint64_t>(std::max(0LL, reply->element[1]->integer));
    return answer;
}

// Looks in the local cache before asking Redis. The result is nullopt on failure and an empty
// string for an id without an owner.
std::optional<std::string> RedisStore::OwnerVerifier(std::string_view id) {
    if (auto known = owners_.Find(id)) {
        return known;
    }
    auto verifier = HashField(OwnersKey, id);
    // Only a binding that exists is remembered. HSETNX never overwrites one, so it stays valid,
    // but an id without an owner may be bound through another server at any time and has to be
    // asked for again.
    if (verifier && !verifier->empty()) {
        owners_.Remember(id, *verifier);
    }
    return verifier;
}

// Never waits for the network; nullopt says only that the cache does not hold the id, not that it
// has no owner.
std::optional<std::string> RedisStore::KnownOwnerVerifier(std::string_view id) {
    return owners_.Find(id);
}

// Returns the verifier that is bound in the end, which may be another one than was passed in, so
// the caller has to compare the two.
std::optional<std::string> RedisStore::BindOwner(std::string_view id, std::string_view verifier) {
    // HSETNX is atomic across every server of the board: of two first bindings one wins, and
    // the read after it tells the loser.
    Reply set = Command({"HSETNX", OwnersKey, std::string(id), std::string(verifier)});
    // Whether the field was set or already there makes no difference here, because the read below
    // settles it.
    if (!set || set->type != REDIS_REPLY_INTEGER) {
        return std::nullopt;
    }
    auto bound = OwnerVerifier(id);
    // A binding that vanished (a Redis without persistence restarted between the two commands)
    // is not a binding to this verifier.
    if (bound && bound->empty()) {
        return std::nullopt;
    }
    return bound;
}

// Adding 0 leaves the ping count as it is. A Redis that answers reads but refuses writes, such as
// a read-only replica, replies with an error and gives false.
bool RedisStore::CheckCommit() {
    // A write that changes nothing still goes through the append-only file like an upload.
    Reply reply = Command({"INCRBY", PingsKey, "0"});
    return reply && reply->type == REDIS_REPLY_INTEGER;
}

// The reply is dropped, so a ping that cannot be counted is lost without troubling the caller.
void RedisStore::CountPing() {
    Command({"INCR", PingsKey});
}

std::optional<uint64_t> RedisStore::PingCount() {
    Reply reply = Command({"GET", PingsKey});
    if (!reply) {
        return std::nullopt;
    }
    // The counter does not exist before the first write to it, which is a count of 0 and not a
    // failure.
    if (reply->type == REDIS_REPLY_NIL) {
        return 0;
    }
    uint64_t value = 0;
    // GET returns a counter as text, unlike INCR, so it has to be parsed.
    if (reply->type != REDIS_REPLY_STRING ||
        !ParseUnsigned(std::string_view(reply->str, reply->len), value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace dh
