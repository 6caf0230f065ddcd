#include "LeaderboardServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include "Log.h"
#include "ResponseText.h"
#include "UploadDecoder.h"

namespace dh {

namespace {

const char* TextType = "text/plain; charset=utf-8";
const char* PrivateAcceptEncoding = "X-Duelhall-Accept-Encoding";

void Answer(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    response.set_content(body, TextType);
}

std::string Client(const httplib::Request& request) {
    return Log::Printable(request.remote_addr, 64);
}

}  // namespace

LeaderboardServer::LeaderboardServer(Settings settings, std::unique_ptr<LeaderboardStore> store)
    : settings_(std::move(settings)),
      store_(std::move(store)),
      perId_(settings_.rateLimitId),
      perAddress_(settings_.rateLimitAddress) {}

LeaderboardServer::~LeaderboardServer() = default;

bool LeaderboardServer::Bind(std::string& error) {
    error = settings_.Refusal();
    if (!error.empty()) {
        return false;
    }
    if (!settings_.webRoot.empty()) {
        web_ = WebRoot::Open(settings_.webRoot, settings_.crossOriginIsolation, error);
        if (!web_) {
            return false;
        }
    }
    if (settings_.UsesTls()) {
        for (const auto& file : {settings_.tlsCert, settings_.tlsKey}) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) {
                error = "TLS file not found: " + file.string();
                return false;
            }
        }
        auto secure =
            std::make_unique<httplib::SSLServer>(settings_.tlsCert.c_str(), settings_.tlsKey.c_str());
        if (!secure->is_valid()) {
            error = "cannot load the TLS certificate " + settings_.tlsCert.string() + " with the key " +
                    settings_.tlsKey.string() + " (not PEM, or the key does not match)";
            return false;
        }
        http_ = std::move(secure);
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    size_t threads = settings_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Without it each small answer waits for Nagle's delayed ACK: about 80 times slower.
    http_->set_tcp_nodelay(true);
    http_->set_payload_max_length(UploadDecoder::MaxBodyBytes);
    http_->set_keep_alive_max_count(100000);
    http_->set_keep_alive_timeout(5);
    // The HTTP layer listens with a queue of 5 pending connections. When many players connect
    // at once the kernel drops the rest of their handshakes, and each retries after a second or
    // more, so their requests take seconds. The socket is remembered here and its queue raised
    // once it listens.
    http_->set_socket_options([this](int socket) {
        httplib::default_socket_options(socket);
        listenSocket_ = socket;
    });
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    Route();

    if (settings_.listenPort == 0) {
        port_ = http_->bind_to_any_port(settings_.listenHost);
        if (port_ <= 0) {
            error = "cannot listen on " + settings_.listenHost + " (any port)";
            return false;
        }
    } else {
        if (!http_->bind_to_port(settings_.listenHost, settings_.listenPort)) {
            error = "cannot listen on " + settings_.listenHost + ":" + std::to_string(settings_.listenPort) +
                    " (in use, or not an address of this machine)";
            return false;
        }
        port_ = settings_.listenPort;
    }
    if (listenSocket_ >= 0 && ::listen(listenSocket_, SOMAXCONN) != 0) {
        Log::Warn(
            "cannot lengthen the queue of waiting connections; many players connecting at once may wait");
    }
    return true;
}

void LeaderboardServer::Run() {
    running_ = true;
    if (http_ && !stopRequested_) {
        http_->listen_after_bind();
    }
    running_ = false;
}

void LeaderboardServer::Stop() {
    std::lock_guard lock(stopMutex_);
    stopRequested_ = true;
    if (!http_) {
        return;
    }
    // A stop that lands between Run() starting and the accept loop running would be lost, so wait
    // for the loop; the HTTP layer's stop() must then be called exactly once.
    while (running_ && !http_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (http_->is_running()) {
        http_->stop();
    }
}

std::string LeaderboardServer::Url() const {
    bool v6 = settings_.listenHost.find(':') != std::string::npos;
    std::string host = v6 ? "[" + settings_.listenHost + "]" : settings_.listenHost;
    return std::string(settings_.UsesTls() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

void LeaderboardServer::Route() {
    using httplib::Request;
    using httplib::Response;
    http_->set_pre_routing_handler([this](const Request& request, Response& response) {
        // The HTTP layer would compress answers on its own and so compress the web folder's
        // precompressed files a second time; the web folder chooses the encoding itself. The
        // request object is the layer's own non-const one, handed here as const.
        auto& headers = const_cast<Request&>(request).headers;
        headers.erase(PrivateAcceptEncoding);
        auto accepted = headers.find("Accept-Encoding");
        if (accepted != headers.end()) {
            std::string value = accepted->second;
            headers.erase("Accept-Encoding");
            headers.emplace(PrivateAcceptEncoding, value);
        }
        return AdmitClient(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                              : httplib::Server::HandlerResponse::Handled;
    });
    http_->Get("/inapp/u.php", [this](const Request& q, Response& r) { HandlePing(q, r); });
    http_->Post("/inapp/updatedb.php", [this](const Request& q, Response& r) { HandleUpdate(q, r); });
    http_->Get("/inapp/toplist.php", [this](const Request& q, Response& r) { HandleTopList(q, r); });
    http_->Get("/inapp/getrank.php", [this](const Request& q, Response& r) { HandleRank(q, r); });
    if (web_) {
        // Registered last: the board's own paths above win.
        http_->Get("/.*", [this](const Request& q, Response& r) { HandleStatic(q, r); });
    }

    http_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const Request& request, Response& response) {
            // The body limit is checked by the HTTP layer before any handler sees the request.
            if (response.status == 413) {
                Log::Warn("rejected request from " + Client(request) + " to " + Log::Printable(request.path) +
                          ": body larger than 4096 bytes");
                Answer(response, 400, "bad request");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }));
    http_->set_exception_handler([](const Request& request, Response& response, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log::Error("request to " + Log::Printable(request.path) + " failed: " + what);
        Answer(response, 500, "internal error");
    });
    http_->set_logger([](const Request& request, const Response& response) {
        if (Log::Enabled(Log::Level::Debug)) {
            Log::Debug(request.method + " " + Log::Printable(request.path) + " " +
                       std::to_string(response.status) + " " + Client(request));
        }
    });
}

bool LeaderboardServer::AdmitClient(const httplib::Request& request, httplib::Response& response) {
    if (perAddress_.Allow(request.remote_addr)) {
        return true;
    }
    Log::Warn("rate limit: " + Client(request) + " made more than " +
              std::to_string(perAddress_.PerMinute()) + " requests a minute");
    response.set_header("Retry-After", "60");
    Answer(response, 429, "too many requests");
    return false;
}

void LeaderboardServer::HandlePing(const httplib::Request&, httplib::Response& response) {
    store_->CountPing();
    Answer(response, 200, "");
}

void LeaderboardServer::HandleUpdate(const httplib::Request& request, httplib::Response& response) {
    auto decoded = UploadDecoder::DecodeUpdateBody(request.body);
    if (!decoded.record) {
        Log::Warn("rejected upload from " + Client(request) + ": " + decoded.error);
        Answer(response, 400, "bad request");
        return;
    }
    const PlayerRecord& record = *decoded.record;
    if (!perId_.Allow(record.id)) {
        Log::Warn("rate limit: id " + record.id + " sent more than " + std::to_string(perId_.PerMinute()) +
                  " updates a minute (from " + Client(request) + ")");
        response.set_header("Retry-After", "60");
        Answer(response, 429, "too many requests");
        return;
    }
    if (!store_->Submit(record)) {
        Log::Error("upload of id " + record.id + " not stored: the store is unavailable");
        Answer(response, 503, "store unavailable");
        return;
    }
    Answer(response, 200, "");
}

void LeaderboardServer::HandleTopList(const httplib::Request&, httplib::Response& response) {
    auto entries = store_->Top(settings_.top);
    if (!entries) {
        Answer(response, 503, "store unavailable");
        return;
    }
    Answer(response, 200, ResponseText::TopList(*entries));
}

void LeaderboardServer::HandleRank(const httplib::Request& request, httplib::Response& response) {
    size_t question = request.target.find('?');
    std::string_view query = question == std::string::npos
                                 ? std::string_view{}
                                 : std::string_view(request.target).substr(question + 1);
    auto decoded = UploadDecoder::DecodeRankQuery(query);
    if (!decoded.id) {
        Log::Warn("rejected rank request from " + Client(request) + ": " + decoded.error);
        Answer(response, 400, "bad request");
        return;
    }
    auto answer = store_->Rank(*decoded.id);
    if (!answer) {
        Answer(response, 503, "store unavailable");
        return;
    }
    Answer(response, 200, ResponseText::Rank(*answer));
}

}  // namespace dh

namespace dh {

void LeaderboardServer::HandleStatic(const httplib::Request& request, httplib::Response& response) {
    WebRoot::Request asked;
    asked.method = request.method;
    asked.target = request.target;
    std::string acceptEncoding = request.get_header_value(PrivateAcceptEncoding);
    std::string ifNoneMatch = request.get_header_value("If-None-Match");
    asked.acceptEncoding = acceptEncoding;
    asked.ifNoneMatch = ifNoneMatch;
    WebRoot::Response answer = web_->Serve(asked);
    response.status = answer.status;
    std::string type = "application/octet-stream";
    for (auto& [name, value] : answer.headers) {
        if (name == "Content-Type") {
            type = value;
        } else {
            response.set_header(name, value);
        }
    }
    if (answer.status != 304) {
        response.set_content(std::move(answer.body), type);
    }
}

}  // namespace dh
