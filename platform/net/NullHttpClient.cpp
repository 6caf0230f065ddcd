/*
 * Hands back requests that have already failed, so IsDone() is true when the caller first looks
 * and no Poll is needed to complete them.
 */
#include "platform/net/NullHttpClient.h"

namespace dh {

std::shared_ptr<HttpRequest> NullHttpClient::Get(const std::string& url) {
    auto request = std::make_shared<HttpRequest>("GET", url);
    request->FailConnection("no network in this run");
    return request;
}

std::shared_ptr<HttpRequest> NullHttpClient::PostForm(const std::string& url, const FormFields&) {
    auto request = std::make_shared<HttpRequest>("POST", url);
    request->FailConnection("no network in this run");
    return request;
}

}  // namespace dh
