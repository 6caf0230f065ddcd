/*
 * Sends HTTP requests through the browser's fetch() and turns each answer into an HttpResponse.
 * Start checks the address, files the request under a new id and hands that id to the page's
 * script. When the fetch ends, the script calls dh_fetch_arrived, which finds the client through
 * the global `current` and stores the response under the id. Requests learn of it only in the next
 * Poll, so without regular polling no started transfer completes, unless CancelAll fails it.
 */
#include "platform/backend/web/FetchHttpClient.h"

#include <emscripten.h>

#include <string_view>

#include "platform/net/TextDecoding.h"
#include "platform/net/UrlEncoding.h"

namespace dh {

namespace {

// The client that answers go to. The script's callback carries only a transfer id, so a second
// client takes over all answers from the moment it is built.
FetchHttpClient* current = nullptr;

// 0: allowed; otherwise why not. http only to the page's own origin; no user names in URLs.
// clang-format off
EM_JS(int, dh_fetch_check, (const char* url, int urlLength), {
    var u;
    try { u = new URL(UTF8ToString(url, urlLength)); } catch (e) { return 1; }
    if (u.username || u.password) return 1;
    if (u.protocol === "https:") return 0;
    if (u.protocol === "http:" && u.origin === window.location.origin) return 0;
    return 2;
});
// clang-format on

// clang-format off
EM_JS(void, dh_fetch_start, (int id, const char* method, const char* url, int urlLength, const char* body,
                             int bodyLength, int timeoutMs, int maxBytes), {
    var m = UTF8ToString(method);
    var target = UTF8ToString(url, urlLength);
    var sameOrigin = new URL(target).origin === window.location.origin;
    var init = { method: m, cache: "no-store", credentials: "omit",
                 redirect: sameOrigin && target.startsWith("http:") ? "manual" : "follow" };
    if (m === "POST") {
        // Without this header fetch would label a string body text/plain.
        init.headers = { "Content-Type": "application/x-www-form-urlencoded" };
        init.body = UTF8ToString(body, bodyLength);
    }
    var controller = typeof AbortController !== "undefined" ? new AbortController() : null;
    if (controller) init.signal = controller.signal;
    var timer = setTimeout(function() { if (controller) controller.abort(); }, timeoutMs);
    var finish = function(status, kind, type, bytes, error, retryAfter) {
        // The timer runs until here, so the time limit covers reading the body as well as waiting
        // for the headers.
        clearTimeout(timer);
        var n = bytes ? bytes.length : 0;
        var data = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, data);
        var text = function(v) {
            var size = lengthBytesUTF8(v) + 1;
            var at = _malloc(size);
            stringToUTF8(v, at, size);
            return at;
        };
        var t = text(type || "");
        var e = text(error || "");
        var r = text(retryAfter || "");
        // The callback runs to its end before the buffers are freed, so it must copy whatever it
        // keeps.
        _dh_fetch_arrived(id, status, kind, t, data, n, e, r);
        _free(t); _free(e); _free(r); _free(data);
    };
    fetch(target, init).then(function(response) {
        // Such a response has status 0 and hides its headers and body, so it is reported as kind 2
        // before anything is read from it.
        if (response.type === "opaqueredirect") { finish(0, 2, "", null, "redirect not followed"); return; }
        return response.arrayBuffer().then(function(buffer) {
            // A body of exactly maxBytes still passes: with the default limit, 1048576 bytes are
            // accepted and 1048577 are not.
            if (buffer.byteLength > maxBytes) { finish(0, 1, "", null, "body too large"); return; }
            finish(response.status, 0, response.headers.get("Content-Type"), new Uint8Array(buffer), "",
                   response.headers.get("Retry-After"));
        });
    }).catch(function(err) {
        // Only the timer aborts the controller, so an aborted signal means the time ran out.
        finish(0, 1, "", null, controller && controller.signal.aborted ? "timed out" : String(err));
    });
});
// clang-format on

}  // namespace

// Exported under its plain C name because the script calls it as _dh_fetch_arrived. Kind 0 is an
// answer with a status, 1 a failed transfer, 2 a redirect that was not followed.
extern "C" EMSCRIPTEN_KEEPALIVE void dh_fetch_arrived(int id, int status, int kind, const char* contentType,
                                                      const char* body, int length, const char* error,
                                                      const char* retryAfter) {
    // A fetch can outlast the client that started it.
    if (!current)
        return;
    HttpResponse r;
    r.status = status;
    r.retryAfterSeconds = RetryAfterSeconds(retryAfter);
    if (kind == 1) {
        r.outcome = HttpResponse::Outcome::ConnectionFailure;
        r.error = error;
    } else if (kind == 2) {
        r.outcome = HttpResponse::Outcome::HttpError;
        r.error = error;
    } else {
        TextDecoding::Result text = TextDecoding::ToUtf8(std::string_view(body, std::size_t(length)),
                                                         TextDecoding::CharsetOf(contentType));
        // This comes before the status check, so a 404 whose body cannot be decoded counts as a
        // connection failure, though its status is kept.
        if (!text.ok) {
            r.outcome = HttpResponse::Outcome::ConnectionFailure;
            r.error = "undecodable body";
        } else {
            r.body = std::move(text.text);
            // The body is already stored, so a 404 keeps its error page beside the HttpError
            // outcome, while a 204 is a success.
            if (status >= 400) {
                r.outcome = HttpResponse::Outcome::HttpError;
                r.error = "HTTP status " + std::to_string(status);
            } else if (status >= 300) {
                r.outcome = HttpResponse::Outcome::HttpError;
                r.error = "redirect not followed";
            } else {
                r.outcome = HttpResponse::Outcome::Success;
            }
        }
    }
    current->Arrived(id, std::move(r));
}

FetchHttpClient::FetchHttpClient() : FetchHttpClient(Settings{}) {}

FetchHttpClient::FetchHttpClient(Settings settings) : settings_(settings) {
    current = this;
}

FetchHttpClient::~FetchHttpClient() {
    CancelAll();
    // A newer client may have taken over, and it must go on receiving its answers.
    if (current == this)
        current = nullptr;
}

FetchHttpClient* FetchHttpClient::Current() {
    return current;
}

std::shared_ptr<HttpRequest> FetchHttpClient::Get(const std::string& url) {
    return Start("GET", url, "");
}

std::shared_ptr<HttpRequest> FetchHttpClient::PostForm(const std::string& url, const FormFields& fields) {
    return Start("POST", url, UrlEncoding::EncodeForm(fields));
}

std::shared_ptr<HttpRequest> FetchHttpClient::Start(const std::string& method, const std::string& url,
                                                    const std::string& body) {
    auto request = std::make_shared<HttpRequest>(method, url);
    // Must precede dh_fetch_start, which parses the URL again with nothing there to catch an
    // exception. A refused request is failed at once and never enters transfers_.
    int refused = dh_fetch_check(url.data(), int(url.size()));
    if (refused) {
        request->FailConnection(refused == 2 ? "plain http only to the page's own origin" : "bad address");
        return request;
    }
    int id = nextId_++;
    // Held weakly: the caller's pointer keeps the request alive, and dropping it is how a caller
    // gives up.
    transfers_[id].request = request;
    dh_fetch_start(id, method.c_str(), url.data(), int(url.size()), body.data(), int(body.size()),
                   settings_.timeoutMs, int(settings_.maxBodyBytes));
    return request;
}

void FetchHttpClient::Arrived(int id, HttpResponse response) {
    auto it = transfers_.find(id);
    // Poll or CancelAll has already removed the transfer. Ids count upwards, so a late answer
    // cannot land on a newer request.
    if (it == transfers_.end())
        return;
    it->second.arrived = true;
    it->second.response = std::move(response);
}

// An abandoned request still counts until the next Poll removes it.
int FetchHttpClient::Pending() const {
    int n = 0;
    for (const auto& [id, transfer] : transfers_)
        n += transfer.arrived ? 0 : 1;
    return n;
}

void FetchHttpClient::Poll() {
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        std::shared_ptr<HttpRequest> request = it->second.request.lock();
        if (!request) {
            // Nobody waits for it any more; its answer, when it comes, is dropped.
            it = transfers_.erase(it);
        } else if (it->second.arrived) {
            request->Finish(std::move(it->second.response));
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
}

void FetchHttpClient::CancelAll() {
    for (auto& [id, transfer] : transfers_) {
        if (std::shared_ptr<HttpRequest> request = transfer.request.lock())
            request->FailConnection("cancelled");
    }
    // The browser's fetches run on, but their answers no longer find an entry and are dropped in
    // Arrived.
    transfers_.clear();
}

}  // namespace dh
