/*
 * Builds the request bodies of the leaderboard's uploads and sends them, with plain GETs for the
 * reads, over one httplib client per GameClient. The body builders are static and send nothing, so
 * a test can alter a body before passing it to PostRaw. Every request ends in From, which turns
 * httplib's result into an Answer.
 */
#include "support/GameClient.h"

#include "FormCodec.h"

namespace dh::test {

GameClient::GameClient(const std::string& host, int port)
    : client_(std::make_unique<httplib::Client>(host, port)) {
    client_->set_connection_timeout(5);
    client_->set_read_timeout(10);
}

GameClient::GameClient(const std::string& host, int port, const std::string& caFile)
    : client_(std::make_unique<httplib::Client>("https://" + host + ":" + std::to_string(port))) {
    // The https scheme above selects TLS; with verification on, a server whose certificate does
    // not chain to caFile gives no answer, hence status 0.
    client_->set_ca_cert_path(caFile.c_str());
    client_->enable_server_certificate_verification(true);
    client_->set_connection_timeout(5);
    client_->set_read_timeout(10);
}

// Values are encoded first, so that an & inside a name cannot end its pair, and the joined field
// once more, so that it travels as the single value RankField. An & in a username thus goes out as
// %2526, and the separators as %26.
std::string GameClient::RankFieldBody(const std::string& id, const std::string& username, long long score,
                                      int avatar, const std::string& secret) {
    std::string field = "id=" + FormCodec::Encode(id) + "&username=" + FormCodec::Encode(username) +
                        "&score=" + FormCodec::Encode(std::to_string(score)) +
                        "&profileImageNumber=" + FormCodec::Encode(std::to_string(avatar));
    // Without a secret the key itself is left out, not sent with an empty value.
    if (!secret.empty()) {
        field += "&secret=" + FormCodec::Encode(secret);
    }
    return "RankField=" + FormCodec::Encode(field);
}

// Encoded once only: these pairs are the form's own fields, not packed into one value as in
// RankFieldBody.
std::string GameClient::ProgressBody(const std::string& id, const std::string& secret,
                                     const std::string& event, const std::string& start) {
    std::string body = "id=" + FormCodec::Encode(id) + "&secret=" + FormCodec::Encode(secret) +
                       "&event=" + FormCodec::Encode(event);
    if (!start.empty()) {
        body += "&start=" + FormCodec::Encode(start);
    }
    return body;
}

GameClient::Answer GameClient::Upload(const std::string& id, const std::string& username, long long score,
                                      int avatar, const std::string& secret) {
    return PostRaw("/inapp/updatedb.php", RankFieldBody(id, username, score, avatar, secret));
}

GameClient::Answer GameClient::PostRaw(const std::string& path, const std::string& body) {
    return From(client_->Post(path.c_str(), body, "application/x-www-form-urlencoded"));
}

GameClient::Answer GameClient::Get(const std::string& pathAndQuery) {
    return From(client_->Get(pathAndQuery.c_str()));
}

GameClient::Answer GameClient::From(const httplib::Result& result) {
    Answer answer;
    // The result is false only when no response arrived; an HTTP error such as 404 still fills in
    // status and body.
    if (result) {
        answer.status = result->status;
        answer.body = result->body;
    }
    return answer;
}

}  // namespace dh::test
