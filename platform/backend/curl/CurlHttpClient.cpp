/*
 * Sends GET and form POST requests through curl and reports each result on an HttpRequest shared
 * with the caller. Get and PostForm hand the work to Impl::Start, which checks the URL, sets up an
 * easy handle and adds it to the one multi handle. Nothing moves until Poll runs: it drops
 * abandoned transfers, lets curl work, then passes finished ones through Complete and Remove. The
 * list of transfers owns every buffer curl points into, so a handle is released before its list
 * entry goes. Loopback http and https take different proxy and redirect settings.
 */
#include "platform/backend/curl/CurlHttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"
#include "platform/net/TextDecoding.h"
#include "platform/net/UrlEncoding.h"

namespace dh {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Decides from the text alone, without a name lookup: a name other than localhost is not loopback,
// even if it would resolve to 127.0.0.1.
bool IsLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), Lower);
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    // An IPv6 host in a URL stands in brackets, which inet_pton does not accept, so "[::1]"
    // becomes "::1" before parsing.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

struct UrlHandleDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// An empty refusal means the handle may be used. A refused URL can still carry a handle, so
// callers must test refusal and not the handle.
struct CheckedUrl {
    UrlHandle handle;
    bool plainHttp = false;
    std::string refusal;
};

// Parses once; the transfer is handed this very parse (CURLOPT_CURLU), so what was checked is
// exactly what is fetched.
CheckedUrl CheckUrl(const std::string& url) {
    CheckedUrl checked;
    checked.handle.reset(curl_url());
    if (!checked.handle) {
        checked.refusal = "out of memory";
        return checked;
    }
    // With no flags curl guesses no scheme, so "example.com/a" fails here. A scheme this curl does
    // not know fails here too, and gets this message rather than the one about http and https.
    if (curl_url_set(checked.handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        checked.refusal = "not a valid absolute URL";
        return checked;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    // A part that cannot be read leaves its pointer null and turns into an empty string below. The
    // strings belong to curl, so they are copied before curl_free.
    curl_url_get(checked.handle.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(checked.handle.get(), CURLUPART_HOST, &host, 0);
    std::string schemeText = scheme ? scheme : "";
    std::string hostText = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    std::transform(schemeText.begin(), schemeText.end(), schemeText.begin(), Lower);
    if (schemeText == "http") {
        checked.plainHttp = true;
        if (!IsLoopbackHost(hostText))
            checked.refusal =
                "plain http is allowed only to this machine (127.0.0.0/8, ::1, localhost); use https";
    } else if (schemeText != "https") {
        checked.refusal = "only http and https are supported";
    } else if (hostText.empty()) {
        checked.refusal = "no host";
    }
    return checked;
}

}  // namespace

struct CurlHttpClient::Impl {
    // Everything one transfer needs while curl works on it. Curl keeps raw pointers to this object
    // and its buffers, so it lives on the heap behind a unique_ptr and stays put when the vector
    // grows.
    struct Transfer {
        CURL* easy = nullptr;
        // Curl does not copy this handle, so it has to outlive the easy handle that uses it.
        UrlHandle url;
        // Weak on purpose: the caller's shared_ptr keeps the request alive, and letting go of it
        // is how a caller abandons a transfer.
        std::weak_ptr<HttpRequest> request;
        std::string method;
        std::string urlText;
        std::string body;
        // CURLOPT_POSTFIELDS keeps only a pointer, so the text must stay here unchanged until the
        // transfer ends.
        std::string postBody;
        curl_slist* headers = nullptr;
        std::size_t maxBody = 0;
        bool plainHttp = false;
        // Set by OnBody. Curl itself reports such an abort only as a write error, so Complete
        // needs this flag to name the real cause.
        bool oversize = false;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    Settings settings;
    std::string caBlob;  // bundle + extra CA, when an extra CA is set (curl copies it per transfer)
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;

    // Curl calls this for each piece of the body. With a limit of 1048576 and 1048000 bytes held,
    // a piece of 576 still fits and one of 577 ends the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (transfer->body.size() + bytes > transfer->maxBody) {
            transfer->oversize = true;
            return 0;  // aborts the transfer
        }
        transfer->body.append(data, bytes);
        return bytes;
    }

    // Joins the bundle and the extra CA in memory, because the blob is handed over in place of the
    // bundle file. Without an extra CA the blob stays empty and Start passes the bundle's path
    // instead.
    void LoadCaBlob() {
        caBlob.clear();
        if (settings.extraCaFile.empty())
            return;
        for (const std::string& file : {settings.caBundle, settings.extraCaFile}) {
            if (file.empty())
                continue;
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                Log::Write("http: cannot read the certificate file " + file);
                // One unreadable file does not discard the other; its certificates are still used.
                continue;
            }
            caBlob.append(std::istreambuf_iterator<char>(in), {});
            // Keeps the last line of one PEM file apart from the first line of the next when the
            // file lacks a final newline.
            caBlob += '\n';
        }
    }

    // Returns a request in every case; on a refusal or a setup failure it has already been failed
    // and no transfer is listed. Requires a working multi handle, which Get and PostForm check
    // first.
    std::shared_ptr<HttpRequest> Start(const std::string& method, const std::string& url,
                                       std::string postBody) {
        auto request = std::make_shared<HttpRequest>(method, url);
        CheckedUrl checked = CheckUrl(url);
        if (!checked.refusal.empty()) {
            Log::Write("http: refused " + method + " " + url + ": " + checked.refusal);
            request->FailConnection(checked.refusal);
            return request;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->easy = curl_easy_init();
        if (!transfer->easy) {
            Log::Write("http: cannot start " + method + " " + url + ": out of memory");
            request->FailConnection("out of memory");
            return request;
        }
        transfer->url = std::move(checked.handle);
        transfer->request = request;
        transfer->method = method;
        transfer->urlText = url;
        transfer->plainHttp = checked.plainHttp;
        transfer->maxBody = settings.maxBodyBytes;
        transfer->postBody = std::move(postBody);

        CURL* easy = transfer->easy;
        curl_easy_setopt(easy, CURLOPT_CURLU, transfer->url.get());
        // Lets Poll find its way back from a finished easy handle to this Transfer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        // Keeps curl from using signals for its timeouts, as those would act on the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
        // Stops a response early when the server announces too large a size; OnBody counts the
        // bytes for those that announce none.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (caBlob.empty()) {
            if (!settings.caBundle.empty())
                curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caBundle.c_str());
        } else {
            // The copy matters: SetExtraCaFile may rebuild caBlob while this transfer is still
            // running.
            curl_blob blob{caBlob.data(), caBlob.size(), CURL_BLOB_COPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        }
        if (transfer->plainHttp) {
            // Loopback traffic must stay on this machine: no proxy from the environment, and no
            // redirect that could lead elsewhere.
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        } else {
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            // A redirect from https to plain http fails, even one to loopback. With the limit
            // below, a sixth redirect fails as well; both reach Complete as curl errors.
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        }
        if (method == "POST") {
            transfer->headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
            // Without this curl waits for a "100 Continue" on larger bodies.
            transfer->headers = curl_slist_append(transfer->headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->postBody.c_str());
            // The explicit size makes curl send exactly this many bytes instead of measuring up to
            // the first zero byte.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(transfer->postBody.size()));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        CURLMcode added = curl_multi_add_handle(multi, easy);
        if (added != CURLM_OK) {
            Log::Write("http: cannot start " + method + " " + url + ": " + curl_multi_strerror(added));
            request->FailConnection(curl_multi_strerror(added));
            // The handle never joined the multi handle, so it must not be removed from it. The
            // Transfer itself is freed on return.
            Release(*transfer, false);
            return request;
        }
        transfers.push_back(std::move(transfer));
        return request;
    }

    // Frees what curl holds for a transfer; the Transfer object itself goes with its vector slot.
    void Release(Transfer& transfer, bool inMulti) {
        if (transfer.easy) {
            // A handle has to leave the multi handle before it is cleaned up.
            if (inMulti)
                curl_multi_remove_handle(multi, transfer.easy);
            curl_easy_cleanup(transfer.easy);
            transfer.easy = nullptr;
        }
        curl_slist_free_all(transfer.headers);
        transfer.headers = nullptr;
    }

    void Remove(Transfer* done) {
        auto it =
            std::find_if(transfers.begin(), transfers.end(), [&](const auto& t) { return t.get() == done; });
        if (it == transfers.end())
            return;
        // Release comes before erase, since erasing destroys the URL, body and error buffers the
        // easy handle still refers to.
        Release(**it, true);
        transfers.erase(it);
    }

    void Fail(Transfer& transfer, HttpRequest& request, const std::string& error) {
        Log::Write("http: " + transfer.method + " " + transfer.urlText + " failed: " + error);
        request.FailConnection(error);
    }

    // Turns curl's result into the request's outcome, checking size, then transport errors, then
    // text decoding, then the HTTP status. It leaves the Transfer in place; Poll removes it
    // afterwards.
    void Complete(Transfer& transfer, CURLcode result) {
        // Holding the lock keeps the request alive to the end of this function, even if its last
        // holder lets go meanwhile.
        std::shared_ptr<HttpRequest> request = transfer.request.lock();
        if (!request)
            return;
        if (transfer.oversize || result == CURLE_FILESIZE_EXCEEDED) {
            Fail(transfer, *request,
                 "the response body is larger than " + std::to_string(transfer.maxBody) + " bytes");
            return;
        }
        if (result != CURLE_OK) {
            // The error buffer usually says more than the general text for the code, but curl may
            // leave it empty.
            std::string detail = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(result);
            Fail(transfer, *request, result == CURLE_OPERATION_TIMEDOUT ? "timed out: " + detail : detail);
            return;
        }
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        char* contentType = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_TYPE, &contentType);
        std::string charset = TextDecoding::CharsetOf(contentType ? contentType : "");
        TextDecoding::Result text = TextDecoding::ToUtf8(transfer.body, charset);
        if (!text.ok) {
            Fail(transfer, *request, "cannot read the response: " + text.error);
            return;
        }
        if (text.repaired)
            Log::Write("http: the response of " + transfer.method + " " + transfer.urlText +
                       " holds bytes that are not valid " +
                       (charset.empty() ? std::string("utf-8") : charset) + "; they were replaced");
        HttpResponse response;
        response.status = status;
        response.body = std::move(text.text);
        // Index 0 takes the first such header, and -1 means the last response of a redirect chain.
        // The value belongs to the easy handle, so it is read before Remove.
        curl_header* retryAfter = nullptr;
        if (curl_easy_header(transfer.easy, "Retry-After", 0, CURLH_HEADER, -1, &retryAfter) == CURLHE_OK &&
            retryAfter && retryAfter->value)
            response.retryAfterSeconds = RetryAfterSeconds(retryAfter->value);
        // Error answers keep their decoded body, status and retry delay: a 503 arrives as
        // HttpError with its text. A 302 from loopback lands in the next branch, since redirects
        // are off there.
        if (status >= 400) {
            response.outcome = HttpResponse::Outcome::HttpError;
            response.error = "HTTP status " + std::to_string(status);
        } else if (status >= 300) {
            // A redirect we may not follow: its body is not what was asked for.
            response.outcome = HttpResponse::Outcome::HttpError;
            response.error = "redirect (HTTP status " + std::to_string(status) + ") not followed";
        } else {
            response.outcome = HttpResponse::Outcome::Success;
        }
        if (response.outcome != HttpResponse::Outcome::Success)
            Log::Write("http: " + transfer.method + " " + transfer.urlText + " answered " + response.error);
        request->Finish(std::move(response));
    }
};

namespace {
// Shared by the constructor and RefusalOf, so curl's global setup runs once per process whichever
// comes first.
std::once_flag curlInitOnce;
}

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Settings{}) {}

CurlHttpClient::CurlHttpClient(Settings settings) : impl_(std::make_unique<Impl>()) {
    std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->settings = std::move(settings);
    if (impl_->settings.caBundle.empty()) {
        impl_->settings.caBundle = FindSystemBundle(
            [](const std::string& file) {
                // The error_code form returns false for an unreadable path instead of throwing.
                std::error_code ec;
                return std::filesystem::is_regular_file(file, ec);
            },
            std::getenv("SSL_CERT_FILE"));
    }
    impl_->LoadCaBlob();
    impl_->multi = curl_multi_init();
    if (!impl_->multi)
        Log::Write("http: cannot start the network layer; every request will fail");
}

CurlHttpClient::~CurlHttpClient() {
    // Easy handles must be out of the multi handle before it is cleaned up, and requests still
    // held elsewhere learn that they were cancelled.
    CancelAll();
    if (impl_->multi)
        curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<HttpRequest> CurlHttpClient::Get(const std::string& url) {
    if (!impl_->multi) {
        auto request = std::make_shared<HttpRequest>("GET", url);
        request->FailConnection("no network layer");
        return request;
    }
    return impl_->Start("GET", url, "");
}

std::shared_ptr<HttpRequest> CurlHttpClient::PostForm(const std::string& url, const FormFields& fields) {
    if (!impl_->multi) {
        auto request = std::make_shared<HttpRequest>("POST", url);
        request->FailConnection("no network layer");
        return request;
    }
    return impl_->Start("POST", url, UrlEncoding::EncodeForm(fields));
}

void CurlHttpClient::Poll() {
    if (!impl_->multi)
        return;
    // Requests nobody holds any more are dropped before they use the network again.
    for (size_t i = 0; i < impl_->transfers.size();) {
        // Remove shifts the following entries down, so the index advances only when nothing was
        // removed.
        if (impl_->transfers[i]->request.expired())
            impl_->Remove(impl_->transfers[i].get());
        else
            ++i;
    }
    if (impl_->transfers.empty())
        return;
    // The count of running transfers is not needed; finished ones are collected from the message
    // queue below.
    int running = 0;
    CURLMcode rc = curl_multi_perform(impl_->multi, &running);
    if (rc != CURLM_OK)
        Log::Write(std::string("http: network layer error: ") + curl_multi_strerror(rc));
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(impl_->multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Impl::Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // Copied out because the message becomes invalid once Remove takes its handle out of the
        // multi handle.
        CURLcode result = message->data.result;
        if (!transfer)
            continue;
        impl_->Complete(*transfer, result);
        impl_->Remove(transfer);
    }
}

void CurlHttpClient::CancelAll() {
    std::vector<std::unique_ptr<Impl::Transfer>> cancelled;
    // Emptying the list first makes InFlight return 0 while requests are being failed, and keeps
    // this loop off the live list if a new transfer is started meanwhile.
    cancelled.swap(impl_->transfers);
    for (auto& transfer : cancelled) {
        if (auto request = transfer->request.lock())
            request->FailConnection("cancelled");
        impl_->Release(*transfer, true);
    }
}

std::string CurlHttpClient::FindSystemBundle(const std::function<bool(const std::string&)>& isFile,
                                             const char* sslCertFile) {
    // A variable that names no existing file is passed over and the usual places are tried.
    if (sslCertFile != nullptr && *sslCertFile != '\0' && isFile(sslCertFile))
        return sslCertFile;
    for (const char* file : {"/etc/ssl/certs/ca-certificates.crt",  // Debian, Ubuntu, Arch, Gentoo
                             "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // Fedora, RHEL
                             "/etc/pki/tls/certs/ca-bundle.crt",                   // older RHEL, CentOS
                             "/etc/ssl/ca-bundle.pem",                             // openSUSE
                             "/etc/ssl/cert.pem",                                  // Alpine, macOS, OpenBSD
                             "/usr/local/share/certs/ca-root-nss.crt"}) {          // FreeBSD
        if (isFile(file))
            return file;
    }
    return {};
}

void CurlHttpClient::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    impl_->settings.connectTimeout = connect;
    impl_->settings.totalTimeout = total;
}

void CurlHttpClient::SetExtraCaFile(std::string pemFile) {
    impl_->settings.extraCaFile = std::move(pemFile);
    // Files are read now, not per request. Transfers under way keep their own copy of the old
    // certificates; an empty path clears the blob, so later requests go back to the bundle file.
    impl_->LoadCaBlob();
}

std::size_t CurlHttpClient::InFlight() const {
    return impl_->transfers.size();
}

void CurlHttpClient::WaitForActivity(std::chrono::milliseconds timeout) {
    if (!impl_->multi || impl_->transfers.empty())
        return;
    // Only waits; the caller still has to call Poll to move data and finish requests. With nothing
    // in flight the check above returns at once instead of sleeping.
    curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

std::string CurlHttpClient::RefusalOf(const std::string& url) {
    // May be called before any client exists, so it makes sure of curl's global setup itself. The
    // check is the one Start uses, so both give the same answer.
    std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CheckUrl(url).refusal;
}

}  // namespace dh
