// Backend replies are outside bytes: every reply must decode into records that
// save and read back as themselves, and the bridge must take any reply to any
// of its questions without breaking the player's record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scratch.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "engine/system/System.h"
#include "frame/Application.h"
#include "frame/Records.h"
#include "online/CloudBackend.h"
#include "online/FirebaseBridge.h"
#include "online/OnlineDialogs.h"
#include "screens/SongData.h"

using nlohmann::json;

namespace {

// A trap ends the process, which the fuzzer records as a crash with its input; unlike assert, it
// stays in builds with NDEBUG.
void require(bool ok) {
    if (!ok) __builtin_trap();
}

// Answers every question at once with the reply of the input.
class ReplyingBackend final : public CloudBackend {
  public:
    // The callback runs inside the call, so an answer has been handled before call returns and the
    // target needs no event loop to wait for it.
    void call(const std::string&, const json&, BackendCallback callback) override {
        if (callback) callback(reply);
    }
    BackendReply reply;
};

// The process-wide setup, made once. The scratch folder is the first member, so it exists before
// the constructor body points the directories at it.
struct World {
    Scratch docs;
    std::shared_ptr<ReplyingBackend> backend = std::make_shared<ReplyingBackend>();
    World() {
        silenceLog();
        zirvo::setPrintEnabled(false);
        engine::Directories::setDocuments(docs.path());
        engine::SystemOptions options;
        // Nothing creates this file in the fresh folder, so the real machine's id stays out of the
        // run.
        options.machineIdPath = docs / "no-machine-id";
        options.documentsDir = docs.path();
        engine::System::reset(options);
        // This must follow the reset above, which makes the System as new and would drop the
        // override.
        engine::System::get().set(engine::Capability::CloudBackend, true);
        zirvo::utils::setDeviceId("fuzz-device");
        engine::Runtime::install(
            std::make_shared<engine::Runtime>(std::make_shared<engine::ManualClock>()));
        auto& dialogs = OnlineDialogs::get();
        // The dialog's button callback is dropped, so no choice is ever made and nothing waits for
        // a player.
        dialogs.show = [](const std::string&, const std::string&, const std::vector<std::string>&,
                          std::function<void(int)>) {};
        dialogs.showActivityIndicator = [](const std::string&) {};
        dialogs.hideActivityIndicator = [] {};
        setCloudBackendPlugin(backend);
    }
};

World& world() {
    static World w;
    return w;
}

// A record decoded, encoded and decoded again encodes as the first time.
template <typename T>
void roundTrip(const json& j) {
    // The first decoding may drop or normalise fields of arbitrary input, so the comparison starts
    // from this encoding and not from j itself.
    const json once = j.get<T>();
    const std::string text = engine::Json::encode(once);
    const json twice = engine::Json::parse(text).value().template get<T>();
    require(engine::Json::encode(twice) == text);
}

// Each type is given the same value whatever its shape, so a decoder meets wrong types and absent
// fields too. The last four calls have no result to check; they need only return.
void records(const json& j) {
    roundTrip<BackendReply>(j);
    roundTrip<BackendUser>(j);
    roundTrip<UserData>(j);
    roundTrip<Settings>(j);
    roundTrip<SongEntry>(j);
    roundTrip<CategoryEntry>(j);
    roundTrip<LeaderboardRecord>(j);
    roundTrip<FriendEntry>(j);
    roundTrip<SongMaxScores>(j);
    recordList<SongEntry>(j);
    recordMap<FriendEntry>(j);
    wholeNumber(j);
    anyNumber(j);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    auto parsed = engine::Json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    const json& j = *parsed;
    records(j);
    // Replies carry their records in "result".
    if (j.is_object() && j.contains("result")) records(j["result"]);

    // The reply to every question the bridge asks of a signed-in player.
    w.backend->reply = j.get<BackendReply>();
    // The World lasts from input to input, so the player's record is made anew here; otherwise
    // purchases and scores of an earlier reply would reach the checks below.
    Application::reset();
    Application& app = Application::get();
    app.userData.firebaseId = "fuzz-user";
    app.userData.idProvider = Application::googleProvider;
    app.userData.purchasedSongs = {"owned"};
    // A known score to defend: the check below wants at least 50 for the same song and the same 2,
    // so a reply may raise it but not lower it.
    app.userData.playedSongs["owned"].setScore(2, 50);
    FirebaseBridge& bridge = FirebaseBridge::get();
    bridge.getAllUserInfo([] {});
    bridge.updateZirvo(-5);
    bridge.updateZirvo(5);
    bridge.updateExp(3);
    // Reset before the list questions, so that the book checked at the end comes from this input's
    // reply.
    SongData::reset();
    bridge.getCategoryList();
    bridge.getSongList();
    bridge.getTopHitSonglist();
    bridge.getSongRecords("owned", 2);
    bridge.getFileURLByPath("covers/owned.jpg", [](std::optional<std::string>) {});

    require(app.getUserZirvo() >= 0);
    const auto& owned = *app.userData.purchasedSongs;
    // Each song is sought among those after it, so a list of "owned", "a", "owned" traps at its
    // first element. A reply that names an owned song again must not add it twice.
    for (auto it = owned.begin(); it != owned.end(); ++it)
        require(std::find(it + 1, owned.end(), *it) == owned.end());
    require(app.getUserScore("owned", 2) >= 50);
    // The song book's lists hold records of the catalogue.
    if (const SongData::CategoryMap* book = SongData::getData()) {
        // A book without a catalogue is a failure, and this check also guards the dereferences in
        // the loop below. With no book, both are skipped.
        require(app.songData.has_value());
        for (const auto& [name, songs] : *book)
            for (const auto& song : songs)
                require(std::find(app.songData->begin(), app.songData->end(), song) !=
                        app.songData->end());
    }
    return 0;
}
