/*
 * Moves a request from pending to done: FailConnection builds a response with status 0 and passes
 * it to Finish, the one place that stores it.
 */
#include "platform/net/HttpClient.h"

namespace dh {

HttpRequest::HttpRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

void HttpRequest::Finish(HttpResponse response) {
    if (IsDone())
        return;
    // Storing Pending would leave IsDone() false after finishing, so it becomes a failure, keeping
    // any error text given.
    if (response.outcome == HttpResponse::Outcome::Pending) {
        response.outcome = HttpResponse::Outcome::ConnectionFailure;
        if (response.error.empty())
            response.error = "finished without an outcome";
    }
    response_ = std::move(response);
}

void HttpRequest::FailConnection(std::string error) {
    HttpResponse response;
    response.outcome = HttpResponse::Outcome::ConnectionFailure;
    response.error = std::move(error);
    Finish(std::move(response));
}

}  // namespace dh
