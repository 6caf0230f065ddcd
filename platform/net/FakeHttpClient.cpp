/*
 * Both kinds of request go through Start, which logs what was sent and keeps only a weak
 * reference, so the caller's pointer decides how long a request lives. Poll then matches waiting
 * requests against the answer table by URL alone. A test can also finish a request directly, and
 * the next Poll drops it from the waiting list.
 */
#include "platform/net/FakeHttpClient.h"

#include <algorithm>

#include "platform/net/UrlEncoding.h"

namespace dh {

std::shared_ptr<HttpRequest> FakeHttpClient::Get(const std::string& url) {
    return Start({"GET", url, "", "", {}});
}

std::shared_ptr<HttpRequest> FakeHttpClient::PostForm(const std::string& url, const FormFields& fields) {
    return Start({"POST", url, "application/x-www-form-urlencoded", UrlEncoding::EncodeForm(fields), fields});
}

std::shared_ptr<HttpRequest> FakeHttpClient::Start(SentRequest sent) {
    // Built before `sent` is moved into the log, since it copies the method and URL from it.
    auto request = std::make_shared<HttpRequest>(sent.method, sent.url);
    sent_.push_back(std::move(sent));
    inFlight_.push_back(request);
    return request;
}

void FakeHttpClient::Poll() {
    // Completing a request may resume code that starts new ones; those wait for the next Poll.
    std::vector<std::weak_ptr<HttpRequest>> current;
    current.swap(inFlight_);
    for (auto& weak : current) {
        std::shared_ptr<HttpRequest> request = weak.lock();
        // Requests their owner released, or that Complete or Fail already finished, are dropped
        // here by not being put back.
        if (!request || request->IsDone())
            continue;
        // The table is read at poll time, so an answer registered after the request started still
        // applies. It is copied and stays in the table for the next request to the same URL.
        auto answer = answers_.find(request->Url());
        if (answer != answers_.end())
            request->Finish(answer->second);
        else
            inFlight_.push_back(weak);
    }
}

void FakeHttpClient::CancelAll() {
    for (auto& weak : inFlight_)
        if (auto request = weak.lock())
            request->FailConnection("cancelled");
    inFlight_.clear();
}

void FakeHttpClient::SetAnswer(const std::string& url, HttpResponse response) {
    answers_[url] = std::move(response);
}

// The outcome comes from the method chosen, not from `status`; Complete, by contrast, derives it
// from the number.
void FakeHttpClient::SetSuccess(const std::string& url, std::string body, long status) {
    SetAnswer(url, {HttpResponse::Outcome::Success, status, std::move(body), ""});
}

void FakeHttpClient::SetHttpError(const std::string& url, long status, std::string body) {
    SetAnswer(url,
              {HttpResponse::Outcome::HttpError, status, std::move(body), "HTTP " + std::to_string(status)});
}

void FakeHttpClient::SetConnectionFailure(const std::string& url, std::string error) {
    SetAnswer(url, {HttpResponse::Outcome::ConnectionFailure, 0, "", std::move(error)});
}

std::vector<std::shared_ptr<HttpRequest>> FakeHttpClient::Pending() {
    std::vector<std::shared_ptr<HttpRequest>> pending;
    for (auto& weak : inFlight_)
        if (auto request = weak.lock(); request && !request->IsDone())
            pending.push_back(request);
    return pending;
}

void FakeHttpClient::Complete(HttpRequest& request, std::string body, long status) {
    HttpResponse response;
    // 404 gives HttpError with the error "HTTP 404", while 302 counts as Success with an empty
    // error.
    response.outcome = status >= 400 ? HttpResponse::Outcome::HttpError : HttpResponse::Outcome::Success;
    response.status = status;
    response.body = std::move(body);
    if (status >= 400)
        response.error = "HTTP " + std::to_string(status);
    request.Finish(std::move(response));
}

void FakeHttpClient::Fail(HttpRequest& request, std::string error) {
    request.FailConnection(std::move(error));
}

}  // namespace dh
