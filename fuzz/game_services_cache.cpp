// The game-services leaderboard keeps "Leaderboard.dat", "allPlayer.dat" and
// the protected "record.dat" in the player's folder, and takes the service's
// replies as they come: any bytes in the files, or as the data of a top-list
// and a players reply, must leave a list of entries with names, a names
// table that saves and reads back as itself, and a finite record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Scratch.h"
#include "ZirvoUtils/utils.h"
#include "auxiliary/ZirvoUtils/GameNetworkFunction.h"
#include "engine/core/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "engine/system/NativeServices.h"
#include "engine/system/System.h"

using nlohmann::json;
using zirvo::GameNetworkFunction;

namespace {

void require(bool ok) {
    if (!ok) __builtin_trap();
}

// Answers every request at once with the input as its data.
class Replying final : public GameServicesPlugin {
  public:
    void init(const std::string&, Listener listener) override { listener({}); }
    void request(const std::string& name, const json&, Listener listener) override {
        GameServicesEvent e;
        if (name == "loadLocalPlayer")
            e.data = {{"playerID", "me"}};
        else if (name != "login")
            e.data = reply;
        listener(e);
    }
    void show(const std::string&, const json&) override {}
    json reply;
};

struct World {
    Scratch docs;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::shared_ptr<Replying> games = std::make_shared<Replying>();
    World() {
        silenceLog();
        zirvo::setPrintEnabled(false);
        zirvo::utils::setDeviceId("fuzz-device");
        engine::WallClock::set(1700000000);
        engine::SystemOptions options;
        options.machineIdPath = docs / "no-machine-id";
        options.documentsDir = docs.path();
        engine::System::reset(options);
        engine::System::get().set(engine::Capability::GameServices, true);
        engine::NativeServices::get().setAlertResponder([](const engine::Alert&) { return 0; });
        engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
        setGameServicesPlugin(games);
    }
};

World& world() {
    static World w;
    return w;
}

void checkCache(const GameNetworkFunction::Cache& c) {
    require(std::isfinite(c.time) && c.data.is_array());
    for (const auto& e : c.data)
        require(e.is_object());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    engine::Directories::setDocuments(w.docs.path());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::Json::parse(bytes);

    // The readers of the two plain files.
    if (parsed) {
        const auto cache = GameNetworkFunction::readCache(*parsed);
        checkCache(cache);
        const json again = {{"time", cache.time}, {"data", cache.data}};
        require(engine::Json::encode(GameNetworkFunction::readCache(again).data) ==
                engine::Json::encode(cache.data));
        for (const auto& [id, p] : GameNetworkFunction::readNames(*parsed))
            require(std::isfinite(p.time));
    }

    // The bytes as each file of a new run, and as the service's replies.
    require(w.docs.write(GameNetworkFunction::cacheFile, bytes));
    require(w.docs.write(GameNetworkFunction::playersFile, bytes));
    require(w.docs.write(GameNetworkFunction::recordFile, bytes));
    GameNetworkFunction::reset();
    GameNetworkFunction& m = GameNetworkFunction::get();
    checkCache(m.cache());
    const auto record = m.getLocalRecord();
    if (record.record) require(std::isfinite(*record.record));
    m.saveLocalRecord(42);
    require(m.getLocalRecord().record >= 42);

    w.games->reply = parsed ? *parsed : json();
    m.getLeaderboardData();
    checkCache(m.cache());
    for (const auto& e : m.cache().data)
        if (e.contains("playerID") && e["playerID"].is_string()) require(e.contains("name"));
    m.getSimpleLeaderboardData(false);
    require(std::isfinite(m.todayHighScore));
    // The queued saves end before the next input.
    w.clock->step(100);
    engine::Runtime::get().update();
    return 0;
}
