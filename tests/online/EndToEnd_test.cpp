#include <gtest/gtest.h>

#include <optional>

#include "OnlineFixture.h"
#include "engine/testing/Harness.h"
#include "online/DevBackend.h"
#include "play/SongLoader.h"

using nlohmann::json;

namespace {

// The development backend with a balance of its own, as a real backend keeps
// one: the user record carries it and gem updates answer it.
class BalanceKeepingBackend final : public CloudBackend {
  public:
    explicit BalanceKeepingBackend(std::int64_t balance) : balance(balance) {}
    void call(const std::string& operation, const json& argument,
              BackendCallback callback) override {
        if (operation == backendop::updateZirvo) {
            ++gemCalls;
            balance += argument.value("amount", std::int64_t{0});
            BackendReply reply;
            reply.zirvo = balance;
            if (callback) callback(reply);
            return;
        }
        dev.call(operation, argument, [this, operation, callback](const BackendReply& r) {
            BackendReply reply = r;
            if (operation == backendop::getUserInfoById && reply.result.contains("user"))
                reply.result["user"]["zirvo"] = balance;
            if (callback) callback(reply);
        });
    }
    DevBackend dev;
    std::int64_t balance;
    int gemCalls = 0;
};

}  // namespace

// A first run on this machine: the development backend answers (with a gem
// balance of its own), and the song comes from the development data through
// the network layer.
TEST_F(OnlineTest, ANewPlayerGetsTheCatalogueAndPlaysTheFirstSong) {
    engine::testing::Harness harness;
    auto backend = std::make_shared<BalanceKeepingBackend>(240);
    setCloudBackendPlugin(backend);
    engine::System::get().set(engine::Capability::CloudBackend, true);
    auto& bridge = FirebaseBridge::get();

    // The anonymous sign-in writes what a sign-in writes, then refreshes.
    std::optional<BackendReply> signIn;
    bridge.backend().call(backendop::authFirebaseAnonymously, nullptr,
                          [&](const BackendReply& r) { signIn = r; });
    ASSERT_TRUE(signIn && signIn->firebaseId);
    auto& user = app().userData;
    user.firebaseId = signIn->firebaseId;
    user.idProvider = Application::anonymousProvider;
    user.displayName = "Guest";
    app().saveUserData();
    bool refreshed = false;
    bridge.getAllUserInfo([&] { refreshed = true; });
    EXPECT_TRUE(refreshed);  // inside the call, gem check included
    // The balances differed: the backend's was fetched and replaced the device's.
    EXPECT_EQ(backend->gemCalls, 1);
    EXPECT_EQ(app().getUserZirvo(), 240);
    EXPECT_EQ(savedUser().zirvo, 240);
    EXPECT_EQ(user.displayName, "Guest");

    std::optional<bool> fresh;
    bridge.getSongList([&](bool ok) { fresh = ok; });
    EXPECT_EQ(fresh, true);
    bridge.getCategoryList();
    SongData::reset();  // the category list is built at the first use after the categories
    SongData::buildSongData();
    EXPECT_EQ(SongData::getCatList(),
              (std::vector<std::string>{"All Songs", "My Songs", "Top Hits", "Popular Songs",
                                        "Classical Songs", "Christmas Carols", "Remix"}));
    const auto* lists = SongData::getData();
    ASSERT_TRUE(lists);
    ASSERT_FALSE(lists->at(SongData::allSongs).empty());
    SongEntry first = *lists->at(SongData::allSongs).front();
    // The first song is the anonymous player's own.
    ASSERT_TRUE(user.purchasedSongs);
    EXPECT_EQ(user.purchasedSongs->at(0), first.songId);
    const auto& mine = lists->at(SongData::mySongs);
    EXPECT_TRUE(std::any_of(mine.begin(), mine.end(),
                            [&](const auto& s) { return s->songId == first.songId; }));

    std::optional<std::string> url;
    ASSERT_TRUE(first.filePath);
    bridge.getFileURLByPath(*first.filePath, [&](std::optional<std::string> u) { url = u; });
    ASSERT_TRUE(url);
    EXPECT_EQ(url->rfind("file://", 0), 0u);
    std::optional<DownloadManager::Event> end;
    bridge.downloadSongByURL(first.songId, *url, [&](const DownloadManager::Event& e) {
        if (e.phase == "ended") end = e;
    });
    for (int frame = 0; frame < 600 && !end; ++frame) {
        engine::Network::get().waitIdle(10);
        harness.step(16);
    }
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->isError) << end->message;
    EXPECT_EQ(end->status, 200);

    auto song = SongLoader::loadSongFromMIDI(first);
    ASSERT_TRUE(song.ok()) << song.error();
    EXPECT_FALSE(song->melody.empty());
}
