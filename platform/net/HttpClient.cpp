/*
 * Gives a request its one final response and reads the wait a server may ask for. FailConnection
 * ends in Finish, so both ways of finishing keep the first outcome.
 */
#include "platform/net/HttpClient.h"

#include <charconv>

namespace dh {

long RetryAfterSeconds(std::string_view value) {
    const char* space = " \t\r\n";
    std::size_t first = value.find_first_not_of(space);
    if (first == std::string_view::npos)
        return -1;
    value = value.substr(first, value.find_last_not_of(space) - first + 1);
    long seconds = -1;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The number must fill the trimmed text: "120" gives 120, but "12s" stops before its end and
    // "-5" is negative, so both give -1.
    if (error != std::errc() || end != value.data() + value.size() || seconds < 0)
        return -1;
    return seconds;
}

HttpRequest::HttpRequest(std::string method, std::string url)
    : method_(std::move(method)), url_(std::move(url)) {}

void HttpRequest::Finish(HttpResponse response) {
    if (IsDone())
        return;
    // IsDone() tests for Pending, so storing that outcome would leave a sequence awaiting this
    // request suspended.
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
