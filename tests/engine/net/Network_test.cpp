#include "engine/net/Network.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "LoopbackServer.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using engine::DownloadEvent;
using engine::DownloadOptions;
using engine::DownloadPhase;
using engine::Network;
using engine::Request;
using engine::Response;
using nettest::pattern;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Everything a download listener heard, checked for a sound order.
struct Recorder {
    std::vector<DownloadEvent> events;

    engine::DownloadListener listener() {
        return [this](const DownloadEvent& e) { events.push_back(e); };
    }
    bool began() const {
        return std::any_of(events.begin(), events.end(),
                           [](const auto& e) { return e.phase == DownloadPhase::Began; });
    }
    std::optional<DownloadEvent> ended() const {
        if (events.empty() || events.back().phase != DownloadPhase::Ended) return std::nullopt;
        return events.back();
    }
    // Began at most once and first; progress never goes back; one Ended, last.
    void expectWellFormed() const {
        ASSERT_FALSE(events.empty());
        std::int64_t last = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const auto& e = events[i];
            if (e.phase == DownloadPhase::Began) {
                EXPECT_EQ(i, 0u) << "began after other events";
            }
            if (e.phase == DownloadPhase::Ended) {
                EXPECT_EQ(i, events.size() - 1) << "events after ended";
            }
            if (e.phase == DownloadPhase::Progress) {
                EXPECT_TRUE(began()) << "progress without began";
                EXPECT_GE(e.bytesTransferred, last);
                last = e.bytesTransferred;
            }
        }
        EXPECT_TRUE(ended().has_value());
    }
};

class NetworkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Whatever proxy the machine has, the tests talk to 127.0.0.1 directly.
        setenv("NO_PROXY", "127.0.0.1", 1);
    }

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "keylark-net-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        net.reset();  // closes connections before the server stops
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Response fetch(Request r) {
        std::optional<Response> got;
        net->request(std::move(r), [&](const Response& res) { got = res; });
        EXPECT_TRUE(net->waitIdle(10000));
        EXPECT_TRUE(got.has_value());
        return got.value_or(Response{});
    }

    nettest::LoopbackServer server;
    std::unique_ptr<Network> net = std::make_unique<Network>();
    fs::path dir;
};

struct RequestCase {
    const char* method;
    const char* path;
    const char* body;
    long status;
    const char* reply;
};

TEST_F(NetworkTest, RequestsReturnStatusAndBody) {
    const RequestCase cases[] = {
        {"GET", "/hello", "", 200, "hello"},
        {"POST", "/echo", "a=1&b=2", 200, "POST a=1&b=2"},
        {"PUT", "/echo", "{\"x\":1}", 200, "PUT {\"x\":1}"},
        {"DELETE", "/echo", "", 200, "DELETE "},
        {"GET", "/redirect", "", 200, "hello"},
        // A reply with an error status is still a reply.
        {"GET", "/missing", "", 404, "not here"},
        {"GET", "/error", "", 500, "boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        Response r = fetch({.method = c.method, .url = server.url(c.path), .body = c.body});
        EXPECT_FALSE(r.isError) << r.errorMessage;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.reply);
        EXPECT_EQ(r.ok(), c.status == 200);
    }
}

TEST_F(NetworkTest, SendsHeadersAndUserAgentAndReadsReplyHeaders) {
    Response r = fetch({.url = server.url("/echo"), .headers = {{"X-Token", "t-1"}}});
    ASSERT_TRUE(r.ok()) << r.errorMessage;
    // Reply header names are found whatever their case.
    EXPECT_EQ(r.headers["x-seen-agent"], "Keylark/0.1");
    EXPECT_EQ(r.headers["X-SEEN-TOKEN"], "t-1");
    EXPECT_EQ(r.headers["Content-Type"], "text/plain");
}

TEST_F(NetworkTest, FailedRequestsReportAnErrorOnlyFromPoll) {
    struct Case {
        const char* name;
        Request request;
        const char* errorHas;
    };
    const Case cases[] = {
        {"timeout", {.url = server.url("/slow"), .timeoutMs = 300}, "timed out"},
        {"over the cap", {.url = server.url("/data/5000"), .maxBytes = 1000}, "cap"},
        {"over the cap, no length", {.url = server.url("/stream/5000"), .maxBytes = 1000}, "cap"},
        {"cut off", {.url = server.url("/cut")}, ""},
        {"method with a space", {.method = "GE T", .url = server.url("/hello")}, "method"},
        {"header with a line break",
         {.url = server.url("/echo"), .headers = {{"X-Token", "a\r\nX-Other: b"}}},
         "header"},
        {"protocol not allowed",
         {.url = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/"},
         ""},
        {"redirect to a local file", {.url = server.url("/redirect-file")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Response> got;
        net->request(c.request, [&](const Response& r) { got = r; });
        EXPECT_FALSE(got.has_value()) << "callback ran before poll()";
        ASSERT_TRUE(net->waitIdle(10000));
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(got->isError);
        EXPECT_FALSE(got->ok());
        EXPECT_FALSE(got->errorMessage.empty());
        EXPECT_NE(got->errorMessage.find(c.errorHas), std::string::npos) << got->errorMessage;
    }
}

struct DownloadCase {
    const char* name;
    const char* path;
    std::int64_t maxBytes;
    long timeoutMs;
    long status;
    std::optional<std::string> kept;  // the reply, when it must replace the destination
    const char* errorHas;
};

TEST_F(NetworkTest, DownloadKeepsOnlyCompleteSuccessfulReplies) {
    const DownloadCase cases[] = {
        {"ok", "/data/70000", 0, 10000, 200, pattern(70000), ""},
        {"empty", "/empty", 0, 10000, 200, std::string(), ""},
        {"redirected", "/redirect-data", 0, 10000, 200, pattern(1000), ""},
        {"not found", "/missing", 0, 10000, 404, std::nullopt, "404"},
        {"server error", "/error", 0, 10000, 500, std::nullopt, "500"},
        {"slow beyond the timeout", "/slow", 0, 300, 0, std::nullopt, "timed out"},
        {"cut off halfway", "/cut", 0, 10000, 200, std::nullopt, ""},
        {"over the cap", "/data/5000", 1000, 10000, 200, std::nullopt, "cap"},
        {"over the cap, no length", "/stream/5000", 1000, 10000, 200, std::nullopt, "cap"},
        {"redirect to a local file", "/redirect-file", 0, 10000, 302, std::nullopt, ""},
        {"part of a body", "/partial", 0, 10000, 206, std::nullopt, "206"},
        {"no content", "/no-content", 0, 10000, 204, std::nullopt, "204"},
    };
    const fs::path dest = dir / "song.mid";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dest, "previous");
        Recorder rec;
        net->download(server.url(c.path), dest.string(), rec.listener(),
                      {.timeoutMs = c.timeoutMs, .maxBytes = c.maxBytes});
        EXPECT_TRUE(rec.events.empty()) << "listener ran before poll()";
        ASSERT_TRUE(net->waitIdle(10000));
        rec.expectWellFormed();
        auto end = rec.ended();
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->status, c.status);
        EXPECT_EQ(end->path, dest.string());
        EXPECT_EQ(end->isError, !c.kept.has_value()) << end->errorMessage;
        if (c.kept) {
            EXPECT_EQ(readFile(dest), *c.kept);
            EXPECT_EQ(end->bytesTransferred, static_cast<std::int64_t>(c.kept->size()));
        } else {
            EXPECT_EQ(readFile(dest), "previous");
            EXPECT_FALSE(end->errorMessage.empty());
            EXPECT_NE(end->errorMessage.find(c.errorHas), std::string::npos) << end->errorMessage;
        }
        EXPECT_EQ(namesIn(dir), std::set<std::string>{"song.mid"}) << "temporary file left behind";
    }
}

TEST_F(NetworkTest, SeveralDownloadsAtOnceReportTheirOwnProgress) {
    const std::size_t sizes[] = {200000, 300000, 400000};
    Recorder recs[3];
    for (int i = 0; i < 3; ++i)
        net->download(server.url("/data/" + std::to_string(sizes[i])),
                      (dir / ("f" + std::to_string(i))).string(), recs[i].listener());
    ASSERT_TRUE(net->waitIdle(10000));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto size = static_cast<std::int64_t>(sizes[i]);
        recs[i].expectWellFormed();
        ASSERT_EQ(recs[i].events.front().phase, DownloadPhase::Began);
        EXPECT_EQ(recs[i].events.front().bytesEstimated, size);
        const auto& lastProgress = recs[i].events[recs[i].events.size() - 2];
        ASSERT_EQ(lastProgress.phase, DownloadPhase::Progress);
        EXPECT_EQ(lastProgress.bytesTransferred, size);
        EXPECT_EQ(lastProgress.bytesEstimated, size);
        EXPECT_FALSE(recs[i].ended()->isError) << recs[i].ended()->errorMessage;
        EXPECT_EQ(readFile(dir / ("f" + std::to_string(i))), pattern(sizes[i]));
    }
}

TEST_F(NetworkTest, FileUrlsDownloadAsStatus200) {
    const fs::path source = dir / "source.bin";
    writeFile(source, pattern(10000));
    const fs::path dest = dir / "copy.bin";

    Recorder rec;
    net->download("file://" + source.string(), dest.string(), rec.listener());
    ASSERT_TRUE(net->waitIdle(10000));
    rec.expectWellFormed();
    EXPECT_EQ(rec.events.front().bytesEstimated, 10000);
    ASSERT_FALSE(rec.ended()->isError) << rec.ended()->errorMessage;
    EXPECT_EQ(rec.ended()->status, 200);
    EXPECT_EQ(readFile(dest), pattern(10000));

    Recorder missing;
    writeFile(dest, "previous");
    net->download("file://" + (dir / "absent.bin").string(), dest.string(), missing.listener());
    ASSERT_TRUE(net->waitIdle(10000));
    ASSERT_TRUE(missing.ended().has_value());
    EXPECT_TRUE(missing.ended()->isError);
    EXPECT_EQ(readFile(dest), "previous");
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"source.bin", "copy.bin"}));
}

TEST_F(NetworkTest, DownloadIntoAMissingFolderFailsCleanly) {
    Recorder rec;
    net->download(server.url("/hello"), (dir / "absent" / "f").string(), rec.listener());
    EXPECT_TRUE(rec.events.empty());
    ASSERT_TRUE(net->waitIdle(10000));
    ASSERT_TRUE(rec.ended().has_value());
    EXPECT_TRUE(rec.ended()->isError);
    EXPECT_NE(rec.ended()->errorMessage.find("cannot create"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST_F(NetworkTest, CancelledDownloadStopsSilentlyAndLeavesNothing) {
    const fs::path dest = dir / "song.mid";
    writeFile(dest, "previous");
    Recorder rec;
    auto id = net->download(server.url("/stall"), dest.string(), rec.listener());
    for (int i = 0; i < 100 && !rec.began(); ++i)
        net->waitIdle(50);
    ASSERT_TRUE(rec.began());

    // The partial body lives beside the destination, never in it.
    auto names = namesIn(dir);
    ASSERT_EQ(names.size(), 2u);
    names.erase("song.mid");
    EXPECT_TRUE(names.begin()->starts_with(".song.mid.")) << *names.begin();
    EXPECT_EQ(readFile(dest), "previous");

    const auto heard = rec.events.size();
    EXPECT_TRUE(net->cancel(id));
    EXPECT_FALSE(net->cancel(id));
    ASSERT_TRUE(net->waitIdle(1000));
    EXPECT_EQ(rec.events.size(), heard);
    EXPECT_EQ(readFile(dest), "previous");
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"song.mid"});
}

TEST_F(NetworkTest, CancelledRequestNeverCallsBack) {
    bool called = false;
    auto inFlight =
        net->request({.url = server.url("/slow")}, [&](const Response&) { called = true; });
    net->poll();
    EXPECT_TRUE(net->cancel(inFlight));

    // Both fail at once; the first one's callback cancels the second before it is delivered.
    engine::RequestId second = 0;
    bool firstCalled = false;
    net->request({.method = "BAD METHOD"}, [&](const Response&) {
        firstCalled = true;
        EXPECT_TRUE(net->cancel(second));
    });
    second = net->request({.method = "BAD METHOD"}, [&](const Response&) { called = true; });

    ASSERT_TRUE(net->waitIdle(1000));
    EXPECT_TRUE(firstCalled);
    EXPECT_FALSE(called);
    EXPECT_FALSE(net->cancel(inFlight));
    EXPECT_FALSE(net->cancel(12345));
}

TEST_F(NetworkTest, LogsNeverShowQueriesOrCredentials) {
    std::vector<std::string> lines;
    auto previous =
        engine::setLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
    Recorder rec;
    const std::string base = "http://reader:hunter2@127.0.0.1:" + std::to_string(server.port());
    net->download(base + "/missing?token=s3cret", (dir / "f").string(), rec.listener(),
                  {.headers = {{"Authorization", "Bearer b3arer"}}});
    net->request({.url = base + "/slow?token=s3cret",
                  .headers = {{"Authorization", "Bearer b3arer"}},
                  .timeoutMs = 200},
                 nullptr);
    ASSERT_TRUE(net->waitIdle(10000));
    engine::setLogSink(previous);

    ASSERT_FALSE(lines.empty());
    std::set<std::string> named;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("b3arer"), std::string::npos) << line;
        if (line.find("/missing") != std::string::npos) named.insert("download");
        if (line.find("/slow") != std::string::npos) named.insert("request");
    }
    EXPECT_EQ(named, (std::set<std::string>{"download", "request"}))
        << "failures are logged with their address";
}

// A throwaway self-signed certificate for 127.0.0.1, key and certificate in PEM.
void writeSelfSignedCertificate(const fs::path& certPath, const fs::path& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASSERT_TRUE(key && cert);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name,
                                              const_cast<char*>("IP:127.0.0.1"));
    ASSERT_TRUE(san);
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    std::FILE* c = std::fopen(certPath.c_str(), "w");
    std::FILE* k = std::fopen(keyPath.c_str(), "w");
    ASSERT_TRUE(c && k);
    EXPECT_EQ(PEM_write_X509(c, cert), 1);
    EXPECT_EQ(PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    std::fclose(c);
    std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST_F(NetworkTest, HttpsRefusesAnUntrustedCertificate) {
    const fs::path cert = dir / "cert.pem", key = dir / "key.pem";
    writeSelfSignedCertificate(cert, key);
    nettest::LoopbackServer tls(cert.c_str(), key.c_str());

    Response r = fetch({.url = tls.url("/hello")});
    EXPECT_TRUE(r.isError);
    EXPECT_NE(r.errorMessage.find("certificate"), std::string::npos) << r.errorMessage;

    Recorder rec;
    net->download(tls.url("/hello"), (dir / "f").string(), rec.listener());
    ASSERT_TRUE(net->waitIdle(10000));
    ASSERT_TRUE(rec.ended().has_value());
    EXPECT_TRUE(rec.ended()->isError);
    EXPECT_FALSE(fs::exists(dir / "f"));
    net.reset();  // before the server goes
}

// With the test's certificate trusted: an https address may be redirected to
// https, never down to plain http.
TEST_F(NetworkTest, HttpsIsNeverRedirectedToHttp) {
    const fs::path cert = dir / "cert.pem", key = dir / "key.pem";
    writeSelfSignedCertificate(cert, key);
    nettest::LoopbackServer tls(cert.c_str(), key.c_str());
    Network::trustForTests(cert.string());
    struct Case {
        const char* name;
        std::string url;
        bool ok;
    };
    const Case cases[] = {
        {"https", tls.url("/hello"), true},
        {"https to https", tls.url("/redirect"), true},
        {"https to http", tls.url("/to?url=" + server.url("/hello")), false},
        {"http to https", server.url("/to?url=" + tls.url("/hello")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Response r = fetch({.url = c.url});
        EXPECT_EQ(r.ok(), c.ok) << r.errorMessage;
        if (c.ok) {
            EXPECT_EQ(r.body, "hello");
        }
        Recorder rec;
        const fs::path dest = dir / "f";
        net->download(c.url, dest.string(), rec.listener());
        ASSERT_TRUE(net->waitIdle(10000));
        ASSERT_TRUE(rec.ended().has_value());
        EXPECT_EQ(rec.ended()->isError, !c.ok) << rec.ended()->errorMessage;
        EXPECT_EQ(fs::exists(dest), c.ok);
        fs::remove(dest);
    }
    Network::trustForTests("");
    net.reset();  // before the server goes
}

TEST(UrlForLog, DropsCredentialsQueryAndFragment) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.example/x?token=1", "https://a.example/x"},
        {"http://u:p@h:8/p?q#f", "http://h:8/p"},
        {"http://u:p@h?x", "http://h"},
        {"http://h/p#frag", "http://h/p"},
        {"http://h/a@b", "http://h/a@b"},
        {"file:///tmp/a?b", "file:///tmp/a"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(engine::urlForLog(in), out) << in;
}

TEST(NetworkInstance, GetIsSharedUntilReset) {
    Network* first = &Network::get();
    EXPECT_EQ(&Network::get(), first);
    auto mine = std::make_shared<Network>();
    Network::install(mine);
    EXPECT_EQ(&Network::get(), mine.get());
    Network::reset();
    EXPECT_NE(&Network::get(), mine.get());
    Network::reset();
}

}  // namespace
