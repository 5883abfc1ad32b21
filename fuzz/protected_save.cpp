// Saves lie in the player's folder, where anything may change them: every byte
// string must read as a record or as a failed check, and a record read past
// the check must save and read back as itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Scratch.h"
#include "ZirvoUtils/ProtectedSave.h"
#include "ZirvoUtils/utils.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "frame/Application.h"

using nlohmann::json;

namespace {

constexpr const char* kDevice = "fuzz-device";

void require(bool ok) {
    if (!ok) __builtin_trap();
}

const Scratch& docs() {
    static const Scratch s = [] {
        silenceLog();
        zirvo::setPrintEnabled(false);
        zirvo::utils::setDeviceId(kDevice);
        return Scratch();
    }();
    return s;
}

std::string encode(const json& v) {
    return engine::Json::encode(v);
}

// Each protected file of the game with its load, its save and what it holds.
struct Kind {
    const char* file;
    std::function<void(Application&)> load, save;
    std::function<json(Application&)> held;
};

const Kind kKinds[] = {
    {Application::userDataFile, [](Application& a) { a.loadUserData(); },
     [](Application& a) { a.saveUserData(); }, [](Application& a) { return json(a.userData); }},
    {Application::settingsFile, [](Application& a) { a.loadSettings(); },
     [](Application& a) { a.saveSettings(); }, [](Application& a) { return json(a.settings); }},
    {Application::songDataFile, [](Application& a) { a.loadSongData(); },
     [](Application& a) { a.saveSongData(); },
     [](Application& a) { return songListJson(*a.songData); }},
    {Application::friendDataFile, [](Application& a) { a.loadFriendData(); },
     [](Application& a) { a.saveFriendData(); },
     [](Application& a) { return json(*a.friendData); }},
    {Application::songScoreDataFile, [](Application& a) { a.loadSongScoreData(); },
     [](Application& a) {
         zirvo::utils::saveData(*a.songScoreData, Application::songScoreDataFile, true);
     },
     [](Application& a) { return json(*a.songScoreData); }},
    {Application::tempRecordsFile, [](Application& a) { a.loadTempRecords(); },
     [](Application& a) { a.saveTempRecords(); },
     [](Application& a) { return json(*a.tempRecords); }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch& dir = docs();
    engine::Directories::setDocuments(dir.path());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as a whole save file.
    require(dir.write("Any.data", bytes));
    const auto loaded = zirvo::utils::loadData("Any.data", true);
    require(loaded.record.has_value());
    if (size > 3) {
        require(loaded.modified.has_value());
        auto decoded = engine::Json::parse(bytes);
        if (!decoded) {
            require(*loaded.modified && loaded.record->empty());
        } else {
            const auto direct = zirvo::ProtectedSave::unwrap(*decoded, kDevice);
            require(direct.modified == *loaded.modified && direct.record == *loaded.record);
        }
    }

    // The bytes as the record a save holds: written by this device, it passes
    // the check, and a save of the game (one per input, by its length) reads
    // it, saves it and reads back what it saved.
    auto record = engine::Json::parse(bytes);
    if (!record) return 0;
    const std::string payload = encode(*record);
    const json wrapped = zirvo::ProtectedSave::wrap(payload, kDevice);
    const auto own = zirvo::ProtectedSave::unwrap(wrapped, kDevice);
    require(!own.modified && encode(own.record) == payload);
    require(zirvo::ProtectedSave::unwrap(wrapped, "other-device").modified);

    const Kind& k = kKinds[size % std::size(kKinds)];
    Application::reset();
    Application& app = Application::get();
    require(dir.write(k.file, encode(wrapped)));
    k.load(app);
    const std::string first = encode(k.held(app));
    k.save(app);
    k.load(app);
    require(encode(k.held(app)) == first);
    return 0;
}
