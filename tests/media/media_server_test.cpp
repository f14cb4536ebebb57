/*
 * Tests the local HTTP media server over real loopback connections, so status lines, header order,
 * body framing and connection handling are checked as a client sees them. The fixture starts the
 * server, takes the port and token out of its base URL and stores a project with small, large,
 * empty, missing and unreadable assets. Client sends its requests over one keep-alive connection
 * and turns the answers into Reply values. Tests about closing a connection use a bare socket
 * instead, and one runs curl as an independent client.
 */
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "base/process.h"
#include "base/runtime.h"
#include "media/media_server.h"
#include "tests/support/store/stored_projects.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_files.h"

namespace vantrel::media {
namespace {
namespace fs = std::filesystem;
using tcp = boost::asio::ip::tcp;

// 7 * i alone would repeat every 256 bytes; adding i / 251 breaks that period. Byte 0 is 0, while
// byte 256 is (1792 + 1) % 256 = 1, so a chunk sent twice or out of place shows up in a
// comparison.
std::string patterned_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

// Headers are kept as a list rather than a map, because the tests check their order as well as
// their values.
struct Reply {
    unsigned status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
    std::string body;

    // Finds the first match and ignores case, as HTTP header names do.
    std::optional<std::string> header(std::string_view name) const {
        for (const auto& [key, value] : headers)
            if (boost::beast::iequals(key, name)) return value;
        return std::nullopt;
    }
    std::vector<std::string> header_names() const {
        std::vector<std::string> names;
        for (const auto& entry : headers) names.push_back(entry.first);
        return names;
    }
};

// One keep-alive connection to the server, used for every request it sends.
class Client {
public:
    explicit Client(std::uint16_t port) : socket_(io_) { socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port}); }

    Reply send(http::verb method, const std::string& target,
               std::vector<std::pair<std::string, std::string>> extra = {}) {
        // 11 stands for HTTP/1.1, where a connection stays open unless one side asks otherwise.
        http::request<http::empty_body> request(method, target, 11);
        request.set(http::field::host, "127.0.0.1");
        // insert adds a field even if the name is already there, whereas set would replace it; the
        // test with two Range headers relies on this.
        for (const auto& [name, value] : extra) request.insert(name, value);
        http::write(socket_, request);
        http::response_parser<http::string_body> parser;
        // Far above the largest test file, which is 1 MiB, so the parser's limit never cuts a
        // reply short.
        parser.body_limit(64 * 1024 * 1024);
        // A HEAD reply announces a length but sends no body. Without this the parser would wait
        // for bytes that never come.
        parser.skip(method == http::verb::head);
        http::read(socket_, buffer_, parser);
        Reply reply;
        reply.status = parser.get().result_int();
        for (const auto& field : parser.get())
            reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        reply.body = parser.get().body();
        return reply;
    }
    Reply get(const std::string& target, std::vector<std::pair<std::string, std::string>> extra = {}) {
        return send(http::verb::get, target, std::move(extra));
    }

private:
    // Declared before the socket, which is built on it and must be destroyed first.
    boost::asio::io_context io_;
    tcp::socket socket_;
    // Kept between requests, because a read may take in more than one response needs and the
    // surplus belongs to the next one.
    boost::beast::flat_buffer buffer_;
};

class MediaServer : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test in the same process. Starting again is harmless, as a second start
        // keeps the server that is already running.
        ASSERT_TRUE(start_media_server().ok());
        base_url_ = *media_base_url();
        const std::string prefix = "http://127.0.0.1:";
        ASSERT_TRUE(base_url_.starts_with(prefix));
        const auto slash = base_url_.find('/', prefix.size());
        port_ = static_cast<std::uint16_t>(std::stoi(base_url_.substr(prefix.size(), slash - prefix.size())));
        token_ = base_url_.substr(slash + 1);

        media_ = home_.root() / "media";
        fs::create_directories(media_);
        testing::write_text(media_ / "clip.mp4", patterned_bytes(1000));
        testing::write_text(media_ / "empty.mp4", "");
        testing::write_text(media_ / "big.mp4", patterned_bytes(1 << 20));
        testing::write_text(media_ / "CLIP.MOV", patterned_bytes(300));
        auto asset = [&](const char* id, const char* file) {
            return Json{{"id", id}, {"kind", "video"}, {"path", (media_ / file).string()}};
        };
        // Two assets are broken on purpose: "gone" names a file that is never written, and "dir"
        // has an empty file name, so its path is the media folder itself.
        project_ = testing::write_test_project(Json::array({asset("a1", "clip.mp4"), asset("empty", "empty.mp4"),
                                                            asset("big", "big.mp4"), asset("mov", "CLIP.MOV"),
                                                            asset("gone", "missing.mp4"), asset("dir", "")}));
    }

    std::string target(const std::string& kind, const std::string& asset) const {
        return "/" + token_ + "/" + project_.id + "/" + kind + "/" + asset;
    }

    testing::TempHome home_;
    std::string base_url_;
    std::uint16_t port_ = 0;
    std::string token_;
    fs::path media_;
    testing::TestProject project_;
};

TEST_F(MediaServer, WholeFileWithHeadersInOrder) {
    Client client(port_);
    const Reply reply = client.get(target("source", "a1"));
    EXPECT_EQ(reply.status, 200u);
    // The exact list fixes the order and rules out any additional header.
    EXPECT_EQ(reply.header_names(), (std::vector<std::string>{"content-type", "accept-ranges", "content-length",
                                                              "access-control-allow-origin", "cache-control"}));
    EXPECT_EQ(reply.header("content-type"), "video/mp4");
    EXPECT_EQ(reply.header("accept-ranges"), "bytes");
    EXPECT_EQ(reply.header("content-length"), "1000");
    EXPECT_EQ(reply.header("access-control-allow-origin"), "*");
    EXPECT_EQ(reply.header("cache-control"), "no-store");
    EXPECT_EQ(reply.body, patterned_bytes(1000));
}

TEST_F(MediaServer, ByteRangesOnOneKeepAliveConnection) {
    const std::string file = patterned_bytes(1000);
    // Ends past the file are clamped to 999, and a suffix longer than the file, such as -5000,
    // starts at 0. A plus sign before either number is accepted.
    struct Case {
        const char* range;
        std::uint64_t start;
        std::uint64_t end;
    } partial[] = {
        {"bytes=0-99", 0, 99},     {"bytes=900-", 900, 999},      {"bytes=-100", 900, 999},
        {"bytes=-5000", 0, 999},   {"bytes=500-5000", 500, 999},  {"bytes=+5-+9", 5, 9},
    };
    Client client(port_);
    for (const auto& c : partial) {
        const Reply reply = client.get(target("source", "a1"), {{"Range", c.range}});
        EXPECT_EQ(reply.status, 206u) << c.range;
        const std::string range = std::to_string(c.start) + "-" + std::to_string(c.end);
        EXPECT_EQ(reply.header("content-range"), "bytes " + range + "/1000") << c.range;
        EXPECT_EQ(reply.header("content-length"), std::to_string(c.end - c.start + 1)) << c.range;
        // A partial reply adds its range after the usual headers, so it comes last.
        EXPECT_EQ(reply.header_names().back(), "content-range");
        EXPECT_EQ(reply.body, file.substr(c.start, c.end - c.start + 1)) << c.range;
    }
    // Here a malformed value gets the same 416 as a range outside the file, unlike the scheme
    // handler, which answers 404. Lists of ranges, spaces, other units and a capital in "Bytes"
    // are refused too. The requests share one connection, so a refusal must leave it usable.
    for (const char* refused : {"bytes=1000-", "bytes=5-4", "bytes=-0", "bytes=-", "bytes=abc", "bytes=0-1,5-6",
                                "bytes= 0-1", "items=0-1", "Bytes=0-1"}) {
        const Reply reply = client.get(target("source", "a1"), {{"Range", refused}});
        EXPECT_EQ(reply.status, 416u) << refused;
        EXPECT_EQ(reply.header("content-range"), "bytes */1000") << refused;
        EXPECT_TRUE(reply.body.empty()) << refused;
    }
    // A value with a byte above 0x7E counts as no Range at all.
    const Reply ignored = client.get(target("source", "a1"), {{"Range", "bytes=0-9\xc3\xa9"}});
    EXPECT_EQ(ignored.status, 200u);
    EXPECT_EQ(ignored.body.size(), 1000u);
    // Only the first Range header is read.
    const Reply first = client.get(target("source", "a1"), {{"Range", "bytes=0-1"}, {"Range", "bytes=5-9"}});
    EXPECT_EQ(first.header("content-range"), "bytes 0-1/1000");
}

TEST_F(MediaServer, LargeRangeStreamsAcrossManyChunks) {
    Client client(port_);
    // The range covers 900000 - 1001 + 1 = 899000 bytes and starts at an odd offset, so the body
    // can't simply follow the file's natural block boundaries.
    const Reply reply = client.get(target("source", "big"), {{"Range", "bytes=1001-900000"}});
    EXPECT_EQ(reply.status, 206u);
    EXPECT_EQ(reply.body, patterned_bytes(1 << 20).substr(1001, 900000 - 1001 + 1));
    const Reply whole = client.get(target("source", "big"));
    EXPECT_EQ(whole.body, patterned_bytes(1 << 20));
}

TEST_F(MediaServer, EmptyFile) {
    Client client(port_);
    const Reply reply = client.get(target("source", "empty"));
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.header("content-length"), "0");
    EXPECT_TRUE(reply.body.empty());
    // An empty file has no first byte, so even 0- can't be satisfied, though the plain request
    // above succeeds with length 0.
    const Reply ranged = client.get(target("source", "empty"), {{"Range", "bytes=0-"}});
    EXPECT_EQ(ranged.status, 416u);
    EXPECT_EQ(ranged.header("content-range"), "bytes */0");
}

TEST_F(MediaServer, HeadHasLengthButNoBody) {
    Client client(port_);
    const Reply get = client.get(target("source", "a1"), {{"Range", "bytes=10-19"}});
    const Reply head = client.send(http::verb::head, target("source", "a1"), {{"Range", "bytes=10-19"}});
    EXPECT_EQ(head.status, 206u);
    // HEAD must give the same headers as GET, including the length of the range: 19 - 10 + 1 = 10.
    EXPECT_EQ(head.headers, get.headers);
    EXPECT_EQ(head.header("content-length"), "10");
    EXPECT_TRUE(head.body.empty());
    // The connection still frames correctly after a bodiless response.
    EXPECT_EQ(client.get(target("source", "a1")).body.size(), 1000u);
    EXPECT_EQ(client.send(http::verb::head, target("source", "gone")).status, 404u);
}

TEST_F(MediaServer, PathTokenAndMethodChecks) {
    Client client(port_);
    const std::string wrong_token = "/00000000-0000-4000-8000-000000000000/" + project_.id + "/source/a1";
    // A wrong or absent token, a malformed path, an unknown kind, asset or project, and a missing
    // file must all look the same: 404 with an empty body.
    for (const std::string& path :
         {wrong_token, "/" + project_.id + "/source/a1", target("source", "a1") + "/", target("poster", "a1"),
          target("source", "nope"), target("source", "gone"), "/" + token_ + "/not-a-project/source/a1"}) {
        const Reply reply = client.get(path);
        EXPECT_EQ(reply.status, 404u) << path;
        EXPECT_TRUE(reply.body.empty()) << path;
    }
    // The path is checked before the method.
    EXPECT_EQ(client.send(http::verb::post, wrong_token).status, 404u);
    for (const auto method : {http::verb::post, http::verb::options, http::verb::put}) {
        const Reply reply = client.send(method, target("source", "a1"));
        EXPECT_EQ(reply.status, 405u);
        EXPECT_EQ(reply.header("allow"), "GET, HEAD");
        EXPECT_TRUE(reply.body.empty());
    }
    // substr(1) drops the target's own slash, leaving exactly three at the front. Repeated leading
    // slashes and the query string are ignored.
    EXPECT_EQ(client.get("///" + target("source", "a1").substr(1) + "?t=5&gen=2").status, 200u);
}

TEST_F(MediaServer, PreviewFallsBackToSourceUntilRendered) {
    Client client(port_);
    const Reply before = client.get(target("preview", "mov"));
    EXPECT_EQ(before.status, 200u);
    // The type follows the file that is really sent, not the kind asked for, and the upper-case
    // extension is still recognised. Once the rendered preview exists, the type changes to
    // video/mp4.
    EXPECT_EQ(before.header("content-type"), "video/quicktime");
    EXPECT_EQ(before.body, patterned_bytes(300));
    // Written while the connection is open, so the next request must look for the preview again.
    testing::write_text(project_.folder / "preview-mov.mp4", "rendered");
    const Reply after = client.get(target("preview", "mov"));
    EXPECT_EQ(after.header("content-type"), "video/mp4");
    EXPECT_EQ(after.body, "rendered");
}

TEST_F(MediaServer, HttpOneZeroClosesAfterTheResponse) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port_});
    // Version 10 is HTTP/1.0, where the connection is not kept open unless the client asks for it.
    http::request<http::empty_body> request(http::verb::get, target("source", "a1"), 10);
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.body().size(), 1000u);
    char byte;
    boost::system::error_code ec;
    // Blocks until the server sends something or closes. End of file shows both that it closed and
    // that nothing followed the body.
    socket.read_some(boost::asio::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, boost::asio::error::eof);
}

TEST_F(MediaServer, ReadFailureInTheBodyClosesTheConnection) {
    // A folder opens and reports a size, but reading it fails.
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port_});
    http::request<http::empty_body> request(http::verb::get, target("source", "dir"), 11);
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    boost::system::error_code ec;
    http::read(socket, buffer, response, ec);
    // The headers with their length have already gone out when the read fails, so the status can
    // no longer change. Closing early is what tells the client that the body is incomplete.
    EXPECT_EQ(ec, http::error::partial_message);
}

TEST_F(MediaServer, SecondStartKeepsTheFirstServer) {
    ASSERT_TRUE(start_media_server().ok());
    // The URL holds both port and token, so an equal value means that addresses handed out earlier
    // still work.
    EXPECT_EQ(media_base_url(), base_url_);
}

TEST_F(MediaServer, CurlRangeGetsFirstHundredBytes) {
    // The base URL already contains the token. With -f curl exits with an error on a failing HTTP
    // status, and -s keeps its progress display quiet.
    ProcessSpec command{.program = "curl", .args = {"-s", "-f", "-r", "0-99", base_url_ + "/" + project_.id + "/source/a1"}};
    const auto output = block_on(run_process(command, CaptureLimits{}));
    ASSERT_TRUE(output.ok()) << output.error().full_text();
    EXPECT_TRUE(output->status.success());
    // The size matters as much as the bytes: a server that ignored the range would send all 1000.
    EXPECT_EQ(output->stdout_bytes, patterned_bytes(100));
}

}  // namespace
}  // namespace vantrel::media
