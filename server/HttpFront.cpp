#include "HttpFront.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <openssl/ssl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "RateLimiter.h"
#include "ServerLog.h"
#include "ThreadName.h"

namespace dh {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

namespace {

// A connection may have a little more than one request in its buffer (pipelining); more than
// this is a client that does not wait for answers, and is closed.
constexpr size_t ConnectionBufferBytes = 64 * 1024;
constexpr char ContinueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
// Pipelined requests (sent before the answers to the ones before them; browsers and the game do
// not) are answered in turn with the other connections of a loop, a few at a time: after
// PipelineBurst in a row, the connection waits PipelinePause, so that one never takes more than
// PipelineBurst / PipelinePause answers a second. And its next request is read only while fewer
// than UnreadAnswerBytes of its answers wait in the server's send queue: a client that never reads
// (its receive window full) waits, looked at again after 10 ms, then twice as long each time up to
// UnreadAnswerPoll, and is closed when it has not taken them within the write deadline.
constexpr int PipelineBurst = 8;
constexpr auto PipelinePause = std::chrono::milliseconds(50);
constexpr int UnreadAnswerBytes = 64 * 1024;
constexpr auto UnreadAnswerPoll = std::chrono::milliseconds(200);
// How often the front looks whether connections have gone since the last look (see TrimMemory).
constexpr auto TrimInterval = std::chrono::seconds(5);

std::string AddressText(const tcp::socket& socket) {
    error_code ec;
    auto endpoint = socket.remote_endpoint(ec);
    if (ec) {
        return "unknown";
    }
    auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    }
    return address.to_string();
}

}  // namespace

// One listening port. The pending accept and the retry wait hold a reference to it, so it must
// stay at the same address while the loops can run; that is why it is kept behind a unique_ptr.
// With tls null the port speaks plain HTTP.
struct Listener {
    explicit Listener(net::io_context& ioc) : acceptor(ioc), retry(ioc) {}
    tcp::acceptor acceptor;
    net::steady_timer retry;
    std::unique_ptr<ssl::context> tls;
    bool admin = false;
    std::string name;
};

namespace {

// Half the processors the server may run on, at least 2 and at most 16. The other half is for the
// threads the requests hand their work to (under a stream of uploads the embedded store keeps four
// busy), the kernel's network processing and the store's folds: a connection thread that has to
// share a processor is put aside for a whole time slice, and every request on it waits. At ten
// million players on 15 processors, with the benchmark's clients on the same machine, 7 threads
// instead of 15 answered more (updates at 64 connections, beside 8 reading ones: 120 k against
// 94 k a second) and faster (reads over 2 ms by the server's clock: 24-52 against 80-159 of
// about two million).
unsigned DefaultIoThreads() {
    return std::clamp(UsableProcessors() / 2, 2u, 16u);
}

}  // namespace

struct HttpFront::Impl {
    Impl(FrontLimits l, Handler h)
        : limits(l), handler(std::move(h)), workers(std::max(1u, l.workerThreads)) {
        if (limits.ioThreads == 0) {
            limits.ioThreads = DefaultIoThreads();
        }
        // One event loop per thread, each with its own connections: threads sharing one loop
        // would queue up on its lock under load.
        for (unsigned i = 0; i < limits.ioThreads; ++i) {
            contexts.push_back(std::make_unique<net::io_context>(1));
            loopIdle.push_back(std::make_unique<LoopIdle>());
            keepRunning.push_back(std::make_unique<WorkGuard>(contexts.back()->get_executor()));
            // A loop opens its own descriptors (epoll, eventfd) on first use; done here, so that
            // it cannot fail later for want of descriptors when its first connection comes.
            tcp::socket warm(*contexts.back());
        }
        reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        trimTimer.emplace(*contexts.front());
    }
    ~Impl() {
        if (reserveFd >= 0) {
            ::close(reserveFd);
        }
    }

    // The connections that wait for a request, longest waiting first, so that a new one can take
    // the place of the one that does least with it. A connection sending a request is not there.
    // A connection goes in and out of that state with every request, so each event loop keeps
    // its own list, linked through the connections themselves, under a lock that only its own
    // thread takes, but for the rare look of a new connection at a cap. A lock for all loops and
    // a list node a request cost reads about a third of their rate at a few hundred connections.
    struct IdleHook {
        IdleHook* prev = nullptr;  // in its loop's list: guarded by that loop's lock
        IdleHook* next = nullptr;
        bool linked = false;
        std::chrono::steady_clock::time_point since{};
        size_t loop = 0;
        // Asks the connection's loop to close it if it still waits. Set once, before it is first
        // linked, and read only while linked.
        std::function<void()> evict;
        std::list<IdleHook*>::iterator member;  // in its address's list: guarded by addressMutex
        bool registered = false;
    };
    struct alignas(64) LoopIdle {
        std::mutex mutex;
        IdleHook* head = nullptr;  // waiting longest
        IdleHook* tail = nullptr;
        size_t count = 0;

        void Link(IdleHook& hook) {
            hook.prev = tail;
            hook.next = nullptr;
            (tail ? tail->next : head) = &hook;
            tail = &hook;
            hook.linked = true;
            ++count;
        }
        void Unlink(IdleHook& hook) {
            (hook.prev ? hook.prev->next : head) = hook.next;
            (hook.next ? hook.next->prev : tail) = hook.prev;
            hook.prev = hook.next = nullptr;
            hook.linked = false;
            --count;
        }
    };
    struct AddressState {
        size_t open = 0;
        std::list<IdleHook*> members;  // its connections, idle or not
    };

    // Under addressMutex: the connection that has waited longest, of one address or of all, taken
    // out of its loop's list; returns its eviction, or nothing when none waits.
    std::function<void()> ClaimIdle(const AddressState* only) {
        std::vector<std::unique_lock<std::mutex>> locks;
        locks.reserve(loopIdle.size());
        for (auto& loop : loopIdle) {
            locks.emplace_back(loop->mutex);
        }
        IdleHook* oldest = nullptr;
        auto consider = [&oldest](IdleHook* hook) {
            if (hook && hook->linked && (!oldest || hook->since < oldest->since)) {
                oldest = hook;
            }
        };
        if (only) {
            for (IdleHook* hook : only->members) {
                consider(hook);
            }
        } else {
            for (auto& loop : loopIdle) {
                consider(loop->head);
            }
        }
        if (!oldest) {
            return {};
        }
        loopIdle[oldest->loop]->Unlink(*oldest);
        return oldest->evict;
    }

    // A place for one more connection from address, or false when a cap is reached and no
    // connection waits idle whose place it could take.
    bool Admit(const std::string& address) {
        std::function<void()> eviction;
        {
            std::lock_guard lock(addressMutex);
            size_t open = stats.openConnections.load();
            auto [it, added] = perAddress.try_emplace(address);
            AddressState& state = it->second;
            if (state.open >= limits.maxConnectionsPerAddress) {
                eviction = ClaimIdle(&state);
                if (!eviction) {
                    ++stats.refusedPerAddress;
                    if (added) {
                        perAddress.erase(it);
                    }
                    return false;
                }
            } else if (open >= limits.maxConnections - limits.maxConnections / 10) {
                eviction = ClaimIdle(nullptr);
                if (!eviction && open >= limits.maxConnections) {
                    ++stats.refusedTotal;
                    if (added) {
                        perAddress.erase(it);
                    }
                    return false;
                }
            }
            ++state.open;
            ++stats.openConnections;
            ++stats.acceptedConnections;
        }
        if (eviction) {
            eviction();
        }
        return true;
    }

    // A connection Admit() let in, from its start to Release().
    void Register(const std::string& address, IdleHook& hook) {
        std::lock_guard lock(addressMutex);
        AddressState& state = perAddress[address];
        hook.member = state.members.insert(state.members.end(), &hook);
        hook.registered = true;
    }

    // On the connection's own loop only.
    void MarkIdle(IdleHook& hook) {
        LoopIdle& loop = *loopIdle[hook.loop];
        std::lock_guard lock(loop.mutex);
        if (!hook.linked) {
            hook.since = std::chrono::steady_clock::now();
            loop.Link(hook);
        }
    }
    void MarkBusy(IdleHook& hook) {
        LoopIdle& loop = *loopIdle[hook.loop];
        std::lock_guard lock(loop.mutex);
        if (hook.linked) {
            loop.Unlink(hook);
        }
    }

    void Release(const std::string& address, IdleHook& hook) {
        std::lock_guard lock(addressMutex);
        MarkBusy(hook);
        auto it = perAddress.find(address);
        if (it != perAddress.end()) {
            if (hook.registered) {
                it->second.members.erase(hook.member);
            }
            if (--it->second.open == 0) {
                perAddress.erase(it);
            }
        }
        --stats.openConnections;
    }

    uint64_t IdleCount() {
        uint64_t count = 0;
        for (auto& loop : loopIdle) {
            std::lock_guard lock(loop->mutex);
            count += loop->count;
        }
        return count;
    }

    // Memory of connections that are gone goes back to the system: after an attack of many
    // connections (TLS handshakes above all, tens of kilobytes each) the allocator would keep it.
    void TrimMemory() {
        trimTimer->expires_after(TrimInterval);
        trimTimer->async_wait([this](error_code ec) {
            if (ec || stopping) {
                return;
            }
            uint64_t open = stats.openConnections.load();
            if (peakSinceTrim > 256 && open < peakSinceTrim / 2) {
#ifdef __GLIBC__
                malloc_trim(0);
#endif
                peakSinceTrim = open;
            }
            TrimMemory();
        });
    }
    void NotePeak() {
        uint64_t open = stats.openConnections.load();
        uint64_t peak = peakSinceTrim.load(std::memory_order_relaxed);
        while (open > peak && !peakSinceTrim.compare_exchange_weak(peak, open, std::memory_order_relaxed)) {
        }
    }

    void Accept(Listener& listener);
    void OnAccept(Listener& listener, size_t loop, error_code ec, tcp::socket socket);

    FrontLimits limits;
    Handler handler;
    FrontStats stats;
    std::mutex addressMutex;
    std::unordered_map<std::string, AddressState> perAddress;
    std::vector<std::unique_ptr<LoopIdle>> loopIdle;  // one for each event loop
    std::atomic<uint64_t> peakSinceTrim{0};
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> inFlight{0};
    std::chrono::steady_clock::time_point lastDescriptorLog{};  // acceptors' thread only
    int reserveFd = -1;
    net::thread_pool workers;
    // Declared last so that they go first: connections still open hold on to the members above.
    using WorkGuard = net::executor_work_guard<net::io_context::executor_type>;
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<std::unique_ptr<WorkGuard>> keepRunning;
    std::atomic<size_t> nextContext{0};
    std::vector<std::unique_ptr<Listener>> listeners;
    std::optional<net::steady_timer> trimTimer;  // on the first loop

    // stop() makes run() return without finishing pending handlers. These, and the sessions they
    // hold, remain until the contexts are destroyed.
    void StopLoops() {
        for (auto& context : contexts) {
            context->stop();
        }
    }
};

namespace {

// One connection's life: wait for a request (idle limit), read its headers (total deadline) and
// body (total deadline), have a worker answer it, write the answer, and again while keep-alive
// holds. Derived gives the stream: plain TCP or TLS over TCP.
template <class Derived>
class Session {
public:
    Session(HttpFront::Impl& impl, size_t loop, std::string address, bool admin)
        : impl_(impl),
          address_(std::move(address)),
          key_(RateLimiter::AddressKey(address_)),
          admin_(admin),
          buffer_(ConnectionBufferBytes) {
        idleHook_.loop = loop;
        impl_.Register(key_, idleHook_);
    }
    ~Session() { impl_.Release(key_, idleHook_); }

protected:
    Derived& Self() { return static_cast<Derived&>(*this); }

    // From here until Busy() the connection may be closed to make room for a new one.
    void Idle() {
        waiting_ = true;
        if (!idleHook_.evict) {
            std::weak_ptr<Derived> weak = Self().shared_from_this();
            idleHook_.evict = [weak, executor = Self().Lowest().get_executor()] {
                net::post(executor, [weak] {
                    if (auto self = weak.lock(); self && self->waiting_) {
                        ++self->impl_.stats.evicted;
                        self->evicted_ = true;
                        self->Lowest().close();
                    }
                });
            };
        }
        impl_.MarkIdle(idleHook_);
    }
    void Busy() {
        waiting_ = false;
        impl_.MarkBusy(idleHook_);
    }
    // A wait for a request that ended without one: the idle limit, or the client went away.
    void CountIdleEnd(error_code ec) {
        if (ec == beast::error::timeout) {
            ++impl_.stats.idleClosed;
        }
    }

    void WaitForRequest() {
        if (impl_.stopping) {
            Self().Close();
            return;
        }
        if (buffer_.size() > 0) {
            NextPipelined(std::chrono::steady_clock::now(), std::chrono::milliseconds(10));
            return;
        }
        pipelinedInARow_ = 0;
        Idle();
        Self().Lowest().expires_after(impl_.limits.keepAliveIdle);
        Self().Stream().async_read_some(buffer_.prepare(4096),
                                        [self = Self().shared_from_this()](error_code ec, size_t bytes) {
                                            self->Busy();
                                            if (ec) {
                                                self->CountIdleEnd(ec);
                                                return;
                                            }
                                            self->buffer_.commit(bytes);
                                            self->ReadHeader();
                                        });
    }

    // The next request is already in the buffer (see PipelineBurst).
    void NextPipelined(std::chrono::steady_clock::time_point since, std::chrono::milliseconds poll) {
        int unread = 0;
        bool backlog = ::ioctl(Self().Lowest().socket().native_handle(), SIOCOUTQ, &unread) == 0 &&
                       unread > UnreadAnswerBytes;
        if (backlog && std::chrono::steady_clock::now() - since > impl_.limits.writeDeadline) {
            ++impl_.stats.unreadAnswers;
            return;  // nothing holds the connection any more: it closes
        }
        bool burst = !backlog && ++pipelinedInARow_ > PipelineBurst;
        if (backlog || burst) {
            if (burst) {
                pipelinedInARow_ = 0;
            }
            if (!pause_) {
                pause_.emplace(Self().Lowest().get_executor());
            }
            pause_->expires_after(backlog ? poll : PipelinePause);
            pause_->async_wait([self = Self().shared_from_this(), since, backlog, poll](error_code ec) {
                if (!ec) {
                    self->NextPipelined(backlog ? since : std::chrono::steady_clock::now(),
                                        backlog ? std::min(poll * 2, UnreadAnswerPoll) : poll);
                }
            });
            return;
        }
        net::post(Self().Lowest().get_executor(), [self = Self().shared_from_this()] { self->ReadHeader(); });
    }

    void ReadHeader() {
        // A Beast parser handles a single message, so each request gets a new one, and the limits
        // must be set on it again.
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(impl_.limits.maxHeaderBytes));
        parser_->body_limit(impl_.limits.maxBodyBytes);
        // Set once for the whole header, not per read, so a client sending a byte at a time does
        // not extend it.
        Self().Lowest().expires_after(impl_.limits.headerDeadline);
        http::async_read_header(
            Self().Stream(), buffer_, *parser_,
            [self = Self().shared_from_this()](error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(error_code ec) {
        if (ec) {
            Refuse(ec, "headers");
            return;
        }
        auto& header = parser_->get();
        // The client holds its body back until told to go on, so the interim line must be sent
        // before reading. When the parser is already done there is no body to ask for.
        if (!parser_->is_done() && beast::iequals(header[http::field::expect], "100-continue")) {
            Self().Lowest().expires_after(impl_.limits.writeDeadline);
            // The size less one leaves out the terminating zero of the character array.
            net::async_write(Self().Stream(), net::buffer(ContinueLine, sizeof ContinueLine - 1),
                             [self = Self().shared_from_this()](error_code ec, size_t) {
                                 if (!ec) {
                                     self->ReadBody();
                                 }
                             });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        // A request without a body is complete after its headers; it goes on without a further
        // read or a body deadline.
        if (parser_->is_done()) {
            Dispatch();
            return;
        }
        Self().Lowest().expires_after(impl_.limits.bodyDeadline);
        http::async_read(Self().Stream(), buffer_, *parser_,
                         [self = Self().shared_from_this()](error_code ec, size_t) {
                             if (ec) {
                                 self->Refuse(ec, "body");
                                 return;
                             }
                             self->Dispatch();
                         });
    }

    // A request that cannot be read whole: closed after a 400 when it was malformed, silently
    // when the client went away or ran out of time.
    void Refuse(error_code ec, const char* part) {
        if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset ||
            ec == net::error::operation_aborted) {
            return;
        }
        if (ec == beast::error::timeout) {
            ++impl_.stats.deadlineClosed;
            return;
        }
        // Counted by reason, and summed up in the log once a minute by the server: a warning
        // each would let a flood of bad requests fill the log.
        ++(ec == http::error::body_limit     ? impl_.stats.bodyTooLarge
           : ec == http::error::header_limit ? impl_.stats.headersTooLarge
                                             : impl_.stats.malformed);
        if (ServerLog::Enabled(ServerLog::Level::Debug)) {
            std::string why =
                ec == http::error::body_limit
                    ? "body larger than " + std::to_string(impl_.limits.maxBodyBytes) + " bytes"
                : ec == http::error::header_limit
                    ? "headers larger than " + std::to_string(impl_.limits.maxHeaderBytes) + " bytes"
                    : ec.message();
            ServerLog::Debug("rejected request from " + ServerLog::Printable(address_) + ": " + part + ": " +
                             why);
        }
        keepAlive_ = false;
        version_ = 11;
        HttpReply reply;
        reply.status = 400;
        reply.body = "bad request";
        ++impl_.inFlight;
        Write(std::move(reply));
    }

    void Dispatch() {
        auto message = parser_->release();
        parser_.reset();
        keepAlive_ = message.keep_alive();
        version_ = message.version();
        HttpRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.body = std::move(message.body());
        request.remoteAddress = address_;
        request.acceptEncoding = std::string(message[http::field::accept_encoding]);
        request.ifNoneMatch = std::string(message[http::field::if_none_match]);
        request.range = std::string(message[http::field::range]);
        request.ifRange = std::string(message[http::field::if_range]);
        request.adminListener = admin_;
        Self().Lowest().expires_never();
        ++impl_.inFlight;
        auto self = Self().shared_from_this();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        HttpFront::Respond respond = [self, answered](HttpReply reply) {
            if (answered->exchange(true)) {
                return;
            }
            // Inline when already on this connection's loop, queued to it otherwise.
            net::dispatch(self->Lowest().get_executor(),
                          [self, reply = std::move(reply)]() mutable { self->Write(std::move(reply)); });
        };
        try {
            impl_.handler(std::move(request), respond);
        } catch (const std::exception& e) {
            ServerLog::Error(std::string("request failed: ") + e.what());
            HttpReply reply;
            reply.status = 500;
            reply.body = "internal error";
            respond(std::move(reply));
        }
    }

    void Write(HttpReply reply) {
        auto& response = response_.emplace(static_cast<http::status>(reply.status), version_);
        response.set(http::field::content_type, reply.contentType);
        for (auto& [name, value] : reply.headers) {
            response.set(name, value);
        }
        bool keep = keepAlive_ && !impl_.stopping;
        response.keep_alive(keep);
        file_ = std::move(reply.file);
        if (file_) {
            response.content_length(file_->length);  // the headers go first, the file after
        } else if (reply.headLength) {
            response.content_length(*reply.headLength);
        } else {
            response.body() = std::move(reply.body);
            response.prepare_payload();
        }
        Self().Lowest().expires_after(impl_.limits.writeDeadline);
        http::async_write(Self().Stream(), response,
                          [self = Self().shared_from_this(), keep](error_code ec, size_t) {
                              self->response_.reset();
                              if (ec) {
                                  self->Abandon(ec == beast::error::timeout);
                                  return;
                              }
                              if (self->file_) {
                                  self->fileSent_ = 0;
                                  self->windowBytes_ = 0;
                                  self->windowStart_ = std::chrono::steady_clock::now();
                                  self->SendFilePiece(keep);
                                  return;
                              }
                              self->Answered(keep);
                          });
    }

    void Answered(bool keep) {
        --impl_.inFlight;
        if (!keep) {
            Self().Close();
            return;
        }
        WaitForRequest();
    }

    // An answer that cannot be sent whole: the connection is dropped (no more operations hold the
    // session), and a client cut off in a file can resume it with a range.
    void Abandon(bool tooSlow) {
        --impl_.inFlight;
        file_.reset();
        if (tooSlow) {
            ++impl_.stats.deadlineClosed;
        }
    }

    // The size of one piece of a file body: small enough that a client at the minimum rate takes
    // it within a window, so that a piece's own timer never cuts off a client the rate lets pass.
    size_t FilePieceBytes() const {
        double perWindow = static_cast<double>(impl_.limits.minSendRate) *
                           std::chrono::duration<double>(impl_.limits.sendRateWindow).count();
        return static_cast<size_t>(std::clamp(perWindow, 4096.0, 65536.0));
    }

    // Sends the file body one piece at a time. Each piece must go out within a window, and each
    // window must carry at least minSendRate bytes a second on average. Read on the connection's
    // thread: web files are few and stay in the page cache, so a read is a copy, not a wait.
    void SendFilePiece(bool keep) {
        uint64_t left = file_->length - fileSent_;
        if (left == 0) {
            file_.reset();
            piece_ = {};
            Answered(keep);
            return;
        }
        if (impl_.stopping) {
            Abandon(false);  // a stop does not wait for a slow download; it can resume
            return;
        }
        size_t want = static_cast<size_t>(std::min<uint64_t>(left, FilePieceBytes()));
        piece_.resize(want);
        ssize_t got = -1;
        do {
            got = ::pread(file_->fd, piece_.data(), want, static_cast<off_t>(file_->offset + fileSent_));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // The file shrank or the disk failed after the headers went out: the client sees a
            // short body, as after a broken link, and asks again.
            ServerLog::Warn("cannot read a web file while sending it to " + ServerLog::Printable(address_));
            Abandon(false);
            return;
        }
        Self().Lowest().expires_after(impl_.limits.sendRateWindow);
        net::async_write(Self().Stream(), net::buffer(piece_.data(), static_cast<size_t>(got)),
                         [self = Self().shared_from_this(), keep](error_code ec, size_t sent) {
                             if (ec) {
                                 self->Abandon(ec == beast::error::timeout);
                                 return;
                             }
                             self->fileSent_ += sent;
                             self->windowBytes_ += sent;
                             auto now = std::chrono::steady_clock::now();
                             auto elapsed = now - self->windowStart_;
                             if (elapsed >= self->impl_.limits.sendRateWindow) {
                                 double needed = static_cast<double>(self->impl_.limits.minSendRate) *
                                                 std::chrono::duration<double>(elapsed).count();
                                 if (static_cast<double>(self->windowBytes_) < needed) {
                                     self->Abandon(true);
                                     return;
                                 }
                                 self->windowStart_ = now;
                                 self->windowBytes_ = 0;
                             }
                             self->SendFilePiece(keep);
                         });
    }

    HttpFront::Impl& impl_;
    std::string address_;
    std::string key_;  // what the connection caps count it under
    bool admin_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    HttpFront::Impl::IdleHook idleHook_;
    bool waiting_ = false;  // between Idle() and Busy(); this connection's loop only
    bool evicted_ = false;
    std::optional<net::steady_timer> pause_;  // pipelined requests waiting their turn
    int pipelinedInARow_ = 0;
    std::shared_ptr<FileSlice> file_;  // the file body being sent, if any
    std::vector<char> piece_;
    uint64_t fileSent_ = 0;
    uint64_t windowBytes_ = 0;
    std::chrono::steady_clock::time_point windowStart_{};
    bool keepAlive_ = false;
    unsigned version_ = 11;
};

class PlainSession : public Session<PlainSession>, public std::enable_shared_from_this<PlainSession> {
public:
    PlainSession(HttpFront::Impl& impl, size_t loop, tcp::socket&& socket, std::string address, bool admin)
        : Session(impl, loop, std::move(address), admin), stream_(std::move(socket)) {}

    void Start() {
        // The accept handler runs on loop 0, while this connection may belong to another. Its
        // state has no lock, so the first step already has to run on its own loop.
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
    }
    beast::tcp_stream& Lowest() { return stream_; }
    beast::tcp_stream& Stream() { return stream_; }
    void Close() {
        error_code ec;
        // Ends only the sending side, so that the client sees the end of the answer; the socket
        // itself closes with the session.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

private:
    friend class Session<PlainSession>;
    beast::tcp_stream stream_;
};

class TlsSession : public Session<TlsSession>, public std::enable_shared_from_this<TlsSession> {
public:
    TlsSession(HttpFront::Impl& impl, size_t loop, tcp::socket&& socket, ssl::context& context,
               std::string address, bool admin)
        : Session(impl, loop, std::move(address), admin), context_(context), tcp_(std::move(socket)) {}

    // The TLS state (about 90 KB with its buffers) is made only once the client's first handshake
    // record (its hello, a few hundred bytes) has arrived whole: until the first byte the
    // connection is a socket and a timer and counts as idle, then it waits for the rest of the
    // record within the header deadline, peeking at it without taking it from the socket. So
    // thousands of connections that stop half way through their hello cost the server little.
    void Start() {
        net::dispatch(tcp_.get_executor(), [self = shared_from_this()] {
            self->Idle();
            self->firstByte_.emplace(self->tcp_.get_executor());
            self->firstByte_->expires_after(self->impl_.limits.keepAliveIdle);
            self->firstByte_->async_wait([self](error_code ec) {
                if (!ec && self->waiting_) {
                    ++self->impl_.stats.idleClosed;
                    error_code ignored;
                    self->tcp_.socket().close(ignored);
                }
            });
            self->tcp_.socket().async_wait(tcp::socket::wait_read, [self](error_code ec) {
                self->firstByte_->cancel();
                self->Busy();
                if (ec || !self->tcp_.socket().is_open()) {
                    return;  // idle too long or closed to make room (both counted), or gone
                }
                self->firstByte_->expires_after(self->impl_.limits.headerDeadline);
                self->firstByte_->async_wait([self](error_code ec) {
                    if (!ec && !self->stream_) {
                        ++self->impl_.stats.deadlineClosed;
                        error_code ignored;
                        self->tcp_.socket().close(ignored);
                    }
                });
                self->AwaitHello(std::chrono::milliseconds(5));
            });
        });
    }
    beast::tcp_stream& Lowest() { return stream_ ? beast::get_lowest_layer(*stream_) : tcp_; }
    beast::ssl_stream<beast::tcp_stream>& Stream() { return *stream_; }
    void Close() {
        Lowest().expires_after(std::chrono::seconds(2));
        stream_->async_shutdown([self = shared_from_this()](error_code) {});
    }

private:
    friend class Session<TlsSession>;

    // Waits until the first TLS record has arrived whole (or the bytes cannot be one), then
    // hands over to the TLS layer, which reads them again from the socket. Looked at again after
    // `poll`, twice as long each time up to half a second: bytes left in the socket keep it
    // readable, so waiting for readability would never rest. A hello in one packet, as nearly
    // all are, waits for nothing.
    void AwaitHello(std::chrono::milliseconds poll) {
        if (!tcp_.socket().is_open()) {
            return;  // closed by the deadline
        }
        constexpr size_t RecordHead = 5;
        constexpr size_t MaxRecord = RecordHead + 16384 + 2048;
        unsigned char head[RecordHead];
        ssize_t got = ::recv(tcp_.socket().native_handle(), head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            firstByte_->cancel();
            return;  // gone
        }
        size_t need = RecordHead;
        if (got == static_cast<ssize_t>(RecordHead)) {
            // A handshake record: type 22, then the version, then its length. Anything else is
            // left to the TLS layer to refuse.
            need = head[0] == 22 ? std::min(MaxRecord, RecordHead + (size_t{head[3]} << 8 | head[4])) : 0;
        }
        int queued = 0;
        if (need == 0 || (::ioctl(tcp_.socket().native_handle(), FIONREAD, &queued) == 0 &&
                          static_cast<size_t>(queued) >= need)) {
            Handshake();
            return;
        }
        if (!helloPoll_) {
            helloPoll_.emplace(tcp_.get_executor());
        }
        helloPoll_->expires_after(poll);
        helloPoll_->async_wait([self = shared_from_this(), poll](error_code ec) {
            if (!ec) {
                self->AwaitHello(std::min(poll * 2, std::chrono::milliseconds(500)));
            }
        });
    }

    void Handshake() {
        firstByte_->cancel();
        stream_.emplace(std::move(tcp_), context_);
        // The handshake is part of the first request's deadline.
        Lowest().expires_after(impl_.limits.headerDeadline);
        stream_->async_handshake(ssl::stream_base::server, [self = shared_from_this()](error_code ec) {
            if (ec) {
                if (ec == beast::error::timeout) {
                    ++self->impl_.stats.deadlineClosed;
                }
                return;
            }
            self->WaitForRequest();
        });
    }

    ssl::context& context_;
    beast::tcp_stream tcp_;  // until the handshake begins
    std::optional<net::steady_timer> firstByte_;
    std::optional<net::steady_timer> helloPoll_;
    std::optional<beast::ssl_stream<beast::tcp_stream>> stream_;
};

}  // namespace

void HttpFront::Impl::Accept(Listener& listener) {
    size_t loop = nextContext.fetch_add(1, std::memory_order_relaxed) % contexts.size();
    listener.acceptor.async_accept(*contexts[loop],
                                   [this, &listener, loop](error_code ec, tcp::socket socket) {
                                       OnAccept(listener, loop, ec, std::move(socket));
                                   });
}

void HttpFront::Impl::OnAccept(Listener& listener, size_t loop, error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !listener.acceptor.is_open()) {
        return;
    }
    if (ec) {
        // By number: comparing with an error enum goes through a virtual call of Boost's error
        // categories that the undefined-behaviour checker refuses.
        if (ec.value() == EMFILE || ec.value() == ENFILE) {
            // Logged once, then at most once a minute while it lasts; every time is counted.
            uint64_t times = ++stats.descriptorExhausted;
            auto now = std::chrono::steady_clock::now();
            if (times == 1 || now - lastDescriptorLog > std::chrono::minutes(1)) {
                lastDescriptorLog = now;
                ServerLog::Error("out of file descriptors: new connections are refused until some close (" +
                                 std::to_string(times) +
                                 " so far; raise LimitNOFILE / ulimit -n, or lower the connection caps)");
            }
            // The waiting connection would make every accept fail again at once: give up the spare
            // descriptor to take it and close it, so the client is told instead of left waiting.
            if (reserveFd >= 0) {
                ::close(reserveFd);
                int shed = ::accept4(listener.acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
                if (shed >= 0) {
                    ::close(shed);
                }
                reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            }
        } else {
            ServerLog::Warn("accepting a connection on " + listener.name + " failed: " + ec.message());
        }
        // A short pause so that a lasting error does not spin a core.
        listener.retry.expires_after(std::chrono::milliseconds(10));
        listener.retry.async_wait([this, &listener](error_code) {
            if (!stopping) {
                Accept(listener);
            }
        });
        return;
    }
    std::string address = AddressText(socket);
    if (stopping || !Admit(RateLimiter::AddressKey(address))) {
        error_code ignored;
        socket.close(ignored);
    } else {
        NotePeak();
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        if (listener.tls) {
            std::make_shared<TlsSession>(*this, loop, std::move(socket), *listener.tls, std::move(address),
                                         listener.admin)
                ->Start();
        } else {
            std::make_shared<PlainSession>(*this, loop, std::move(socket), std::move(address), listener.admin)
                ->Start();
        }
    }
    Accept(listener);
}

HttpFront::HttpFront(FrontLimits limits, Handler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

// The workers are joined while impl_ still exists, since a task under way may call respond and
// needs the loops and counters. Run is not waited for, so it must have returned before the object
// is destroyed.
HttpFront::~HttpFront() {
    impl_->stopping = true;
    impl_->StopLoops();
    impl_->workers.join();
}

bool HttpFront::Listen(const std::string& host, int port, const TlsFiles* tls, bool admin, std::string& error,
                       int& boundPort) {
    std::string where = host + ":" + (port == 0 ? std::string("any port") : std::to_string(port));
    auto listener = std::make_unique<Listener>(*impl_->contexts[0]);
    listener->admin = admin;
    if (tls) {
        auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
        context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                             ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                             ssl::context::single_dh_use);
        error_code certError;
        error_code keyError;
        context->use_certificate_chain_file(tls->certFile, certError);
        context->use_private_key_file(tls->keyFile, ssl::context::pem, keyError);
        if (certError || keyError || SSL_CTX_check_private_key(context->native_handle()) != 1) {
            error = "cannot load the TLS certificate " + tls->certFile + " with the key " + tls->keyFile +
                    " (not PEM, or the key does not match)";
            return false;
        }
        // Buffers of a connection between two reads or writes go back to the allocator.
        SSL_CTX_set_mode(context->native_handle(), SSL_MODE_RELEASE_BUFFERS);
        listener->tls = std::move(context);
    }
    error_code ec;
    net::ip::address address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        tcp::resolver resolver(*impl_->contexts[0]);
        auto results = resolver.resolve(host, "", ec);
        if (ec || results.empty()) {
            error = "cannot listen on " + where + " (not an address of this machine)";
            return false;
        }
        address = results.begin()->endpoint().address();
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = listener->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        // The longest queue the kernel allows, so a crowd connecting at once is not turned away.
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = "cannot listen on " + where + " (in use, or not an address of this machine)";
        return false;
    }
    boundPort = acceptor.local_endpoint().port();
    listener->name = host + ":" + std::to_string(boundPort);
    impl_->Accept(*listener);
    impl_->listeners.push_back(std::move(listener));
    return true;
}

void HttpFront::Run() {
    if (impl_->stopping) {
        return;
    }
    // A handler that throws would end its loop and leave its connections unserved: logged, and
    // the loop goes on.
    auto runLoop = [](net::io_context& context) {
        for (;;) {
            try {
                context.run();
                return;
            } catch (const std::exception& e) {
                ServerLog::Error(std::string("connection thread: ") + e.what());
            }
        }
    };
    net::post(*impl_->contexts[0], [impl = impl_.get()] { impl->TrimMemory(); });
    std::vector<std::thread> threads;
    for (size_t i = 1; i < impl_->contexts.size(); ++i) {
        threads.push_back(StartNamedThread(
            "lb-connections", [&runLoop, context = impl_->contexts[i].get()] { runLoop(*context); }));
    }
    runLoop(*impl_->contexts[0]);
    for (auto& thread : threads) {
        thread.join();
    }
}

void HttpFront::Stop() {
    if (impl_->stopping.exchange(true)) {
        impl_->StopLoops();
        return;
    }
    net::post(*impl_->contexts[0], [impl = impl_.get()] {
        impl->trimTimer->cancel();
        for (auto& listener : impl->listeners) {
            error_code ignored;
            listener->acceptor.close(ignored);
            listener->retry.cancel();
        }
    });
    // The requests already read are answered; the wait is bounded in case a store hangs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (impl_->inFlight.load() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    impl_->StopLoops();
}

// Tasks should not throw: the catch in Run covers only the event loops, not this pool. A task that
// answers a request calls respond, which moves the write back to the connection's loop.
void HttpFront::Offload(std::function<void()> task) {
    net::post(impl_->workers, [task = std::move(task)] {
        // The pool starts its threads itself: each is named by the first task it runs.
        thread_local bool named = false;
        if (!named) {
            NameThisThread("lb-worker");
            named = true;
        }
        task();
    });
}

// A reference to the live counters, which go on changing while the caller reads them.
const FrontStats& HttpFront::Stats() const {
    return impl_->stats;
}

uint64_t HttpFront::IdleConnections() const {
    return impl_->IdleCount();
}

// The limits in force: where ioThreads was given as 0, this shows the number of loops actually
// chosen.
const FrontLimits& HttpFront::Limits() const {
    return impl_->limits;
}

}  // namespace dh
