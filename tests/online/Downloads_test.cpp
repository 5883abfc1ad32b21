/*
 * Tests downloads of songs, covers and profile pictures from a local server into the documents
 * folder. Each test starts transfers through the bridge, waits for the network to fall idle with
 * finish(), then compares the callbacks, the files on disk and the saved download record. Covers
 * take one step more than the others: their storage path is first resolved by the scripted
 * backend, which storage() must have prepared. Callbacks capture locals of the test by reference,
 * so the transfers have to be finished before those locals go out of scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "FileServer.h"
#include "OnlineFixture.h"
#include "frame/Localizer.h"
#include "play/SongLoader.h"

using nlohmann::json;
namespace fs = std::filesystem;
namespace op = backendop;
using Event = DownloadManager::Event;

namespace {

// Adds a file server and a scripted backend to the online fixture, with helpers that read back
// what a download left behind.
class DownloadsTest : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        backend = useScriptedBackend();
    }
    // Gives running transfers up to ten seconds; the limit keeps a stuck one from hanging the
    // whole run, and the result is asserted by the tests.
    bool finish() { return engine::Network::get().waitIdle(10000); }
    // A folder that does not exist gives an empty list, the same as an empty one. The names are
    // sorted because directory iteration has no defined order.
    std::vector<std::string> folder(const std::string& name) const {
        std::vector<std::string> out;
        if (fs::exists(docs / name))
            for (const auto& e : fs::directory_iterator(docs / name))
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A record that is absent or cannot be loaded reads as an empty object, so contains() can be
    // asked without a check first.
    json record() const {
        auto loaded = zirvo::utils::loadData(DownloadManager::recordFile, false);
        return loaded.record.value_or(json::object());
    }
    // Storage paths resolve to the server's addresses.
    void storage(const std::map<std::string, std::string>& urls) {
        // The map is captured by value because the backend keeps this answer after storage() has
        // returned. A path that is not in the map gets an error reply.
        backend->answerWith(op::getFileURLByPath, [urls](const json& path) {
            auto it = urls.find(path.get<std::string>());
            if (it == urls.end()) return std::optional(json{{"isError", true}});
            return std::optional(json{{"url", it->second}});
        });
    }
    // The localized text of a key; empty for no key.
    static std::string text(const char* key) {
        // A key without a translation stands for itself, so a comparison still has a readable text
        // to show.
        return *key ? Localizer::getString(key).value_or(key) : std::string();
    }
    FileServer server;
    std::shared_ptr<ScriptedBackend> backend;
};

}  // namespace

TEST_F(DownloadsTest, ASongIsKeptOnlyWhenItArrivedWholeAndIsASong) {
    // One download and its expected end. The message is a localization key, with "" for a download
    // that reports none.
    struct Case {
        const char* name;
        std::string url;
        long timeoutMs;
        std::int64_t maxBytes;
        bool kept;
        long status;  // -1: not looked at
        const char* message;
    };
    // 64 << 20 is 67,108,864 bytes, far above the 1000 used in the row that tests the cap.
    const std::int64_t mib64 = 64ll << 20;
    const Case cases[] = {
        {"200", server.url("/song?token=s3cret"), 10000, mib64, true, 200, ""},
        {"404", server.url("/missing"), 10000, mib64, false, 404, "MESSAGE_DOWNLOAD_ERROR"},
        {"500", server.url("/error"), 10000, mib64, false, 500, "MESSAGE_DOWNLOAD_ERROR"},
        {"206", server.url("/partial"), 10000, mib64, false, 206, "MESSAGE_DOWNLOAD_ERROR"},
        {"204", server.url("/no-content"), 10000, mib64, false, 204, "MESSAGE_DOWNLOAD_ERROR"},
        {"an error page with 200", server.url("/page"), 10000, mib64, false, 200,
         "MESSAGE_DOWNLOAD_ERROR"},
        {"cut off halfway", server.url("/cut"), 10000, mib64, false, -1, "MESSAGE_NETWORK_ERROR"},
        // HTTP/1.0 without a length: the end of the line looks like the end of
        // the song, but the song's last track is incomplete.
        {"cut off without a length", server.rawURL("/song-cut"), 10000, mib64, false, 200,
         "MESSAGE_DOWNLOAD_ERROR"},
        {"slower than the timeout", server.url("/slow"), 300, mib64, false, -1,
         "MESSAGE_NETWORK_ERROR"},
        {"over the size cap", server.url("/big-song"), 10000, 1000, false, -1,
         "MESSAGE_NETWORK_ERROR"},
        // The cap allows it, the MIDI reader would not.
        {"larger than a song may be", server.url("/huge-song"), 10000, mib64, false, -1,
         "MESSAGE_NETWORK_ERROR"},
    };
    // The added tail makes the old file differ from the one the server sends, so the check below
    // can tell which of the two is on disk.
    const std::string previous = FileServer::song(100) + "previous";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::Files::makeDirectories(docs / "songs").ok());
        // Every row starts with an older song in place and no record, so a failure has something
        // to destroy and a record entry can only come from this row.
        writeDoc("songs/s1", previous);
        ASSERT_TRUE(zirvo::utils::removeData(DownloadManager::recordFile).ok());
        OnlineSettings settings;
        settings.downloadTimeoutMs = c.timeoutMs;
        settings.downloadMaxBytes = c.maxBytes;
        OnlineSettings::set(settings);

        std::vector<Event> events;
        bridge().downloadSongByURL("s1", c.url, [&](const Event& e) { events.push_back(e); });
        ASSERT_TRUE(finish());
        ASSERT_FALSE(events.empty());
        const Event& end = events.back();
        EXPECT_EQ(end.phase, "ended");
        // "ended" must come once and last. Writing i + 1 < size() avoids subtracting from an
        // unsigned size.
        for (std::size_t i = 0; i + 1 < events.size(); ++i)
            EXPECT_NE(events[i].phase, "ended");
        EXPECT_EQ(end.isError, !c.kept);
        EXPECT_EQ(end.message, text(c.message));
        // Rows with -1 are those where the transfer itself breaks off, so only the message is
        // compared.
        if (c.status >= 0) {
            EXPECT_EQ(end.status, c.status);
        }
        EXPECT_EQ(end.url, c.url);

        // Only whole files: the new song, or the previous one untouched.
        EXPECT_EQ(folder("songs"), std::vector<std::string>{"s1"});
        // The listing above proves that no partial or temporary file remains beside s1; this
        // proves which bytes s1 holds.
        EXPECT_EQ(readDoc("songs/s1"), c.kept ? FileServer::song() : previous);
        // The record was removed before the download, so a failed one must not add an entry even
        // though the older file is still there.
        EXPECT_EQ(record().contains("songs/s1"), c.kept);
        // The first row carries the token in its address; searching the whole dump finds it under
        // whatever key it might be stored.
        EXPECT_EQ(record().dump().find("s3cret"), std::string::npos);
    }
}

// Covers and profile pictures are kept only when the bytes are a whole
// picture: an error page, an empty reply or a cut-off picture is never cached,
// and a picture that did not arrive is fetched again next time.
TEST_F(DownloadsTest, PicturesAreKeptOnlyWhole) {
    struct Case {
        const char* name;
        std::string url;
        bool kept;
    };
    // The rows with status 200 that are refused show that the bytes decide and not the status: an
    // error page and a valid song both arrive without a transfer error.
    const Case cases[] = {
        {"a JPEG", server.url("/picture/a"), true},
        {"a PNG", server.url("/png"), true},
        {"an error page with 200", server.url("/page"), false},
        {"204", server.url("/no-content"), false},
        {"206", server.url("/partial"), false},
        {"cut off without a length", server.rawURL("/picture-cut"), false},
        {"a song", server.url("/song"), false},
    };
    // The same address is fetched both as a cover and as a profile picture, since the two share
    // the rule for keeping a file but differ in when they complete.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture left by the previous row would be taken from the device without a download and
        // hide the result of this one.
        for (const char* dir : {"cover", "avatars"})
            fs::remove_all(docs / dir);
        ASSERT_TRUE(zirvo::utils::removeData(DownloadManager::recordFile).ok());
        // Only the cover needs this, as it is asked for by storage path; the profile picture gets
        // the address directly.
        storage({{"covers/a.jpg", c.url}});

        int covered = 0, pictured = 0;
        bridge().downloadCover("a_cover.jpg", "covers/a.jpg", [&] { ++covered; });
        bridge().downloadAvatar("g1_avatar.jpg", c.url, [&] { ++pictured; });
        ASSERT_TRUE(finish());
        EXPECT_EQ(covered, 1);  // a cover's download always ends
        // A profile picture completes only when it was kept, so its callback can be read as "the
        // file is there".
        EXPECT_EQ(pictured, c.kept ? 1 : 0);
        EXPECT_EQ(folder("cover"),
                  c.kept ? std::vector<std::string>{"a_cover.jpg"} : std::vector<std::string>{});
        EXPECT_EQ(folder("avatars"),
                  c.kept ? std::vector<std::string>{"g1_avatar.jpg"} : std::vector<std::string>{});
        EXPECT_EQ(record().contains("cover/a_cover.jpg"), c.kept);
        EXPECT_EQ(record().contains("avatars/g1_avatar.jpg"), c.kept);

        // Next time: from the device when it came, else fetched again.
        pictured = 0;
        bridge().downloadAvatar("g1_avatar.jpg", c.url, [&] { ++pictured; });
        // Must be read before finish(): a kept picture starts no transfer and leaves the network
        // idle, while a refused one has a new request under way. The callback count on the next
        // line follows the same split, 1 at once or still 0.
        EXPECT_EQ(engine::Network::get().idle(), c.kept);
        EXPECT_EQ(pictured, c.kept ? 1 : 0);
        // Drains the repeated request, whose callback refers to the counter of this round of the
        // loop.
        ASSERT_TRUE(finish());
    }
}

// One download succeeds and the other fails while both are running, so mixed-up callbacks would
// show as a wrong address or a wrong result.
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
    // The loops above pass on empty lists, and back() needs an element, so both lists must be
    // shown to hold events.
    ASSERT_FALSE(first.empty() || second.empty());
    EXPECT_FALSE(first.back().isError);
    EXPECT_TRUE(second.back().isError);
    // Only "a" is listed: the failed download leaves no file named "b".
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
    // These bytes are not a picture, yet the call below completes: a file already on the device is
    // taken as it is. Their being unchanged at the end shows that nothing was written over them.
    writeDoc("avatars/g1_avatar.jpg", "cached");
    int cached = 0;
    bridge().downloadAvatar("g1_avatar.jpg", server.url("/picture/g1"), [&] { ++cached; });
    EXPECT_EQ(cached, 1);
    // Checked right after the call, before any waiting, so an idle network means that no request
    // was started.
    EXPECT_TRUE(engine::Network::get().idle());

    // Unlike the cover above, a profile picture answered 404 does not run its completion.
    int missing = 0, fetched = 0;
    bridge().downloadAvatar("g2_avatar.jpg", server.url("/missing"), [&] { ++missing; });
    bridge().downloadAvatar("g3_avatar.jpg", server.url("/picture/g3"), [&] { ++fetched; });
    ASSERT_TRUE(finish());
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(folder("avatars"), (std::vector<std::string>{"g1_avatar.jpg", "g3_avatar.jpg"}));
    EXPECT_EQ(readDoc("avatars/g1_avatar.jpg"), "cached");
}

// The record names a download by its folder and file name, so a song and a
// cover of one id never answer for each other, and no address is stored.
TEST_F(DownloadsTest, TheRecordIsKeyedByFolderAndFileName) {
    storage({{"covers/s1.jpg", server.url("/picture/s1?token=s3cret")}});
    bridge().downloadSongByURL("s1", server.url("/song?token=s3cret"));
    bridge().downloadCover("s1_cover.jpg", "covers/s1.jpg");
    ASSERT_TRUE(finish());
    // Comparing the whole record rules out further entries and further fields, such as the
    // address. Both addresses carry a token here.
    EXPECT_EQ(record(), (json{{"songs/s1", {{"isValid", true}}},
                              {"cover/s1_cover.jpg", {{"isValid", true}}}}));
    auto& downloads = DownloadManager::get();
    // A lookup needs the complete key: "s1" lacks the folder, and "cover/s1" lacks the
    // "_cover.jpg" that belongs to the cover's file name.
    EXPECT_TRUE(downloads.checkValidFile("songs/s1"));
    EXPECT_FALSE(downloads.checkValidFile("s1"));
    EXPECT_FALSE(downloads.checkValidFile("cover/s1"));

    // The name is what follows the last slash, neither decoded nor cut at the query. In the first
    // address %2F is not a slash, so "songs%2Fs1?alt=media" stays whole; an address ending in a
    // slash gives an empty name.
    const std::pair<const char*, const char*> names[] = {
        {"https://storage.example/b/o/songs%2Fs1?alt=media", "songs%2Fs1?alt=media"},
        {"no-slash", "no-slash"},
        {"https://storage.example/dir/", ""},
    };
    for (const auto& [url, name] : names)
        EXPECT_EQ(DownloadManager::getFileName(url), name) << url;
}

// Ids that the cleaning rule expects (".", "#", "$") are downloaded, covered
// and played under the cleaned name; names that stay unsafe are refused.
TEST_F(DownloadsTest, SongFilesAreNamedByTheCleanedId) {
    // Each of the three characters becomes one underscore, so "a#b$c" gives "a_b_c" and ".." gives
    // "__", which no longer means the parent folder. Hyphens, underscores and digits pass
    // unchanged.
    const std::pair<const char*, const char*> kept[] = {
        {"jazz.one", "jazz_one"}, {"a#b$c", "a_b_c"}, {"..", "__"}, {"plain-id_7", "plain-id_7"}};
    for (const auto& [id, file] : kept) {
        std::optional<Event> end;
        bridge().downloadSongByURL(id, server.url("/song"), [&](const Event& e) {
            if (e.phase == "ended") end = e;
        });
        ASSERT_TRUE(finish());
        ASSERT_TRUE(end) << id;
        EXPECT_FALSE(end->isError) << id;
        EXPECT_EQ(readDoc(std::string("songs/") + file), FileServer::song()) << id;
        // The loader gets the id as it was and must arrive at the same cleaned file name as the
        // download, or a song could be stored but not played.
        SongEntry song;
        song.songId = id;
        EXPECT_TRUE(SongLoader::loadSongFromMIDI(song).ok()) << id;
    }
    EXPECT_EQ(Application::coverFileName("jazz.one"), "jazz_one_cover.jpg");
    storage({{"covers/jazz.jpg", server.url("/picture/j")}});
    // The name holds the uncleaned id. Its inner dot is replaced while the one before the
    // extension stays, giving the same name that coverFileName returned.
    bridge().downloadCover("jazz.one_cover.jpg", "covers/jazz.jpg");
    ASSERT_TRUE(finish());
    EXPECT_EQ(folder("cover"), std::vector<std::string>{"jazz_one_cover.jpg"});

    // Removes the songs stored above, so that the folder is empty at the end only if none of the
    // names below was written.
    fs::remove_all(docs / "songs");
    // Slashes, semicolons, spaces and an empty name are not replaced like a dot but refused, so
    // songFileName gives no name for them.
    for (const char* name : {"../escape", "a/b", "", "semi;colon", "sp ace"}) {
        std::vector<Event> events;
        bridge().downloadSongByURL(name, server.url("/song"),
                                   [&](const Event& e) { events.push_back(e); });
        // There is no finish() before this check: the refusal has to be reported inside the call,
        // as a single event.
        ASSERT_EQ(events.size(), 1u) << name;
        EXPECT_TRUE(events[0].isError) << name;
        EXPECT_EQ(Application::songFileName(name), std::nullopt) << name;
    }
    int done = 0;
    // Picture names go through a rule of their own: a path upwards, nothing before the dot,
    // nothing after it, and a slash in the extension. Such a call ends without running its
    // completion.
    for (const char* name : {"../../x_avatar.jpg", ".hidden", "x_avatar.", "x_avatar.j/pg"})
        bridge().downloadAvatar(name, server.url("/picture/x"), [&] { ++done; });
    ASSERT_TRUE(finish());
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(folder("songs").empty());
    EXPECT_TRUE(folder("avatars").empty());
    EXPECT_FALSE(fs::exists(docs.path().parent_path() / "escape"));
}

// File URLs come only from the development data folder, and only for plain
// files in it; any other address must be http or https.
TEST_F(DownloadsTest, FileAddressesReachOnlyTheDevelopmentData) {
    TempFolder dev, outside;
    const std::string song = FileServer::song();
    // Both files hold the same valid song, so a refusal below can only come from the address and
    // not from the content.
    ASSERT_TRUE(engine::Files::write(dev / "song.mid", song).ok());
    ASSERT_TRUE(engine::Files::write(outside / "secret.mid", song).ok());
    // Opening a fifo for reading normally blocks until a writer appears, and none does here; the
    // time limit in the loop would catch such a wait.
    ASSERT_EQ(::mkfifo((dev / "fifo.mid").c_str(), 0600), 0);
    // The link itself lies in the permitted folder and only its target is outside, so comparing
    // the path as text would not be enough.
    fs::create_symlink(outside / "secret.mid", dev / "link.mid");
    OnlineSettings settings;
    settings.developmentDataURL = fileURL(dev.path().string());
    OnlineSettings::set(settings);

    struct Case {
        const char* name;
        std::string url;
        bool kept;
    };
    // The first two rows name one file, with an empty host and with localhost; the refused ones
    // cover other folders, ways out of this one, things that are not plain files, and other
    // schemes.
    const Case cases[] = {
        {"a file of the development data", fileURL((dev / "song.mid").string()), true},
        {"the same on localhost", "file://localhost" + (dev / "song.mid").string(), true},
        {"a file elsewhere", fileURL((outside / "secret.mid").string()), false},
        {"the system's passwords", "file:///etc/passwd", false},
        {"up and out", fileURL((dev / ".." / outside.path().filename()).string()) + "/secret.mid",
         false},
        {"a link that leads out", fileURL((dev / "link.mid").string()), false},
        {"a fifo", fileURL((dev / "fifo.mid").string()), false},
        {"the folder itself", fileURL(dev.path().string()), false},
        {"another scheme", "ftp://127.0.0.1/song.mid", false},
        {"data", "data:audio/midi;base64,TVRoZA==", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting without the folder means that a song found afterwards came from this row.
        fs::remove_all(docs / "songs");
        std::optional<Event> end;
        const auto began = std::chrono::steady_clock::now();
        bridge().downloadSongByURL("s1", c.url, [&](const Event& e) {
            if (e.phase == "ended") end = e;
        });
        ASSERT_TRUE(finish());
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->isError, !c.kept);
        // For a refused address the file is absent, which readDoc gives as an empty string.
        EXPECT_EQ(readDoc("songs/s1"), c.kept ? song : "");
    }
    // A profile picture named by the backend as a system file is not copied.
    bridge().downloadAvatar("x_avatar.jpg", "file:///etc/passwd");
    ASSERT_TRUE(finish());
    EXPECT_TRUE(folder("avatars").empty());

    // Development data over http: no file address at all.
    settings.developmentDataURL = server.url("/dev/");
    OnlineSettings::set(settings);
    // The very file that was accepted at the start is now refused, since the permission comes from
    // the setting and not from the file.
    EXPECT_FALSE(DownloadManager::isAllowedAddress(fileURL((dev / "song.mid").string())));
    // The scheme is recognised in capitals too, and the host need not be that of the development
    // data.
    EXPECT_TRUE(DownloadManager::isAllowedAddress("HTTPS://storage.example/x"));
}
