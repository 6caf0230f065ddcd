// The web folder the server can host: file types, encodings, revalidation and paths that must not
// leave the folder; then once through a real server next to the board's own paths.
#include "WebRoot.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "support/ServerUnderTest.h"

namespace dh::test {
namespace {

namespace fs = std::filesystem;

// Checks WebRoot at two levels. The static helpers for types, paths, encodings and ranges are
// called directly with tables of inputs. The fixture's tests go through Serve on a small site
// built on disk, and one of them repeats the main cases over HTTP through a running server. Write
// creates missing parent folders and replaces a file that already exists, so tests also use it to
// change the site while a WebRoot or server has it open.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class WebRootTest : public ::testing::Test {
protected:
    // The folder name holds only the process id, so every test of one run uses the same path, and
    // each must start from a clean one. A leftover link would make create_symlink throw.
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("dh-web-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        site_ = base_ / "site";
        Write(site_ / "index.html", "<html>menu</html>");
        Write(site_ / "game.js", "plain js");
        // The siblings hold readable text instead of real compressed data, so a response's body
        // alone tells which of the three files was picked.
        Write(site_ / "game.js.br", "brotli js");
        Write(site_ / "game.js.gz", "gzip js");
        Write(site_ / "game.wasm", "wasm");
        Write(site_ / "levels" / "index.html", "levels page");
        fs::create_directories(site_ / "empty");
        Write(base_ / "secret.txt", "outside");
        // A relative link resolves from the folder it lies in, so this one reaches
        // base_/secret.txt, one level above the site. The next link gets to the same file by its
        // full path; alias.wasm stays inside and must keep working.
        fs::create_symlink("../secret.txt", site_ / "escape.txt");
        fs::create_symlink(base_ / "secret.txt", site_ / "absolute.txt");
        fs::create_symlink("game.wasm", site_ / "alias.wasm");
        std::string error;
        web_ = WebRoot::Open(site_, false, error);
        // A fatal failure here makes the framework skip the test body, which would otherwise use a
        // null web_.
        ASSERT_TRUE(web_) << error;
    }
    void TearDown() override { fs::remove_all(base_); }

    WebRoot::Response Get(std::string_view target, std::string_view acceptEncoding = "",
                          std::string_view ifNoneMatch = "", std::string_view method = "GET") {
        // The request's fields go in the order method, target, Accept-Encoding, If-None-Match,
        // which is not the order of Get's own parameters. Tests that need Range and If-Range call
        // Serve themselves with two more fields.
        return web_->Serve({method, target, acceptEncoding, ifNoneMatch});
    }

    // A missing header comes back as "(none)", so tests can compare presence and absence alike.
    // The value is returned as a copy because callers often pass a temporary response that is gone
    // after the statement.
    static std::string HeaderOf(const WebRoot::Response& response, std::string_view name) {
        const std::string* value = response.Header(name);
        return value ? *value : "(none)";
    }

    fs::path base_;
    fs::path site_;
    std::unique_ptr<WebRoot> web_;
};

TEST(WebRootTypes, EveryFileOfTheWebBuildGetsItsType) {
    // Two rows are less plain than the rest: the extension counts in upper case too (".PNG"), and
    // in "dir.v2/file" the dot belongs to the folder, so the file has no extension and gets the
    // general binary type.
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"duelhall.js", "text/javascript; charset=utf-8"},
        {"sw.js", "text/javascript; charset=utf-8"},
        {"duelhall.wasm", "application/wasm"},
        {"duelhall.data", "application/octet-stream"},
        {"pack.json", "application/json"},
        {"manifest.webmanifest", "application/manifest+json"},
        {"icons/icon-192.PNG", "image/png"},
        {"logo.svg", "image/svg+xml"},
        {"page.css", "text/css; charset=utf-8"},
        {"no-extension", "application/octet-stream"},
        {"dir.v2/file", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(WebRoot::MimeType(name), type) << name;
    }
}

TEST(WebRootPaths, TargetsThatWouldLeaveTheFolderAreRefused) {
    // The result is relative to the folder: the leading slash, the query and the fragment go, and
    // escapes are decoded. "/" becomes an empty path, while "/levels/" keeps its last slash.
    // "..hidden" is an ordinary name, since only a whole ".." segment means the parent.
    const std::pair<const char*, const char*> accepted[] = {
        {"/", ""},
        {"/index.html?v=3", "index.html"},
        {"/a/b.js#x", "a/b.js"},
        {"/levels/", "levels/"},
        {"/sp%20ace.txt", "sp ace.txt"},
        {"/..hidden", "..hidden"},
    };
    for (const auto& [target, relative] : accepted) {
        EXPECT_EQ(WebRoot::RelativePath(target), std::optional<std::string>(relative)) << target;
    }
    // Escapes must be judged by what they decode to: %2e%2e is "..", %2F a slash, %5c a backslash,
    // %00 a NUL. Without its first slash "//etc/passwd" would still be absolute, and joining an
    // absolute path to a folder with std::filesystem discards the folder. "%zz" and "%4" are not
    // valid escapes.
    for (const char* target :
         {"", "index.html", "/../secret.txt", "/a/../../secret.txt", "/%2e%2e/secret.txt",
          "/a/%2F..%2Fsecret.txt", "/a%5c..%5csecret.txt", "/a\\..\\b", "/x%00.html", "//etc/passwd", "/a//b",
          "/./index.html", "/%zz", "/%4"}) {
        EXPECT_EQ(WebRoot::RelativePath(target), std::nullopt) << target;
    }
}

TEST(WebRootEncodings, QualitiesAreRead) {
    EXPECT_EQ(WebRoot::AcceptsEncoding("gzip, deflate, br", "br"), 1.0);
    EXPECT_EQ(WebRoot::AcceptsEncoding("gzip;q=0.5, br;q=0", "br"), 0.0);
    EXPECT_EQ(WebRoot::AcceptsEncoding("gzip;q=0.5, br;q=0", "gzip"), 0.5);
    EXPECT_EQ(WebRoot::AcceptsEncoding("*", "gzip"), 1.0);
    // "*" speaks for codings the header does not name, so gzip takes its 0 here although br is
    // welcome.
    EXPECT_EQ(WebRoot::AcceptsEncoding("*;q=0, br", "gzip"), 0.0);
    EXPECT_EQ(WebRoot::AcceptsEncoding("BR", "br"), 1.0);
    EXPECT_EQ(WebRoot::AcceptsEncoding("", "br"), 0.0);
    EXPECT_EQ(WebRoot::AcceptsEncoding("identity", "gzip"), 0.0);
}

TEST_F(WebRootTest, FilesFoldersAndLinksAnswerAsAStaticHostShould) {
    struct Case {
        const char* target;
        int status;
        const char* body;
    };
    // The links that lead outside get 404 because their targets are well-formed and only the file
    // system shows where they end. "/../secret.txt" gets 400 from its text alone.
    const Case cases[] = {
        {"/", 200, "<html>menu</html>"},
        {"/index.html", 200, "<html>menu</html>"},
        {"/game.wasm", 200, "wasm"},
        {"/alias.wasm", 200, "wasm"},  // a link inside the folder is followed
        {"/levels/", 200, "levels page"},
        {"/levels", 301, "moved"},      // to "/levels/", so the page's relative links work
        {"/empty/", 404, "not found"},  // no listing of a folder without a page
        {"/missing.js", 404, "not found"},
        {"/escape.txt", 404, "not found"},
        {"/absolute.txt", 404, "not found"},
        {"/../secret.txt", 400, "bad request"},
    };
    for (const Case& c : cases) {
        auto response = Get(c.target);
        EXPECT_EQ(response.status, c.status) << c.target;
        EXPECT_EQ(response.body, c.body) << c.target;
    }
    // The table compares only status and body, so the redirect's destination is checked here.
    EXPECT_EQ(HeaderOf(Get("/levels"), "Location"), "/levels/");
    EXPECT_EQ(HeaderOf(Get("/game.wasm"), "Content-Type"), "application/wasm");
    auto post = Get("/", "", "", "POST");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(HeaderOf(post, "Allow"), "GET, HEAD");
}

TEST_F(WebRootTest, PrecompressedSiblingsAreSentWhenAcceptedAndVaryIsSet) {
    struct Case {
        const char* accept;
        const char* body;
        const char* encoding;
    };
    // When br and gzip are equally welcome, br wins. In the third row q=0 rules br out, so gzip is
    // next. With no header, or only "identity", the plain file goes out without a
    // Content-Encoding.
    const Case cases[] = {
        {"gzip, deflate, br", "brotli js", "br"}, {"gzip", "gzip js", "gzip"},
        {"br;q=0, gzip", "gzip js", "gzip"},      {"", "plain js", "(none)"},
        {"identity", "plain js", "(none)"},
    };
    std::set<std::string> tags;
    for (const Case& c : cases) {
        auto response = Get("/game.js", c.accept);
        EXPECT_EQ(response.body, c.body) << c.accept;
        EXPECT_EQ(HeaderOf(response, "Content-Encoding"), c.encoding) << c.accept;
        // The type follows the name that was asked for, not the .br or .gz sibling that supplied
        // the bytes.
        EXPECT_EQ(HeaderOf(response, "Content-Type"), "text/javascript; charset=utf-8") << c.accept;
        // Expected on the plain answer too: without it a shared cache could store one variant and
        // hand it to a client that asked for another.
        EXPECT_EQ(HeaderOf(response, "Vary"), "Accept-Encoding") << c.accept;
        tags.insert(HeaderOf(response, "ETag"));
    }
    // Five requests yield three tags: br once, gzip twice, plain twice. If variants shared a tag,
    // a client could be told that the bytes it holds in one encoding are current when they belong
    // to another.
    EXPECT_EQ(tags.size(), 3u) << "each encoding is its own variant";
    // This file has no compressed siblings, so accepting br changes nothing.
    EXPECT_EQ(HeaderOf(Get("/game.wasm", "br"), "Content-Encoding"), "(none)");
}

TEST_F(WebRootTest, AnUnchangedFileRevalidatesWith304AndAChangedOneIsSentAgain) {
    auto first = Get("/index.html");
    std::string tag = HeaderOf(first, "ETag");
    ASSERT_NE(tag, "(none)");
    // "no-cache" lets a browser keep the file but makes it ask again before each use, which is
    // what the 304 answers below serve.
    EXPECT_EQ(HeaderOf(first, "Cache-Control"), "no-cache");

    // Four forms have to match: the tag itself, the tag within a list, its weak form, and "*" for
    // whatever version exists. If-None-Match compares weakly, so the W/ prefix makes no difference
    // here, unlike with If-Range.
    for (std::string ifNoneMatch : {tag, "\"other\", " + tag, "W/" + tag, std::string("*")}) {
        auto again = Get("/index.html", "", ifNoneMatch);
        EXPECT_EQ(again.status, 304) << ifNoneMatch;
        EXPECT_EQ(again.body, "");
        EXPECT_EQ(HeaderOf(again, "ETag"), tag);
    }
    // web_ stays open across the change, so Serve has to notice the new content by itself. The
    // text also grows from 17 to 22 bytes, so the two versions differ in size as well.
    Write(site_ / "index.html", "<html>new build</html>");
    auto changed = Get("/index.html", "", tag);
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "<html>new build</html>");
    EXPECT_NE(HeaderOf(changed, "ETag"), tag);

    // HEAD sends no body, so the length a GET would have is carried separately in contentLength.
    auto head = Get("/index.html", "", "", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.contentLength, std::string("<html>new build</html>").size());
}

TEST(WebRootRanges, RangeHeadersAreReadAsTheStandardSays) {
    using Ask = WebRoot::RangeAsk;
    struct Case {
        const char* range;
        Ask ask;
        uint64_t first;
        uint64_t length;
    };
    // The file is taken to be 100 bytes long, with offsets 0 to 99. "90-" leaves 100 - 90 = 10
    // bytes, "-5" starts at 100 - 5 = 95, and "50-5000" is cut to 50 bytes. "100-" is well-formed
    // but starts just past the last byte, hence Unsatisfiable instead of Whole. The twenty-digit
    // number does not fit in 64 bits and must be ignored, not wrapped round to a small offset.
    const Case cases[] = {
        {"bytes=0-9", Ask::Part, 0, 10},
        {"bytes=90-", Ask::Part, 90, 10},
        {"bytes=-5", Ask::Part, 95, 5},
        {"bytes=-500", Ask::Part, 0, 100},     // more than the file: all of it
        {"bytes=50-5000", Ask::Part, 50, 50},  // past the end: up to the end
        {"Bytes=7-7", Ask::Part, 7, 1},
        {"bytes = 7-7", Ask::Whole, 0, 0},  // no spaces around "=" in the grammar
        {"bytes=100-", Ask::Unsatisfiable, 0, 0},
        {"bytes=-0", Ask::Unsatisfiable, 0, 0},
        {"bytes=0-1,5-6", Ask::Whole, 0, 0},  // a list: the whole file
        {"bytes=9-3", Ask::Whole, 0, 0},      // malformed ones are ignored
        {"bytes=a-", Ask::Whole, 0, 0},
        {"bytes=-", Ask::Whole, 0, 0},
        {"items=0-9", Ask::Whole, 0, 0},
        {"bytes=99999999999999999999-", Ask::Whole, 0, 0},
    };
    for (const Case& c : cases) {
        WebRoot::ByteRange part;
        EXPECT_EQ(WebRoot::ParseRange(c.range, 100, part), c.ask) << c.range;
        // The zeros in the other rows are fillers; first and length are compared only when a part
        // was granted.
        if (c.ask == Ask::Part) {
            EXPECT_EQ(part.first, c.first) << c.range;
            EXPECT_EQ(part.length, c.length) << c.range;
        }
    }
    WebRoot::ByteRange part;
    // With no bytes at all, even offset 0 lies past the end.
    EXPECT_EQ(WebRoot::ParseRange("bytes=0-", 0, part), Ask::Unsatisfiable) << "an empty file";
}

TEST_F(WebRootTest, ABrokenDownloadResumesWithARangeOfTheSameVersion) {
    // 204800 bytes of a repeating alphabet, so a part read from the wrong offset shows up as wrong
    // letters unless it is off by a multiple of 26.
    std::string big(200 * 1024, 'x');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    Write(site_ / "game.data", big);
    auto whole = Get("/game.data");
    std::string tag = HeaderOf(whole, "ETag");
    EXPECT_EQ(HeaderOf(whole, "Accept-Ranges"), "bytes");
    ASSERT_TRUE(whole.file) << "a large body is streamed, not held in memory";
    EXPECT_EQ(whole.file->length, big.size());

    // Gathers a response's bytes whichever way it carries them: in body, or as an offset and
    // length within an open file. pread takes the offset directly and leaves the descriptor's
    // position alone.
    auto bytesOf = [](const WebRoot::Response& response) {
        if (!response.file) {
            return response.body;
        }
        std::string out(response.file->length, '\0');
        EXPECT_EQ(
            ::pread(response.file->fd, out.data(), out.size(), static_cast<off_t>(response.file->offset)),
            static_cast<ssize_t>(out.size()));
        return out;
    };
    struct Case {
        const char* range;
        std::string ifRange;
        int status;
        const char* contentRange;
        std::string body;
    };
    const Case cases[] = {
        {"bytes=100000-", "", 206, "bytes 100000-204799/204800", big.substr(100000)},
        {"bytes=10-19", tag, 206, "bytes 10-19/204800", big.substr(10, 10)},
        {"bytes=10-19", "\"an-older-build\"", 200, "(none)", big},  // changed since: all of it
        {"bytes=10-19", "W/" + tag, 200, "(none)", big},            // If-Range compares strongly
        {"bytes=10-19", "Tue, 05 Jan 2027 10:00:00 GMT", 200, "(none)", big},
        {"bytes=204800-", "", 416, "bytes */204800", ""},
    };
    for (const Case& c : cases) {
        auto response = web_->Serve({"GET", "/game.data", "", "", c.range, c.ifRange});
        EXPECT_EQ(response.status, c.status) << c.range << " " << c.ifRange;
        EXPECT_EQ(HeaderOf(response, "Content-Range"), c.contentRange) << c.range << " " << c.ifRange;
        // Compared inside EXPECT_TRUE so that a failure does not print 200 KB of text.
        EXPECT_TRUE(bytesOf(response) == c.body) << c.range << " " << c.ifRange;
    }
    // HEAD tells the whole length; a matching If-None-Match still wins over a range.
    EXPECT_EQ(web_->Serve({"HEAD", "/game.data", "", "", "bytes=0-9", ""}).contentLength, big.size());
    EXPECT_EQ(web_->Serve({"GET", "/game.data", "", tag, "bytes=0-9", ""}).status, 304);
}

TEST_F(WebRootTest, CrossOriginIsolationHeadersOnlyWhenAskedFor) {
    EXPECT_EQ(HeaderOf(Get("/"), "Cross-Origin-Opener-Policy"), "(none)");
    std::string error;
    auto isolated = WebRoot::Open(site_, true, error);
    ASSERT_TRUE(isolated) << error;
    // "/missing" is in the list because error answers must carry both headers too.
    for (const char* target : {"/", "/game.wasm", "/missing"}) {
        auto response = isolated->Serve({"GET", target, "", ""});
        EXPECT_EQ(HeaderOf(response, "Cross-Origin-Opener-Policy"), "same-origin") << target;
        EXPECT_EQ(HeaderOf(response, "Cross-Origin-Embedder-Policy"), "require-corp") << target;
    }
}

TEST_F(WebRootTest, AServerHostsThePageNextToTheBoard) {
    Settings settings;
    // A sibling of the site, so the server's own data lies outside the folder it hosts.
    settings.dataDir = base_ / "data";
    settings.webRoot = site_;
    settings.rateLimitId = 0;
    settings.rateLimitAddress = 0;
    settings.rateLimitNewIds = 0;
    settings.rateLimitNewIdsTotal = 0;
    settings.threads = 4;
    settings.logLevel = ServerLog::Level::Error;
    std::string error;
    auto server = ServerUnderTest::Start(settings, error);
    ASSERT_TRUE(server) << error;
    httplib::Client client("127.0.0.1", server->Port());
    // The client must hand over the body untouched: "brotli js" is not real brotli data and could
    // not be decoded.
    client.set_decompress(false);

    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<html>menu</html>");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");

    // The precompressed bytes go out as they are, not compressed a second time.
    auto script = client.Get("/game.js", {{"Accept-Encoding", "gzip, br"}});
    ASSERT_TRUE(script);
    EXPECT_EQ(script->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(script->body, "brotli js");

    // The tag belongs to the br variant, so this request must lead to br again for the tag to
    // match.
    auto revalidated = client.Get(
        "/game.js", {{"Accept-Encoding", "br"}, {"If-None-Match", script->get_header_value("ETag")}});
    ASSERT_TRUE(revalidated);
    EXPECT_EQ(revalidated->status, 304);

    // The site has no such file, so a 200 shows that the board's own handler answered and not the
    // web folder.
    auto board = client.Get("/inapp/toplist.php");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    EXPECT_EQ(board->body, "");

    EXPECT_EQ(client.Get("/../secret.txt")->status, 400);

    // A large file resumes from where a broken download stopped.
    std::string big(300 * 1024, 'q');
    // The marker sits exactly where the resumed part must begin, so a start even one byte off
    // changes the body. From there 307200 - 250000 = 57200 bytes remain.
    big[250000] = '!';
    Write(site_ / "game.data", big);
    auto rest = client.Get("/game.data", {{"Range", "bytes=250000-"}});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 206);
    EXPECT_EQ(rest->get_header_value("Content-Range"), "bytes 250000-307199/307200");
    EXPECT_TRUE(rest->body == big.substr(250000)) << rest->body.size() << " bytes";
}

// Open reports failure by returning nothing and filling in error, which must name the folder so
// that a mistyped path can be recognised.
TEST(WebRootOpen, AMissingFolderIsRefusedAtStart) {
    std::string error;
    EXPECT_FALSE(WebRoot::Open("/nonexistent/duelhall-web", false, error));
    EXPECT_NE(error.find("/nonexistent/duelhall-web"), std::string::npos);
}

}  // namespace
}  // namespace dh::test
