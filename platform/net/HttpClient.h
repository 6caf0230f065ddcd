#pragma once
// The game's HTTP client: GET, and POST of a URL-encoded form, to the leaderboard server. A call
// returns at once with a request that the frame loop completes later (Poll); a sequence awaits
// it and then reads one of three outcomes. Everything happens on the frame-loop thread.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dh {

struct HttpResponse {
    // ConnectionFailure: no usable answer (no connection, a time limit, a refused address, an
    // oversized or undecodable body, a cancelled request). HttpError: the server answered with
    // a status of 400 or more, or with a redirect the client may not follow; the body is kept.
    // Success: any other answer.
    enum class Outcome { Pending, ConnectionFailure, HttpError, Success };
    Outcome outcome = Outcome::Pending;
    long status = 0;
    std::string body;  // UTF-8
    std::string error;
    // The wait a server asked for with "Retry-After: <seconds>" (a busy or limiting server);
    // -1 when it gave none, or gave a date, which the game does not read.
    long retryAfterSeconds = -1;
};

// The seconds of a Retry-After value: decimal digits with white space around; -1 otherwise.
long RetryAfterSeconds(std::string_view value);

// One request and, once it is done, its response. Clients finish it; the game only reads it.
class HttpRequest {
public:
    HttpRequest(std::string method, std::string url);

    bool IsDone() const { return response_.outcome != HttpResponse::Outcome::Pending; }
    bool Succeeded() const { return response_.outcome == HttpResponse::Outcome::Success; }
    const HttpResponse& Response() const { return response_; }
    const std::string& Method() const { return method_; }
    const std::string& Url() const { return url_; }

    // Sets the response once; a request that is already done keeps its first outcome.
    void Finish(HttpResponse response);
    void FailConnection(std::string error);

private:
    std::string method_;
    std::string url_;
    HttpResponse response_;
};

class HttpClient {
public:
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpRequest> Get(const std::string& url) = 0;
    // application/x-www-form-urlencoded POST; the client encodes the fields.
    virtual std::shared_ptr<HttpRequest> PostForm(const std::string& url, const FormFields& fields) = 0;
    // Advances transfers without blocking; called once per frame by the frame loop. A request
    // whose last owner has let go is cancelled here.
    virtual void Poll() = 0;
    // Ends everything in flight (scene end or shutdown): pending requests become
    // ConnectionFailure "cancelled".
    virtual void CancelAll() = 0;
};

}  // namespace dh
