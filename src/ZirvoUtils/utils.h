#pragma once
// The library's utilities: plain and protected JSON saves through one serial
// queue, text helpers (URL coding, MD5, a readable dump) and file helpers.
// Everything runs on the main loop.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZirvoUtils/Queue.h"
#include "engine/system/Directories.h"
#include "engine/system/Result.h"

namespace zirvo {

// The game's log line. Release builds switch it off after start-up.
void print(std::string_view message);
void setPrintEnabled(bool on);
bool printEnabled();

// Logs tableToString of the value through print, or "nil" when it is no table.
void printTable(const nlohmann::json& value, int level = 1, int maxLevel = 10);

// A value's basic kind: "nil", "boolean", "number", "string" or "table".
const char* typeof(const nlohmann::json& value);

// Numbers as the game writes them in text: whole numbers without a point,
// others with up to 14 significant digits.
std::string numberToText(double value);

namespace utils {

// Called after a save task ran; false when the file could not be written
// (the previous file is then still there).
using SaveCallback = std::function<void(bool saved)>;

// Reads the device id and makes the save queue; the library entry calls it.
// Every call of the utilities before it does it on first use.
void load();
// Forgets the device id, the queue and the print switch (tests start clean).
void reset();

// The device id that binds protected files to this device, read once.
const std::string& deviceId();
// Replaces it (tests of a file moved from another device).
void setDeviceId(std::string id);

// The one queue of every save of the run.
Queue& saveQueue();

// Save files are read up to this size; a larger one is refused unread.
inline constexpr std::uintmax_t kMaxSaveBytes = 4u * 1024 * 1024;
// What a documents file that read as empty (it failed its check, or was too
// large to read) is renamed to before the first save over it; one is kept.
inline constexpr const char* kRejectedSuffix = ".rejected";

// Queues the save of `record` as JSON into the documents file `fileName`,
// wrapped as a protected save when `protect` is set. Written at once when the
// queue is idle. Names with "..", absolute names and empty names are refused.
// A file that an earlier read refused is first set aside as
// "<fileName>.rejected".
void saveData(nlohmann::json record, std::string fileName, bool protect,
              SaveCallback callback = {});

struct LoadResult {
    // The record; nothing only for a plain file that is not JSON.
    std::optional<nlohmann::json> record;
    // For a protected read that ran its check: true when the check failed
    // (the file was edited, moved from another device, or is no protected
    // save at all).
    std::optional<bool> modified;
};

// A missing file, or one of 3 bytes or fewer, reads as an empty record; so
// does a protected file that fails its check (with `modified` set), and a
// file larger than kMaxSaveBytes, which is not read (a plain one gives no
// record). Both are logged.
LoadResult loadData(std::string_view fileName, bool protect,
                    engine::BaseDir baseDir = engine::BaseDir::Documents);

// Removes a documents file.
engine::Status removeData(std::string_view fileName);
// Writes the text unchanged to a documents file; false when it cannot.
bool writeContent(std::string_view text, std::string_view fileName);

// MD5 of the text as 32 lower-case hex digits.
std::string getHash(std::string_view text);

// The readable dump: one line per entry, nested tables in braces, one tab per
// level, up to maxLevel levels; nothing for a value that is no table.
std::optional<std::string> tableToString(const nlohmann::json& value, int level = 1,
                                         int maxLevel = 10, std::string_view suffix = {});

// Line feeds become CR LF; bytes other than ASCII letters, digits and blanks
// become %XX; blanks become %20. Nothing for nothing.
std::optional<std::string> url_encode(const std::optional<std::string>& text);
// "+" becomes a blank, %XX its byte, CR LF a line feed, repeated until nothing
// changes. Nothing (and a log line) for nothing.
std::optional<std::string> url_decode(const std::optional<std::string>& text);

// Names of the regular files of a folder, those containing `pattern` when it
// is given. `absolute` takes `directory` as the path itself.
std::vector<std::string> getListFile(std::string_view directory,
                                     engine::BaseDir baseDir = engine::BaseDir::Resource,
                                     std::string_view pattern = {}, bool absolute = false);

// Removes the temporary files that a crash can leave in a documents folder
// (the empty name is the documents folder itself): ".<name>.tmp-*" of the
// saves, ".<name>.<n>.incoming" and ".<name>.<hex>.part" of the downloads.
// Gives how many went.
int removeLeftovers(std::string_view folder);

// The full path of the file when it exists, else nothing.
std::optional<std::string> fileExists(std::string_view fileName,
                                      engine::BaseDir baseDir = engine::BaseDir::Documents);

// The pieces between the separators; an empty piece before a separator at the
// very start is dropped, and so is an empty rest after the last separator.
std::vector<std::string> split(std::string_view text, std::string_view separator);
inline std::vector<std::string> split_string(std::string_view text, std::string_view separator) {
    return split(text, separator);
}

// URL-decoded, the part between the first two "|" when there is one (after a
// single "|": the rest), cut after maxChars UTF-8 characters.
std::string decode_name(std::string_view text, int maxChars = 16);
// "1234567" -> "1.234.567".
std::string decode_number(std::string_view digits);

// The documents name `folder` + id + `suffix` for an id from outside
// ("avatars/", id, "_avatar.jpg"); nothing unless the id is a plain id
// (letters, digits, "_" and "-").
std::optional<std::string> idFileName(std::string_view folder, std::string_view id,
                                      std::string_view suffix = {});

// A number written as text ("120", " 2.5 "): the whole text must be one
// finite number, blanks after it allowed; nothing otherwise.
std::optional<double> numberFromText(std::string_view text);

// A JSON file of the resource directory (a relative path that stays inside it).
engine::Result<nlohmann::json> readResourceJson(const std::string& path);

}  // namespace utils
}  // namespace zirvo
