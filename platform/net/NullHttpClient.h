#pragma once
// The network of a run that has none (tests, a runtime without a client installed): every
// request fails at once as a connection failure, and nothing is sent anywhere.
#include "platform/net/HttpClient.h"

namespace dh {

class NullHttpClient : public HttpClient {
public:
    std::shared_ptr<HttpRequest> Get(const std::string& url) override;
    std::shared_ptr<HttpRequest> PostForm(const std::string& url, const FormFields& fields) override;
    void Poll() override {}
    void CancelAll() override {}
};

}  // namespace dh
