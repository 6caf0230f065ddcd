/*
 * Answers GET and HEAD requests for static files below one folder, which stays open as a
 * descriptor for the life of the WebRoot. Serve() drives the work: the target is decoded and
 * checked into a relative path, the path is opened beneath the folder, and a compressed sibling
 * may take the file's place. The tag, the conditional answer and the range come after that,
 * because they all depend on the file finally chosen. The other functions each handle one header,
 * path or descriptor. Serve() is const and changes no member, so requests share just the folder
 * path, its descriptor and the isolation switch.
 */
#include "WebRoot.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FormCodec.h"

namespace dh {

namespace {

struct TypeEntry {
    std::string_view extension;
    std::string_view type;
};

// MimeType() takes the first entry whose extension matches, dot included and letter case ignored.
// An extension missing here goes out as application/octet-stream, which a browser told "nosniff"
// refuses as a script or style sheet, so a new kind of page resource needs an entry.
constexpr TypeEntry Types[] = {
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".webp", "image/webp"},
    {".txt", "text/plain; charset=utf-8"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".ogg", "audio/ogg"},
    {".wav", "audio/wav"},
};

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Folds ASCII letters only and ignores the locale, which suits header names, encoding tokens and
// file extensions.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Strips spaces and tabs, the blanks allowed around header values. The result is a view into the
// caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Opens relative (no leading slash) below dirFd without ever resolving outside it: the kernel
// refuses "..", absolute symlinks and symlinks that climb out. Kernels older than 5.6 lack
// openat2; there the resolved path is checked against the folder instead.
int OpenBelow(int dirFd, const std::filesystem::path& dir, const std::string& relative) {
    // An empty path means the folder itself, but the kernel refuses an empty name, so "." stands
    // in for it.
    const char* name = relative.empty() ? "." : relative.c_str();
    // Zeroed first because openat2 rejects a call whose mode is set without a creating flag.
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, dirFd, name, &how, sizeof how);
    // Only ENOSYS, a kernel without the call, leads to the fallback. Every other error is final,
    // so a path the kernel refused for climbing out is not tried a second way.
    if (fd >= 0 || errno != ENOSYS) {
        return static_cast<int>(fd);
    }
    std::error_code ec;
    auto resolved = std::filesystem::canonical(dir / relative, ec);
    if (ec) {
        return -1;
    }
    // Both paths are free of symlinks here, as Open() stored the folder in canonical form, so
    // comparing them as text is enough. With the folder /srv/www, a link to /srv/other/x gives
    // "../other/x", whose first component is "..", and is refused.
    auto rel = resolved.lexically_relative(dir);
    if (rel.empty() || *rel.begin() == "..") {
        return -1;
    }
    return ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
}

// A 64-bit value needs at most 16 hex digits, so the buffer cannot run out. to_chars writes no
// terminator, hence the string is built from the end pointer.
std::string Hex(unsigned long long value) {
    char buffer[20];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, end);
}

// Strong validator of one variant: size and change time of the file actually sent, plus the
// encoding, so the br and identity answers of one file never share a tag.
std::string MakeETag(const struct stat& info, std::string_view encoding) {
    // Nanoseconds rather than seconds, so that two writes of equal length within one second can
    // still get different tags. A 4096-byte file changed 1 second after the epoch, sent as br,
    // gets "1000-3b9aca00-br", quotes included.
    unsigned long long nanos =
        static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL + info.st_mtim.tv_nsec;
    // Built by appending: GCC 12 warns wrongly about a sum of short strings here.
    std::string tag = "\"";
    tag.append(Hex(static_cast<unsigned long long>(info.st_size)));
    tag.push_back('-');
    tag.append(Hex(nanos));
    if (!encoding.empty()) {
        tag.push_back('-');
        tag.append(encoding);
    }
    tag.push_back('"');
    return tag;
}

// Walks the comma-separated list and stops at the first match. Splitting at commas is enough,
// since a tag from MakeETag() holds none. The quotes are part of the comparison on both sides.
bool MatchesETag(std::string_view ifNoneMatch, const std::string& etag) {
    while (!ifNoneMatch.empty()) {
        size_t comma = ifNoneMatch.find(',');
        std::string_view item = Trim(ifNoneMatch.substr(0, comma));
        ifNoneMatch = comma == std::string_view::npos ? std::string_view{} : ifNoneMatch.substr(comma + 1);
        if (item == "*") {
            return true;
        }
        // If-None-Match compares weakly.
        if (item.substr(0, 2) == "W/") {
            // Dropping the weak mark makes W/"x" equal to "x". IfRangeHolds() leaves the mark in
            // place, so a weak tag fails there.
            item.remove_prefix(2);
        }
        if (item == etag) {
            return true;
        }
    }
    return false;
}

// Fills out with exactly size bytes from offset, or returns false. pread may deliver less than
// asked, so the loop goes on from what is done; size 0 succeeds without a read. On false, out is
// already at full length but only partly filled and must not be used.
bool ReadAll(int fd, uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended early, for instance because it was cut short after its size
        // was taken. Without this check the loop would never end.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// If-Range compares strongly: only the current tag itself keeps the range. A date (we send no
// Last-Modified, so it names no version of ours) or a weak tag asks for the whole file.
bool IfRangeHolds(std::string_view ifRange, const std::string& etag) {
    return Trim(ifRange) == etag;
}

// A run of digits as a number; false when empty, not digits or too large.
bool ParseOffset(std::string_view text, uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    // from_chars takes no sign or leading blank for an unsigned value and reports overflow as an
    // error. The check on end refuses trailing characters, so "5x" fails although 5 was read.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Sorts a Range header into three outcomes: ignore it and send the whole file, send one part, or
// refuse. part is written only when the result is Part, and then its length is at least 1 and it
// lies within size.
WebRoot::RangeAsk WebRoot::ParseRange(std::string_view range, uint64_t size, ByteRange& part) {
    range = Trim(range);
    constexpr std::string_view Unit = "bytes=";
    if (range.size() < Unit.size() || !EqualsNoCase(range.substr(0, Unit.size()), Unit)) {
        return RangeAsk::Whole;
    }
    std::string_view spec = Trim(range.substr(Unit.size()));
    size_t dash = spec.find('-');
    // A list of several ranges is answered with the whole file, as the caller can describe only
    // one part.
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) {
        return RangeAsk::Whole;
    }
    std::string_view from = Trim(spec.substr(0, dash));
    std::string_view to = Trim(spec.substr(dash + 1));
    uint64_t first = 0;
    uint64_t last = 0;
    if (from.empty()) {
        // "-N": the last N bytes.
        uint64_t suffix = 0;
        if (!ParseOffset(to, suffix)) {
            return RangeAsk::Whole;
        }
        // Zero bytes from the end, or a suffix of an empty file, would leave a part of no length,
        // which Content-Range cannot express.
        if (suffix == 0 || size == 0) {
            return RangeAsk::Unsatisfiable;
        }
        // The suffix is capped at the file's size so the subtraction cannot wrap. For 1000 bytes,
        // "-200" gives offset 800 and length 200, while "-5000" gives offset 0 and length 1000.
        part = {size - std::min(suffix, size), std::min(suffix, size)};
        return RangeAsk::Part;
    }
    if (!ParseOffset(from, first) || (!to.empty() && (!ParseOffset(to, last) || last < first))) {
        return RangeAsk::Whole;  // malformed: the standard says to ignore the header
    }
    // Also catches every "N-" or "N-M" range on an empty file, so size - 1 below cannot wrap.
    if (first >= size) {
        return RangeAsk::Unsatisfiable;
    }
    // The end is inclusive and may lie past the file. For 1000 bytes, "900-5000" ends at 999,
    // which makes a length of 100.
    last = to.empty() ? size - 1 : std::min(last, size - 1);
    part = {first, last - first + 1};
    return RangeAsk::Part;
}

const std::string* WebRoot::Response::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

std::unique_ptr<WebRoot> WebRoot::Open(const std::filesystem::path& dir, bool crossOriginIsolation,
                                       std::string& error) {
    std::error_code ec;
    // Resolved once here because the fallback in OpenBelow() compares resolved file paths with
    // this one.
    auto canonical = std::filesystem::canonical(dir, ec);
    if (ec || !std::filesystem::is_directory(canonical, ec)) {
        error = "--web-root " + dir.string() + " is not a folder";
        return nullptr;
    }
    int fd = ::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open --web-root " + dir.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<WebRoot>(new WebRoot(canonical, fd, crossOriginIsolation));
}

// Takes over dirFd, which the destructor closes.
WebRoot::WebRoot(std::filesystem::path dir, int dirFd, bool crossOriginIsolation)
    : dir_(std::move(dir)), dirFd_(dirFd), crossOriginIsolation_(crossOriginIsolation) {}

WebRoot::~WebRoot() {
    ::close(dirFd_);
}

// A dot before the last slash belongs to a folder: "v1.2/readme" has no extension. Only the last
// dot counts, so "app.min.js" is looked up as ".js".
std::string_view WebRoot::MimeType(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string_view extension = fileName.substr(dot);
    for (const TypeEntry& entry : Types) {
        if (EqualsNoCase(entry.extension, extension)) {
            return entry.type;
        }
    }
    return "application/octet-stream";
}

// Returns the weight the client gives an encoding, from 0 (refused or not mentioned) to 1. An
// entry naming the encoding beats "*" wherever it stands: "br;q=0, *" gives 0 for br and 1 for
// gzip. If an entry is repeated, the last one counts.
double WebRoot::AcceptsEncoding(std::string_view acceptEncoding, std::string_view encoding) {
    std::optional<double> named;
    std::optional<double> any;
    while (!acceptEncoding.empty()) {
        size_t comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
        size_t semicolon = item.find(';');
        std::string_view token = Trim(item.substr(0, semicolon));
        double quality = 1.0;
        if (semicolon != std::string_view::npos) {
            std::string_view parameter = Trim(item.substr(semicolon + 1));
            if (parameter.size() >= 2 && Lower(parameter[0]) == 'q' && parameter[1] == '=') {
                // Copied because strtod needs a terminated string and the view ends in the middle
                // of the header.
                std::string number(Trim(parameter.substr(2)));
                char* end = nullptr;
                quality = std::strtod(number.c_str(), &end);
                // An unreadable or out-of-range weight counts as a refusal, so a garbled header
                // leads to the uncompressed file.
                if (end == number.c_str() || quality < 0 || quality > 1) {
                    quality = 0;
                }
            }
        }
        if (EqualsNoCase(token, encoding)) {
            named = quality;
        } else if (token == "*") {
            any = quality;
        }
    }
    return named ? *named : any.value_or(0.0);
}

// Turns a request target into a path without its leading slash, or nullopt when it is malformed.
// "/" gives an empty path and "/a/" gives "a/"; Serve() relies on that final slash to recognise a
// folder address.
std::optional<std::string> WebRoot::RelativePath(std::string_view target) {
    size_t query = target.find_first_of("?#");
    std::string_view path = target.substr(0, query);
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::string decoded;
    decoded.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            int high = i + 2 < path.size() ? FormCodec::HexValue(path[i + 1]) : -1;
            int low = i + 2 < path.size() ? FormCodec::HexValue(path[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%41" becomes 4 * 16 + 1 = 65, the letter A. A decoded zero byte is refused next,
            // since the name reaches the kernel as a C string and would end there.
            c = static_cast<char>(high * 16 + low);
            i += 2;
            // An encoded slash or backslash would hide a segment from the checks below.
            if (c == '/' || c == '\\' || c == '\0') {
                return std::nullopt;
            }
        } else if (c == '\\') {
            return std::nullopt;
        }
        // The cast matters where char is signed: without it the bytes of UTF-8 names, 0x80 and up,
        // would be negative and be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return std::nullopt;
        }
        decoded += c;
    }
    // Every segment is checked: no "." or "..", no empty segments but a final one.
    std::string relative;
    // Starts after the leading slash. The checks run on decoded text, so "%2e%2e" is refused just
    // like "..".
    size_t start = 1;
    while (start <= decoded.size()) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos) {
            end = decoded.size();
        }
        std::string_view segment = std::string_view(decoded).substr(start, end - start);
        bool last = end == decoded.size();
        if (segment == "." || segment == ".." || (segment.empty() && !last)) {
            return std::nullopt;
        }
        relative += segment;
        if (!last) {
            relative += '/';
        }
        start = end + 1;
    }
    return relative;
}

// Returns a descriptor the caller must close, or -1. A folder also gives -1 but sets isDirectory,
// which lets Serve() tell a redirect from a missing file. The type is read from the open
// descriptor, so it is that of the very file returned.
int WebRoot::OpenBeneath(const std::string& relative, bool& isDirectory) const {
    isDirectory = false;
    int fd = OpenBelow(dirFd_, dir_, relative);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        isDirectory = true;
        ::close(fd);
        return -1;
    }
    return fd;
}

void WebRoot::AddCommonHeaders(Response& response) const {
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (crossOriginIsolation_) {
        // Lets the page use SharedArrayBuffer (threads); every resource it loads is its own.
        response.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
        response.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
        response.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    }
}

WebRoot::Response WebRoot::Serve(const Request& request) const {
    Response response;
    // Finishes the shared response, keeping headers added before the call such as Allow or
    // Location. It adds its own Content-Type, so it must not be used once the file's headers are
    // in; later refusals build a new Response instead. For HEAD the body is dropped but its length
    // is still announced.
    auto plain = [&](int status, std::string body) {
        response.status = status;
        response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
        response.contentLength = body.size();
        response.body = request.method == "HEAD" ? std::string() : std::move(body);
        AddCommonHeaders(response);
        return response;
    };
    if (request.method != "GET" && request.method != "HEAD") {
        response.headers.emplace_back("Allow", "GET, HEAD");
        return plain(405, "method not allowed");
    }
    auto relative = RelativePath(request.target);
    if (!relative) {
        return plain(400, "bad request");
    }
    bool wantsIndex = relative->empty() || relative->back() == '/';
    std::string name = wantsIndex ? *relative + "index.html" : *relative;

    bool isDirectory = false;
    int fd = OpenBeneath(name, isDirectory);
    if (fd < 0) {
        if (isDirectory && !wantsIndex) {
            // The folder's own page, at an address that keeps its relative links right.
            std::string path(request.target.substr(0, request.target.find_first_of("?#")));
            // The target's own text is reused with its escapes intact. RelativePath() has refused
            // empty segments, so this cannot begin with "//", which a browser would take for a
            // host name, and it has refused raw control characters, which would break the header.
            response.headers.emplace_back("Location", path + "/");
            return plain(301, "moved");
        }
        return plain(404, "not found");
    }

    // The precompressed sibling the client prefers, if there is one; Brotli first as it is smaller.
    std::string encoding;
    for (const char* candidate : {"br", "gzip"}) {
        // Any weight above 0 qualifies, and the first sibling that opens ends the loop.
        if (AcceptsEncoding(request.acceptEncoding, candidate) <= 0) {
            continue;
        }
        bool siblingIsDirectory = false;
        int sibling = OpenBeneath(name + (candidate[0] == 'b' ? ".br" : ".gz"), siblingIsDirectory);
        if (sibling >= 0) {
            ::close(fd);
            // From here on the size, tag, range and body all refer to the compressed file; name
            // stays as it was, so the type is still that of the original.
            fd = sibling;
            encoding = candidate;
            break;
        }
    }
    bool hasSiblings = !encoding.empty();
    // The uncompressed answer needs Vary too when a sibling exists, or a cache could hand it to
    // clients that would have received the compressed one.
    if (!hasSiblings) {
        for (const char* suffix : {".br", ".gz"}) {
            struct stat info {};
            hasSiblings = hasSiblings || ::fstatat(dirFd_, (name + suffix).c_str(), &info, 0) == 0;
        }
    }

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return plain(404, "not found");
    }
    std::string etag = MakeETag(info, encoding);
    response.headers.emplace_back("Content-Type", std::string(MimeType(name)));
    response.headers.emplace_back("Cache-Control", "no-cache");
    response.headers.emplace_back("ETag", etag);
    response.headers.emplace_back("Accept-Ranges", "bytes");
    if (hasSiblings) {
        response.headers.emplace_back("Vary", "Accept-Encoding");
    }
    if (!encoding.empty()) {
        response.headers.emplace_back("Content-Encoding", encoding);
    }
    // The slash in the second test keeps out names that merely end alike, such as "mysw.js".
    if (name == "sw.js" || EndsWith(name, "/sw.js")) {
        // The worker may control the whole origin even when it lives in a subfolder.
        response.headers.emplace_back("Service-Worker-Allowed", "/");
    }
    AddCommonHeaders(response);

    // Comes before the range, so a client that already has this version gets 304 even if it also
    // asked for a part.
    if (!request.ifNoneMatch.empty() && MatchesETag(request.ifNoneMatch, etag)) {
        ::close(fd);
        response.status = 304;
        return response;
    }
    uint64_t size = static_cast<uint64_t>(info.st_size);
    ByteRange part{0, size};
    // A range only for GET: HEAD tells the whole file's length, as a client asks it before a range.
    if (request.method == "GET" && !request.range.empty() &&
        (request.ifRange.empty() || IfRangeHolds(request.ifRange, etag))) {
        switch (ParseRange(request.range, size, part)) {
            case RangeAsk::Whole:
                part = {0, size};
                break;
            case RangeAsk::Part:
                response.status = 206;
                response.headers.emplace_back("Content-Range",
                                              "bytes " + std::to_string(part.first) + "-" +
                                                  std::to_string(part.first + part.length - 1) + "/" +
                                                  std::to_string(size));
                break;
            case RangeAsk::Unsatisfiable: {
                ::close(fd);
                Response refused;
                refused.status = 416;
                refused.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
                refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
                refused.headers.emplace_back("ETag", etag);
                AddCommonHeaders(refused);
                return refused;
            }
        }
    }
    // Length of the part for a 206, otherwise of the whole file, in bytes as sent, that is after
    // compression. HEAD gets this number without a body.
    response.contentLength = static_cast<size_t>(part.length);
    if (request.method == "GET" && part.length > InlineBodyBytes) {
        // The slice receives fd, so this is the one return after a successful open that does not
        // close it.
        response.file = std::make_shared<FileSlice>(fd, part.first, part.length);
        return response;
    }
    // Small parts are read at once. On failure a new Response replaces the prepared one, whose
    // tag, length and possible 206 status describe content that could not be read.
    if (request.method == "GET" && !ReadAll(fd, part.first, response.contentLength, response.body)) {
        ::close(fd);
        Response failed;
        failed.status = 500;
        failed.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
        failed.body = "cannot read file";
        failed.contentLength = failed.body.size();
        return failed;
    }
    ::close(fd);
    return response;
}

}  // namespace dh
