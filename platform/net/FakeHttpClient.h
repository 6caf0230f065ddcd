#pragma once
// A scripted HTTP client for tests: it records what the game sends and answers from a table
// of responses registered per URL. Answers arrive on the next Poll(), as a real network's would,
// never inside Get or PostForm. A request to a URL without an answer stays pending until the
// test completes or fails it by hand.
#include <map>

#include "platform/net/HttpClient.h"

namespace dh {

class FakeHttpClient : public HttpClient {
public:
    struct SentRequest {
        std::string method;
        std::string url;
        std::string contentType;  // "" for GET
        std::string body;         // the encoded form for POST
        FormFields fields;
    };

    std::shared_ptr<HttpRequest> Get(const std::string& url) override;
    std::shared_ptr<HttpRequest> PostForm(const std::string& url, const FormFields& fields) override;
    void Poll() override;
    void CancelAll() override;

    // Every later request to url (either method) is answered with response at the next Poll.
    void SetAnswer(const std::string& url, HttpResponse response);
    void SetSuccess(const std::string& url, std::string body, long status = 200);
    void SetHttpError(const std::string& url, long status, std::string body = "");
    void SetConnectionFailure(const std::string& url, std::string error = "connection refused");
    void ClearAnswers() { answers_.clear(); }

    // Requests still pending whose owner still holds them, oldest first.
    std::vector<std::shared_ptr<HttpRequest>> Pending();
    static void Complete(HttpRequest& request, std::string body, long status = 200);
    static void Fail(HttpRequest& request, std::string error = "connection refused");

    const std::vector<SentRequest>& Sent() const { return sent_; }
    void ClearSent() { sent_.clear(); }

private:
    std::shared_ptr<HttpRequest> Start(SentRequest sent);

    std::map<std::string, HttpResponse> answers_;
    std::vector<std::weak_ptr<HttpRequest>> inFlight_;
    std::vector<SentRequest> sent_;
};

}  // namespace dh
