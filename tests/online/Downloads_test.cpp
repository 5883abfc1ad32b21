#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "FileServer.h"
#include "OnlineFixture.h"
#include "frame/Localizer.h"

using nlohmann::json;
namespace fs = std::filesystem;
namespace op = backendop;
using Event = DownloadManager::Event;

namespace {

class DownloadsTest : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        backend = useScriptedBackend();
    }
    bool finish() { return engine::Network::get().waitIdle(10000); }
    std::vector<std::string> folder(const std::string& name) const {
        std::vector<std::string> out;
        if (fs::exists(docs / name))
            for (const auto& e : fs::directory_iterator(docs / name))
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    json record() const {
        auto loaded = zirvo::utils::loadData(DownloadManager::recordFile, false);
        return loaded.record.value_or(json::object());
    }
    // Storage paths resolve to the server's addresses.
    void storage(const std::map<std::string, std::string>& urls) {
        backend->answerWith(op::getFileURLByPath, [urls](const json& path) {
            auto it = urls.find(path.get<std::string>());
            if (it == urls.end()) return std::optional(json{{"isError", true}});
            return std::optional(json{{"url", it->second}});
        });
    }
    FileServer server;
    std::shared_ptr<ScriptedBackend> backend;
};

}  // namespace

TEST_F(DownloadsTest, ASongIsKeptOnlyWhenItArrivedWholeAndIsASong) {
    struct Case {
        const char* name;
        const char* path;
        long timeoutMs;
        std::int64_t maxBytes;
        bool kept;
        long status;
        const char* message;
    };
    const Case cases[] = {
        {"200", "/song?token=s3cret", 10000, 1 << 20, true, 200, ""},
        {"404", "/missing", 10000, 1 << 20, false, 404, "MESSAGE_DOWNLOAD_ERROR"},
        {"500", "/error", 10000, 1 << 20, false, 500, "MESSAGE_DOWNLOAD_ERROR"},
        {"an error page with 200", "/page", 10000, 1 << 20, false, 200, "MESSAGE_DOWNLOAD_ERROR"},
        {"cut off halfway", "/cut", 10000, 1 << 20, false, -1, "MESSAGE_NETWORK_ERROR"},
        {"slower than the timeout", "/slow", 300, 1 << 20, false, -1, "MESSAGE_NETWORK_ERROR"},
        {"over the size cap", "/big-song", 10000, 1000, false, -1, "MESSAGE_NETWORK_ERROR"},
    };
    const std::string previous = FileServer::song(100) + "previous";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::Files::makeDirectories(docs / "songs").ok());
        writeDoc("songs/s1", previous);
        ASSERT_TRUE(zirvo::utils::removeData(DownloadManager::recordFile).ok());
        OnlineSettings settings;
        settings.downloadTimeoutMs = c.timeoutMs;
        settings.downloadMaxBytes = c.maxBytes;
        OnlineSettings::set(settings);

        std::vector<Event> events;
        bridge().downloadSongByURL("s1", server.url(c.path),
                                   [&](const Event& e) { events.push_back(e); });
        ASSERT_TRUE(finish());
        ASSERT_FALSE(events.empty());
        const Event& end = events.back();
        EXPECT_EQ(end.phase, "ended");
        for (std::size_t i = 0; i + 1 < events.size(); ++i)
            EXPECT_NE(events[i].phase, "ended");
        EXPECT_EQ(end.isError, !c.kept);
        EXPECT_EQ(end.message, *c.message ? *Localizer::getString(c.message) : "");
        if (c.status >= 0) {
            EXPECT_EQ(end.status, c.status);
        }
        EXPECT_EQ(end.url, server.url(c.path));

        // Only whole files: the new song, or the previous one untouched.
        EXPECT_EQ(folder("songs"), std::vector<std::string>{"s1"});
        EXPECT_EQ(readDoc("songs/s1"), c.kept ? FileServer::song() : previous);
        EXPECT_EQ(record().contains("song"), c.kept);
        EXPECT_EQ(record().dump().find("s3cret"), std::string::npos);
    }
}

TEST_F(DownloadsTest, ConcurrentDownloadsEachGetTheirOwnEvents) {
    std::vector<Event> first, second;
    bridge().downloadSongByURL("a", server.url("/song"),
                               [&](const Event& e) { first.push_back(e); });
    bridge().downloadSongByURL("b", server.url("/missing"),
                               [&](const Event& e) { second.push_back(e); });
    ASSERT_TRUE(finish());
    for (const auto& e : first)
        EXPECT_EQ(e.url, server.url("/song"));
    for (const auto& e : second)
        EXPECT_EQ(e.url, server.url("/missing"));
    ASSERT_FALSE(first.empty() || second.empty());
    EXPECT_FALSE(first.back().isError);
    EXPECT_TRUE(second.back().isError);
    EXPECT_EQ(folder("songs"), std::vector<std::string>{"a"});

    // Covers started together call their own completions.
    storage(
        {{"covers/a.jpg", server.url("/picture/a")}, {"covers/b.jpg", server.url("/picture/b")}});
    int coverA = 0, coverB = 0;
    bridge().downloadCover("a_cover.jpg", "covers/a.jpg", [&] { ++coverA; });
    bridge().downloadCover("b_cover.jpg", "covers/b.jpg", [&] { ++coverB; });
    ASSERT_TRUE(finish());
    EXPECT_EQ(coverA, 1);
    EXPECT_EQ(coverB, 1);
    EXPECT_EQ(folder("cover"), (std::vector<std::string>{"a_cover.jpg", "b_cover.jpg"}));
    EXPECT_EQ(readDoc("cover/a_cover.jpg"), FileServer::picture());
    EXPECT_TRUE(DownloadManager::get().checkValidFile("a"));
}

TEST_F(DownloadsTest, CoversAndPictures) {
    storage({{"covers/gone.jpg", server.url("/missing")}});
    // A path that cannot be resolved downloads nothing and never completes.
    int unresolved = 0;
    bridge().downloadCover("x_cover.jpg", "covers/unknown.jpg", [&] { ++unresolved; });
    // A cover answered 404 ends (its completion runs) and leaves no file.
    int gone = 0;
    bridge().downloadCover("y_cover.jpg", "covers/gone.jpg", [&] { ++gone; });
    ASSERT_TRUE(finish());
    EXPECT_EQ(unresolved, 0);
    EXPECT_EQ(gone, 1);
    EXPECT_TRUE(folder("cover").empty());

    // A picture already here completes at once and downloads nothing.
    ASSERT_TRUE(engine::Files::makeDirectories(docs / "avatars").ok());
    writeDoc("avatars/g1_avatar.jpg", "cached");
    int cached = 0;
    bridge().downloadAvatar("g1_avatar.jpg", server.url("/picture/g1"), [&] { ++cached; });
    EXPECT_EQ(cached, 1);
    EXPECT_TRUE(engine::Network::get().idle());

    int missing = 0, fetched = 0;
    bridge().downloadAvatar("g2_avatar.jpg", server.url("/missing"), [&] { ++missing; });
    bridge().downloadAvatar("g3_avatar.jpg", server.url("/picture/g3"), [&] { ++fetched; });
    ASSERT_TRUE(finish());
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(folder("avatars"), (std::vector<std::string>{"g1_avatar.jpg", "g3_avatar.jpg"}));
    EXPECT_EQ(readDoc("avatars/g1_avatar.jpg"), "cached");
}

TEST_F(DownloadsTest, NamesFromOutsideMustBePlainIds) {
    const char* songNames[] = {"../escape", "a/b", "a.b", "", "..", "semi;colon"};
    for (const char* name : songNames) {
        std::vector<Event> events;
        bridge().downloadSongByURL(name, server.url("/song"),
                                   [&](const Event& e) { events.push_back(e); });
        ASSERT_EQ(events.size(), 1u) << name;
        EXPECT_TRUE(events[0].isError) << name;
    }
    int done = 0;
    for (const char* name : {"../../x_avatar.jpg", ".hidden", "x_avatar.", "x_avatar.j/pg"})
        bridge().downloadAvatar(name, server.url("/picture/x"), [&] { ++done; });
    ASSERT_TRUE(finish());
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(folder("songs").empty());
    EXPECT_TRUE(folder("avatars").empty());
    EXPECT_FALSE(fs::exists(docs.path().parent_path() / "escape"));
}

TEST_F(DownloadsTest, RecordNamesDropTheQuery) {
    struct Case {
        const char* url;
        const char* fileName;
        const char* recordName;
    };
    const Case cases[] = {
        {"https://storage.example/b/o/songs%2Fs1?alt=media&token=abc",
         "songs%2Fs1?alt=media&token=abc", "songs%2Fs1"},
        {"https://storage.example/x.jpg#top", "x.jpg#top", "x.jpg"},
        {"no-slash", "no-slash", "no-slash"},
        {"https://storage.example/dir/", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadManager::getFileName(c.url), c.fileName) << c.url;
        EXPECT_EQ(DownloadManager::recordName(c.url), c.recordName) << c.url;
    }
}
