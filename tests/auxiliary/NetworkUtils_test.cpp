/*
 * Tests the two picture caches, the library's and the game's, and the game's plain download
 * against a local server that replies by path. Ordinary picture requests queue up and run one at a
 * time with a hand-over pause between them, while a refresh runs beside the queue. settle() lets
 * running transfers end and step() moves the time on, so the order of the two decides what has
 * been answered. Results are read from three places: the callbacks counted by name, the server's
 * hits and the cache's own records.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AuxFixture.h"
#include "engine/system/Files.h"

using nlohmann::json;
using zirvo::PictureCache;

namespace {

// A real PNG, padded with zero bytes (after its end) to the size.
std::string png(std::size_t size) {
    static const std::string picture = [] {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
        // The bytes are copied out before dir ends with the lambda, so nothing depends on the file
        // later; the static keeps them for later calls.
        TempFolder dir;
        const auto path = (dir / "p.png").string();
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        return engine::Files::read(path).value();
    }();
    std::string out = picture;
    // Padding only ever adds. A size below the picture's own length would leave it longer than
    // asked, and a case such as /pic/300 would no longer test its size.
    if (out.size() < size) out.resize(size, '\0');
    return out;
}

class PictureCacheTest : public AuxTest {
  protected:
    void SetUp() override {
        AuxTest::SetUp();
        // /pic/<bytes> a picture of that size, /page a page, /missing 404.
        server.answer([this](const RecordingServer::Hit& hit) {
            RecordingServer::Answer a;
            if (hit.path.rfind("/pic/", 0) == 0) {
                // stoul stops at the first character that is no digit, so /pic/600/123/picture
                // also gives 600 bytes; the social picture test relies on this.
                a.body = png(std::stoul(hit.path.substr(5)));
                a.type = "image/png";
            } else if (hit.path == "/page") {
                // 613 bytes in all, so it is over the 500 byte limit and can only be refused for
                // not being a picture.
                a.body = "<html>" + std::string(600, 'x') + "</html>";
                a.type = "text/html";
            } else if (hit.path == "/cut") {
                a.body = png(800);
                a.cut = true;
            } else if (hit.path == "/held") {
                a.body = png(600);
                a.held = true;
            } else {
                a.status = 404;
                a.body = "not here";
            }
            // Looked up on every request and last, so a test can change a path's reply midway, as
            // /flaky goes from 404 to a picture.
            if (const auto it = overrides.find(hit.path); it != overrides.end()) a = it->second;
            return a;
        });
    }

    // A callback that counts its calls under a name and checks what it is given.
    PictureCache::OnComplete counted(const std::string& key, const std::string& file) {
        // key and file are captured by value, since the callback may run long after the call that
        // made it returned. The expected name is the stored one: the library adds .jpg, the game
        // does not.
        return [this, key, file](const std::string& name, engine::BaseDir dir) {
            EXPECT_EQ(name, file);
            EXPECT_EQ(dir, engine::BaseDir::Documents);
            ++calls[key];
        };
    }
    std::size_t hitsOf(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& h : server.hits())
            if (h.path == path) ++n;
        return n;
    }
    bool hasDoc(const std::string& name) const { return std::filesystem::exists(docs / name); }

    std::map<std::string, int> calls;
    std::map<std::string, RecordingServer::Answer> overrides;
};

}  // namespace

TEST_F(PictureCacheTest, APictureArrivesWhenAWholeImageOf500BytesCame) {
    struct Case {
        const char* path;
        bool usable;
        bool fileLeft;
    };
    const Case cases[] = {
        {"/pic/499", false, false},                           // too short: deleted
        {"/pic/500", true, true},   {"/page", false, false},  // no picture
        {"/missing", false, false}, {"/cut", false, false},
    };
    auto& cache = zirvo::NetworkUtils::get();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string name = "p" + std::to_string(++n);
        EXPECT_TRUE(cache.downloadImage({.filename = name,
                                         .url = server.url(c.path),
                                         .onComplete = counted(name, name + ".jpg")}));
        settle();
        // The library's hand-over time; without it the next case's download would still be waiting
        // in the queue.
        step(10);
        EXPECT_EQ(calls[name], c.usable ? 1 : 0);
        auto r = cache.record(name).value();
        EXPECT_EQ(r.valid, c.usable);
        EXPECT_FALSE(r.downloading);
        EXPECT_EQ(r.downloadCount, 1);
        EXPECT_EQ(r.downloadTime, c.usable ? kStartSeconds : 0);
        EXPECT_EQ(hasDoc(name + ".jpg"), c.fileLeft);
    }
}

TEST_F(PictureCacheTest, ThreeFailuresGiveAPictureUpUntilARefresh) {
    auto& cache = zirvo::NetworkUtils::get();
    const std::string url = server.url("/flaky");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // /flaky has no reply of its own, so it falls through to 404. Each failed attempt keeps
        // its caller on the waiting list, which is why one later success answers three callbacks.
        cache.downloadImage(
            {.filename = "f", .url = url, .onComplete = counted("waiting", "f.jpg")});
        settle();
        step(10);
        EXPECT_EQ(cache.record("f")->downloadCount, attempt);
    }
    // The fourth request neither downloads nor is answered.
    cache.downloadImage({.filename = "f", .url = url, .onComplete = counted("fourth", "f.jpg")});
    settle();
    step(10);
    EXPECT_EQ(hitsOf("/flaky"), 3u);

    overrides["/flaky"] = {.body = png(700), .type = "image/png"};
    // refresh sets the give-up limit aside and counts afresh: downloadCount ends at 1, not 4. The
    // fourth request was turned away without joining the waiters, so its callback stays at 0.
    cache.downloadImage(
        {.filename = "f", .url = url, .onComplete = counted("refresh", "f.jpg"), .refresh = true});
    settle();
    EXPECT_EQ(hitsOf("/flaky"), 4u);
    EXPECT_EQ(calls["refresh"], 1);
    EXPECT_EQ(calls["waiting"], 3);  // the earlier requests waited for a usable download
    EXPECT_EQ(calls["fourth"], 0);
    EXPECT_EQ(cache.record("f")->downloadCount, 1);
    EXPECT_TRUE(cache.record("f")->valid);
}

TEST_F(PictureCacheTest, AFreshPictureAnswersAtOnceForADay) {
    auto& cache = zirvo::NetworkUtils::get();
    const std::string url = server.url("/pic/600");
    cache.downloadImage({.filename = "a", .url = url, .onComplete = counted("a", "a.jpg")});
    settle();
    step(10);
    ASSERT_EQ(calls["a"], 1);

    // One second short of a day. The callback has already run when downloadImage() returns, hence
    // the check before settle().
    engine::WallClock::step(PictureCache::freshSeconds - 1);
    cache.downloadImage({.filename = "a", .url = url, .onComplete = counted("a", "a.jpg")});
    EXPECT_EQ(calls["a"], 2) << "not answered inside the call";
    EXPECT_EQ(hitsOf("/pic/600"), 1u);

    engine::WallClock::step(1);  // 86400 s after the download: stale
    cache.downloadImage({.filename = "a", .url = url, .onComplete = counted("a", "a.jpg")});
    // A stale picture is not handed out meanwhile; the caller waits for the new download.
    EXPECT_EQ(calls["a"], 2);
    settle();
    step(10);
    EXPECT_EQ(calls["a"], 3);
    EXPECT_EQ(hitsOf("/pic/600"), 2u);
    EXPECT_EQ(cache.record("a")->downloadCount, 1);

    // A file gone under a fresh record is downloaded again, attempts from 0.
    ASSERT_TRUE(engine::Files::remove(docs / "a.jpg").ok());
    cache.downloadImage({.filename = "a", .url = url, .onComplete = counted("a", "a.jpg")});
    settle();
    step(10);
    EXPECT_EQ(calls["a"], 4);
    EXPECT_EQ(hitsOf("/pic/600"), 3u);
    EXPECT_EQ(cache.record("a")->downloadCount, 1);
}

TEST_F(PictureCacheTest, EveryWaiterIsAnsweredOnceByOneDownload) {
    auto& cache = zirvo::NetworkUtils::get();
    const std::string url = server.url("/held");
    cache.downloadImage({.filename = "h", .url = url, .onComplete = counted("first", "h.jpg")});
    // The download must really be under way at the server before the clock moves; otherwise the
    // later requests would meet one that had not started.
    ASSERT_TRUE(untilHeld());
    engine::WallClock::step(60);
    cache.downloadImage({.filename = "h", .url = url, .onComplete = counted("second", "h.jpg")});
    EXPECT_EQ(cache.record("h")->downloadCount, 1);

    // 120 s on, the download no longer holds requests back: another is queued.
    engine::WallClock::step(61);
    // 60 + 61 = 121 s, past the limit of 120, so this request queues a download of its own and
    // still joins the waiters, and the first reply answers all three.
    cache.downloadImage({.filename = "h", .url = url, .onComplete = counted("third", "h.jpg")});
    server.release();
    settle();
    EXPECT_EQ(calls, (std::map<std::string, int>{{"first", 1}, {"second", 1}, {"third", 1}}));
    EXPECT_EQ(hitsOf("/held"), 1u);

    // The queued one runs after the hand-over and finds nobody waiting.
    tick(10);
    ASSERT_TRUE(untilHeld());
    server.release();
    settle();
    EXPECT_EQ(hitsOf("/held"), 2u);
    EXPECT_EQ(calls, (std::map<std::string, int>{{"first", 1}, {"second", 1}, {"third", 1}}));
}

TEST_F(PictureCacheTest, SocialPicturesAreNamedByIdAndSize) {
    auto& game = ::NetworkUtils::get();
    auto& library = zirvo::NetworkUtils::get();
    game.socialPictureBase = library.socialPictureBase = server.url("/pic/600/");
    game.loadAvatar(
        {.facebookId = "123", .size = "small", .onComplete = counted("game", "123_small")});
    settle();
    step(1000);
    library.loadAvatar(
        {.facebookId = "123", .size = "small", .onComplete = counted("library", "123_small.jpg")});
    settle();
    EXPECT_EQ(calls, (std::map<std::string, int>{{"game", 1}, {"library", 1}}));
    for (const auto& hit : server.hits())
        EXPECT_EQ(hit.target, "/pic/600/123/picture?type=small");
    EXPECT_TRUE(hasDoc("123_small"));
    EXPECT_TRUE(hasDoc("123_small.jpg"));
    EXPECT_TRUE(game.record("123_small")->valid);

    // By id and address.
    game.loadAvatar({.id = "u7", .url = server.url("/pic/600"), .onComplete = counted("id", "u7")});
    settle();
    EXPECT_EQ(calls["id"], 1);

    try {
        game.loadAvatar({.facebookId = "123"});
        ADD_FAILURE() << "no size";
    } catch (const zirvo::PictureCacheError& e) {
        EXPECT_STREQ(e.what(), "missing size parameter: large, normal or small?");
    }
    try {
        game.loadAvatar({.url = server.url("/pic/600")});
        ADD_FAILURE() << "no id";
    } catch (const zirvo::PictureCacheError& e) {
        EXPECT_STREQ(e.what(), "missing username or objectId");
    }
}

TEST_F(PictureCacheTest, DownloadsTakeTurnsWithAHandOver) {
    struct Case {
        PictureCache* cache;
        double handOverMs;
    };
    const Case cases[] = {{&::NetworkUtils::get(), 1000}, {&zirvo::NetworkUtils::get(), 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handOverMs);
        server.clear();
        c.cache->downloadImage({.filename = "one", .url = server.url("/pic/600")});
        c.cache->downloadImage({.filename = "two", .url = server.url("/pic/601")});
        settle();
        EXPECT_EQ(server.hits().size(), 1u);
        // One millisecond short of the hand-over, so the pause is pinned from both sides: for the
        // game, nothing new at 999 ms and "two" at 1000 ms.
        step(c.handOverMs - 1);
        EXPECT_EQ(server.hits().size(), 1u);
        step(1);
        EXPECT_EQ(server.hits().size(), 2u);
        // A refresh runs beside the queue at once.
        c.cache->downloadImage({.filename = "three", .url = server.url("/pic/602")});
        c.cache->downloadImage(
            {.filename = "four", .url = server.url("/pic/603"), .refresh = true});
        settle();
        // "one", "two" and the refresh "four" have arrived; "three" still waits its turn behind
        // "two".
        EXPECT_EQ(server.hits().size(), 3u);
        step(c.handOverMs);  // "two" hands over to "three"
        EXPECT_EQ(server.hits().size(), 4u);
        step(c.handOverMs);
    }
}

TEST_F(PictureCacheTest, HostileNamesAreRefused) {
    auto& cache = ::NetworkUtils::get();
    cache.socialPictureBase = server.url("/pic/600/");
    // Refused here are an empty name and names with a dot, slash, space or non-ASCII character. A
    // refusal leaves no record, no request and no callback.
    for (const std::string name : {"../x", "a/b", "", "x.jpg", "h\xc3\xa9", "a b", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cache.downloadImage(
            {.filename = name, .url = server.url("/pic/600"), .onComplete = counted(name, name)}));
        EXPECT_FALSE(cache.record(name));
    }
    // The id and the size both go into the address and the file name, so both are checked:
    // "small&x=1" would otherwise add a query parameter.
    cache.loadAvatar({.facebookId = "1/../2", .size = "small", .onComplete = counted("fb", "")});
    cache.loadAvatar({.facebookId = "1", .size = "small&x=1", .onComplete = counted("fb", "")});
    settle();
    EXPECT_TRUE(server.hits().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(PictureCacheTest, RecordsComeFromTheCacheFile) {
    // Fresh by its record and present on disk, so "kept" is answered without a request. "lost" has
    // used up its three attempts and gets no answer.
    ASSERT_TRUE(engine::Files::write(docs / "kept", png(600)).ok());
    writeDoc(PictureCache::cacheFile,
             json({{"kept", {{"valid", true}, {"downloadTime", kStartSeconds - 10}}},
                   {"lost", {{"downloadCount", 3}}},
                   {"stuck", {{"downloading", true}, {"requestTime", kStartSeconds}}},
                   {"../bad", {{"valid", true}}},
                   {"odd", {{"downloadCount", "many"}, {"valid", 1}}}})
                 .dump());
    auto& cache = ::NetworkUtils::get();
    EXPECT_FALSE(cache.record("../bad"));
    // Values of the wrong type count as absent: "many" gives 0, and the number 1 is not taken for
    // true.
    EXPECT_EQ(cache.record("odd")->downloadCount, 0);
    EXPECT_FALSE(cache.record("odd")->valid);

    cache.downloadImage(
        {.filename = "kept", .url = server.url("/pic/600"), .onComplete = counted("kept", "kept")});
    cache.downloadImage(
        {.filename = "lost", .url = server.url("/pic/600"), .onComplete = counted("lost", "lost")});
    // A download "in flight" in the file belongs to another run.
    cache.downloadImage({.filename = "stuck",
                         .url = server.url("/pic/600"),
                         .onComplete = counted("stuck", "stuck")});
    settle();
    EXPECT_EQ(calls, (std::map<std::string, int>{{"kept", 1}, {"stuck", 1}}));
    // The one hit is "stuck": a downloading flag set just now would hold requests back within a
    // run, but one loaded from the file does not.
    EXPECT_EQ(server.hits().size(), 1u);
}

TEST_F(PictureCacheTest, APlainDownloadReportsProgressAndItsEnd) {
    struct Case {
        const char* path;
        bool succeeds;
        bool alerted;
    };
    const Case cases[] = {
        {"/pic/5000", true, false},
        {"/pic/300", false, true},  // too short: deleted
        {"/missing", false, true},
        {"/cut", false, false},  // broke off: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        alerts.clear();
        // Both locals are captured by reference, so settle() has to finish the transfer before
        // this pass of the loop ends.
        std::vector<double> progress;
        int succeeded = 0;
        EXPECT_TRUE(
            ::NetworkUtils::get().download({.url = server.url(c.path),
                                            .fileName = "plain.bin",
                                            .onProgress = [&](double f) { progress.push_back(f); }},
                                           [&] { ++succeeded; }));
        settle();
        EXPECT_EQ(succeeded, c.succeeds ? 1 : 0);
        EXPECT_EQ(hasDoc("plain.bin"), c.succeeds);
        ASSERT_EQ(alerts.size(), c.alerted ? 1u : 0u);
        if (c.alerted) {
            EXPECT_EQ(alerts[0].title, "Error");
            EXPECT_EQ(alerts[0].message, "Download failed, please try again");
            EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
        }
        if (c.succeeds) {
            ASSERT_FALSE(progress.empty());
            EXPECT_DOUBLE_EQ(progress.back(), 1.0);
        }
        // Clears the way for the next case, whose check for a file would otherwise see this one.
        // Failing cases left nothing, so the result is not looked at.
        engine::Files::remove(docs / "plain.bin");
    }
    // Here a dot is allowed, as "plain.bin" showed; a path out of the folder is not.
    EXPECT_FALSE(
        ::NetworkUtils::get().download({.url = server.url("/pic/600"), .fileName = "../x"}, [] {}));
}
