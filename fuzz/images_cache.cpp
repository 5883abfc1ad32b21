// "images.cache" lies in the player's folder, where anything may change it:
// both picture caches must read any bytes as records of plain names with
// counts and times in range and nothing in flight, and answer requests for
// them without a second call of any callback.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Scratch.h"
#include "ZirvoUtils/utils.h"
#include "auxiliary/NetworkUtils.h"
#include "auxiliary/ZirvoUtils/NetworkUtils.h"
#include "engine/core/Clock.h"
#include "engine/net/Network.h"
#include "engine/runtime/Runtime.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "engine/system/SafePath.h"

using nlohmann::json;

namespace {

void require(bool ok) {
    if (!ok) __builtin_trap();
}

std::shared_ptr<engine::ManualClock>& loopClock() {
    static auto clock = std::make_shared<engine::ManualClock>();
    return clock;
}

const Scratch& docs() {
    static const Scratch s = [] {
        silenceLog();
        zirvo::setPrintEnabled(false);
        engine::WallClock::set(1700000000);
        engine::Runtime::install(std::make_shared<engine::Runtime>(loopClock()));
        return Scratch();
    }();
    return s;
}

void check(const std::map<std::string, zirvo::PictureRecord>& records) {
    for (const auto& [name, r] : records) {
        require(engine::isSafeId(name));
        require(r.downloadCount >= 0 && r.downloadCount <= 1000);
        require(std::isfinite(r.downloadTime) && std::isfinite(r.requestTime));
        require(!r.downloading);
    }
}

void exercise(zirvo::PictureCache& cache,
              const std::map<std::string, zirvo::PictureRecord>& records) {
    std::map<std::string, int> calls;
    for (const auto& entry : records) {
        const std::string name = entry.first;
        // No address: a download fails without leaving the machine.
        cache.downloadImage(
            {.filename = name,
             .url = "",
             .onComplete = [&calls, name](const std::string&, engine::BaseDir) { ++calls[name]; }});
    }
    engine::Network::get().waitIdle(1000);
    for (const auto& [name, n] : calls)
        require(n <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& dir = docs();
    engine::Directories::setDocuments(dir.path());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    require(dir.write(zirvo::PictureCache::cacheFile, bytes));
    // A usable picture under a name the file may hold.
    require(dir.write("kept", std::string(600, 'x')));

    if (auto parsed = engine::Json::parse(bytes)) check(zirvo::PictureCache::readRecords(*parsed));

    ::NetworkUtils game;
    zirvo::NetworkUtils library;
    std::map<std::string, zirvo::PictureRecord> records;
    if (auto parsed = engine::Json::parse(bytes))
        records = zirvo::PictureCache::readRecords(*parsed);
    for (const auto& [name, r] : records) {
        auto mine = game.record(name);
        require(mine && mine->downloadCount == r.downloadCount && mine->valid == r.valid);
    }
    exercise(game, records);
    exercise(library, records);
    // The hand-overs run out before the next input.
    loopClock()->step(2000);
    engine::Runtime::get().update();
    return 0;
}
