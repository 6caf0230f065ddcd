#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FileSlice.h"

namespace dh {

// A folder of built web files (the game's page) served read-only next to the board's paths. It
// knows nothing of the HTTP layer: the front hands it the method, the raw request target and two
// request headers, and sends back what Serve() returns. That keeps it unchanged whichever HTTP
// front carries it.
//
// Every file is answered with Cache-Control: no-cache and a strong ETag, so a browser (and the
// page's service worker) revalidates each load and gets a cheap 304 while nothing changed, and the
// new build as soon as it is deployed. A file with a ".br" or ".gz" sibling is answered with that
// sibling when the client accepts the encoding. Paths never leave the folder: ".." segments,
// encoded slashes and NUL bytes are refused, and symbolic links that resolve outside the folder
// are not followed. Folders are never listed; "/dir/" serves "/dir/index.html".
//
// A single byte range (Range: bytes=...) is answered with 206 and Content-Range, so a download cut
// off half way resumes where it stopped; If-Range with the file's current ETag keeps the range,
// any other value sends the whole new file. A list of ranges gets the whole file, which the
// standard allows and browsers handle.
class WebRoot {
public:
    struct Request {
        std::string_view method;          // GET or HEAD; anything else is refused with 405
        std::string_view target;          // as sent, e.g. "/index.html?v=3"; the query is ignored
        std::string_view acceptEncoding;  // Accept-Encoding, empty when absent
        std::string_view ifNoneMatch;     // If-None-Match, empty when absent
        std::string_view range = {};      // Range, empty when absent
        std::string_view ifRange = {};    // If-Range, empty when absent
    };

    // Bodies up to this size come in `body`; larger ones as an open `file` the front streams.
    static constexpr size_t InlineBodyBytes = 64 * 1024;

    struct Response {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;  // empty for HEAD and 304; the Content-Length header is the front's task
        // Instead of body, for a GET of more than InlineBodyBytes: the part of the file to send.
        std::shared_ptr<FileSlice> file;
        // For HEAD: the length the body of a GET would have had.
        size_t contentLength = 0;

        const std::string* Header(std::string_view name) const;
    };

    // nullptr with a reason in error when dir is not a readable folder.
    static std::unique_ptr<WebRoot> Open(const std::filesystem::path& dir, bool crossOriginIsolation,
                                         std::string& error);
    ~WebRoot();
    WebRoot(const WebRoot&) = delete;
    WebRoot& operator=(const WebRoot&) = delete;

    Response Serve(const Request& request) const;

    const std::filesystem::path& Dir() const { return dir_; }

    // The Content-Type for a file name, by its extension.
    static std::string_view MimeType(std::string_view fileName);

    // The quality the client gives an encoding in an Accept-Encoding value (0 when refused or
    // absent; "*" counts for encodings not named).
    static double AcceptsEncoding(std::string_view acceptEncoding, std::string_view encoding);

    // The path below the folder that a request target names ("" for the folder itself), or
    // nullopt when it is malformed or tries to leave the folder.
    static std::optional<std::string> RelativePath(std::string_view target);

    // What a Range header asks of a body of `size` bytes: the whole body (no header, a list of
    // ranges or one the standard says to ignore), a part, or nothing the body holds (416).
    struct ByteRange {
        uint64_t first = 0;
        uint64_t length = 0;
    };
    enum class RangeAsk { Whole, Part, Unsatisfiable };
    static RangeAsk ParseRange(std::string_view range, uint64_t size, ByteRange& part);

private:
    WebRoot(std::filesystem::path dir, int dirFd, bool crossOriginIsolation);

    // An open descriptor of a regular file under the folder, or -1.
    int OpenBeneath(const std::string& relative, bool& isDirectory) const;
    void AddCommonHeaders(Response& response) const;

    std::filesystem::path dir_;
    int dirFd_;
    bool crossOriginIsolation_;
};

}  // namespace dh
