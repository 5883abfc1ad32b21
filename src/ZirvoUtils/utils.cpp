/*
 * Supplies logging, saving and loading of records, file helpers and text conversion, around one
 * shared state: the print switch, the device id, the save queue and the notes on rejected files. A
 * save is queued and does its encoding and writing when its task runs, while a load reads at once.
 * The two meet in the notes: a load that refuses a Documents file notes why, and the next save to
 * that name moves the file aside before writing. File names from callers pass through one resolver
 * that keeps them under an app folder, except where a directory is given as absolute.
 */
#include "ZirvoUtils/utils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>

#include "ZirvoUtils/ProtectedSave.h"
#include "engine/core/Log.h"
#include "engine/system/Files.h"
#include "engine/system/Json.h"
#include "engine/system/Md5.h"
#include "engine/system/SafePath.h"
#include "engine/system/System.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace zirvo {

namespace {

struct State {
    bool printOn = true;
    // Empty until the first request, which asks the system, or until an id is set by hand.
    std::optional<std::string> deviceId;
    std::unique_ptr<Queue> queue;
    // Documents files that read as empty because they failed their check (or
    // were too large to read): each is set aside before the first save over it.
    std::map<std::string, std::string> rejected;  // name to why
};

State& state() {
    static State s;
    return s;
}

// A name the game gives for a file under one of the app's folders; names that
// would leave the folder are refused. The empty name is the folder itself.
std::optional<fs::path> resolve(std::string_view name, engine::BaseDir dir) {
    fs::path base = engine::Directories::base(dir);
    if (name.empty()) return base;
    return engine::safeJoin(base, name);
}

// Written out by hand so that the locale has no say and bytes from 128 up never count as letters;
// url_encode relies on that to escape them.
bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // The callers test for this negative value to tell a broken escape from a digit 0.
    return -1;
}

// The search goes on in the source text behind each match, so inserted text is not searched again
// and "\n" can become "\r\n" without looping. The text to find must not be empty: it would match
// at the same place forever.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos)).append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string scalarText(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // Integers go through double as well, so they are printed with at most 14 significant digits.
    if (v.is_number()) return numberToText(v.get<double>());
    if (v.is_null()) return "nil";
    return engine::Json::encode(v);
}

}  // namespace

void print(std::string_view message) {
    // The switch silences only what goes through print; the save warnings call the log directly
    // and still appear.
    if (state().printOn) engine::logInfo(message);
}

void setPrintEnabled(bool on) {
    state().printOn = on;
}
bool printEnabled() {
    return state().printOn;
}

void printTable(const json& value, int level, int maxLevel) {
    auto text = utils::tableToString(value, level, maxLevel);
    // A value that is not a table, or a level already past the limit, has no text and is logged as
    // "nil".
    print(text ? *text : "nil");
}

const char* typeof(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return "nil";
        case json::value_t::boolean:
            return "boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "number";
        case json::value_t::string:
            return "string";
        // Objects and arrays both end here.
        default:
            return "table";
    }
}

std::string numberToText(double value) {
    char buffer[32];
    // Fourteen significant digits drop trailing zeros and rounding noise: 2.0 gives "2" and 0.1 +
    // 0.2 gives "0.3". Larger numbers turn to exponents, 1e15 giving "1e+15". The longest result,
    // with sign, point and exponent, fits well within 32 bytes.
    std::snprintf(buffer, sizeof buffer, "%.14g", value);
    return buffer;
}

namespace utils {

void load() {
    // Both calls are made for their side effect: they create the cached id and the queue now
    // instead of at the first save.
    deviceId();
    saveQueue();
}

void reset() {
    state() = State{};
}

const std::string& deviceId() {
    auto& s = state();
    // The system is asked once. The returned reference points into the shared state, so a reset
    // ends its life.
    if (!s.deviceId) s.deviceId = engine::System::get().deviceId();
    return *s.deviceId;
}

void setDeviceId(std::string id) {
    // Protected saves and loads use the id current when they run, so records wrapped under the
    // former id are then checked against this one.
    state().deviceId = std::move(id);
}

Queue& saveQueue() {
    auto& s = state();
    if (!s.queue) s.queue = std::make_unique<Queue>();
    return *s.queue;
}

namespace {

// A rejected file is renamed "<name>.rejected" (replacing an older one), so a
// save never overwrites what the player or another device left there unseen.
bool setAside(const std::string& fileName, const fs::path& path) {
    auto& rejected = state().rejected;
    auto it = rejected.find(fileName);
    // No note means that the file was not refused by a load, and the save may write over it.
    if (it == rejected.end()) return true;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        fs::path aside = path;
        aside += kRejectedSuffix;
        fs::rename(path, aside, ec);
        if (ec) {
            engine::logWarning("save: cannot set " + fileName + " aside: " + ec.message() +
                               "; it is not saved over");
            // The note stays, so the next save tries the rename again.
            return false;
        }
        engine::logWarning("save: " + fileName + " " + it->second + "; kept as " + fileName +
                           kRejectedSuffix);
    }
    // Reached after the rename, or when the file is gone already; either way the note has done its
    // work.
    rejected.erase(it);
    return true;
}

}  // namespace

void saveData(json record, std::string fileName, bool protect, SaveCallback callback) {
    // The task and the callback run apart from this call, so they share the outcome through this
    // flag. It stays false when the name is refused, the old file cannot be set aside or the write
    // fails.
    auto saved = std::make_shared<bool>(false);
    // The task owns its copy of the record, so the caller may change or drop its own at once.
    auto task = [record = std::move(record), fileName, protect,
                 saved](const Queue::Completion& done) {
        // The record is encoded now, when the task runs.
        if (auto path = resolve(fileName, engine::BaseDir::Documents); !path) {
            engine::logWarning("save: refusing the file name '" + fileName + "'");
        } else if (setAside(fileName, *path)) {
            std::string text = engine::Json::encode(record);
            // The protection covers the encoded text: the record is encoded, wrapped together with
            // the device id, and the wrapper is encoded again. The id is read here, when the task
            // runs.
            if (protect) text = engine::Json::encode(ProtectedSave::wrap(text, deviceId()));
            auto written = engine::Files::write(*path, text);
            if (!written) engine::logWarning("save: " + written.error());
            *saved = written.ok();
        }
        // Completion is reported on the refused and failed paths too, so that the queue is told
        // the task has ended.
        done();
    };
    auto after = [callback = std::move(callback), saved] {
        if (callback) callback(*saved);
    };
    saveQueue().addTask(std::move(task), std::move(after),
                        "utils_save_" + std::to_string(static_cast<long long>(std::time(nullptr))));
}

LoadResult loadData(std::string_view fileName, bool protect, engine::BaseDir baseDir) {
    LoadResult out;
    // An empty object is the answer for a refused name, a missing file and a file of at most 3
    // bytes, so a first start looks like an empty save and not like a damaged one.
    out.record = json::object();
    auto path = resolve(fileName, baseDir);
    if (!path) return out;
    // What the next save would replace unseen, when this read refuses it.
    auto reject = [&](const char* why) {
        // Only the Documents folder is noted, because that is where saveData writes.
        if (baseDir == engine::BaseDir::Documents && !fileName.empty())
            state().rejected[std::string(fileName)] = why;
    };
    auto accept = [&] {
        // A good read withdraws an older note, so the next save writes over the file without
        // renaming it.
        if (baseDir == engine::BaseDir::Documents) state().rejected.erase(std::string(fileName));
    };
    // The size is asked before reading, so an oversized file is not pulled into memory; the read
    // below is given the same limit again.
    if (auto size = engine::Files::size(*path); size && *size > kMaxSaveBytes) {
        engine::logWarning("save: " + std::string(fileName) + " is larger than " +
                           std::to_string(kMaxSaveBytes) + " bytes and is not read");
        reject("was too large to read");
        // Protected files report trouble through the modified flag and keep the empty record;
        // plain files report it by having no record.
        if (protect)
            out.modified = true;
        else
            out.record.reset();
        return out;
    }
    auto text = engine::Files::read(*path, kMaxSaveBytes);
    // Even "{}" falls under this limit, and the empty object prepared above says the same.
    if (!text || text->size() <= 3) return out;
    auto decoded = engine::Json::parse(*text);
    if (protect) {
        if (!decoded) {
            out.modified = true;
            reject("failed its check");
            return out;
        }
        // The wrapper is checked with the current device id, and the record it hands back is used
        // whether or not the check passed; the flag tells the caller which it was.
        auto unwrapped = ProtectedSave::unwrap(*decoded, deviceId());
        out.record = std::move(unwrapped.record);
        out.modified = unwrapped.modified;
        if (unwrapped.modified) {
            engine::logWarning("save: " + std::string(fileName) +
                               " failed its check and reads as empty");
            reject("failed its check");
        } else {
            accept();
        }
        return out;
    }
    // A plain file that cannot be parsed has no record, which sets it apart from a missing one
    // with its empty object.
    if (!decoded)
        out.record.reset();
    else
        out.record = std::move(decoded.value());
    return out;
}

engine::Status removeData(std::string_view fileName) {
    auto path = resolve(fileName, engine::BaseDir::Documents);
    // The empty name resolves to the Documents folder itself, which must not be removed.
    if (!path || fileName.empty())
        return engine::Error{"refusing the file name '" + std::string(fileName) + "'"};
    // Removal happens at once and not through the queue, so a save still waiting there can create
    // the file again.
    return engine::Files::remove(*path);
}

int removeLeftovers(std::string_view folder) {
    auto dir = resolve(folder, engine::BaseDir::Documents);
    if (!dir) return 0;
    auto names = engine::Files::list(*dir);
    if (!names) return 0;
    int removed = 0;
    for (const std::string& name : *names) {
        // The name needs the leading dot as well as one of the marks: ".a.json.tmp-1" and
        // ".a.part" qualify, "a.part" does not.
        const bool leftover =
            name.starts_with(".") && (name.find(".tmp-") != std::string::npos ||
                                      name.ends_with(".incoming") || name.ends_with(".part"));
        std::error_code ec;
        if (!leftover || !fs::is_regular_file(*dir / name, ec)) continue;
        // Only files that were really removed are counted; an error leaves the file and moves on
        // to the next.
        if (fs::remove(*dir / name, ec)) ++removed;
    }
    if (removed > 0)
        print("removed " + std::to_string(removed) + " unfinished file(s) from " +
              (folder.empty() ? std::string("the documents folder") : std::string(folder)));
    return removed;
}

bool writeContent(std::string_view text, std::string_view fileName) {
    auto path = resolve(fileName, engine::BaseDir::Documents);
    // Writes at once, without the queue and without setting a rejected file aside; the empty name
    // would be the folder itself.
    if (!path || fileName.empty()) return false;
    return engine::Files::write(*path, text).ok();
}

std::string getHash(std::string_view text) {
    // The result is the 32 hexadecimal digits of the MD5 sum.
    return engine::md5Hex(text);
}

std::optional<std::string> tableToString(const json& value, int level, int maxLevel,
                                         std::string_view suffix) {
    // This is also where the recursion stops: for a nested table past the limit the parent prints
    // "nil" after the opening brace.
    if (level > maxLevel || !value.is_structured()) return std::nullopt;
    // The test keeps levels of 1 and below at no tabs; a negative count cast to size_t would ask
    // for an enormous string.
    const std::string indent(static_cast<std::size_t>(level > 1 ? level - 1 : 0), '\t');
    std::string out;
    // Only the outermost table opens its own brace, since the parent has already written that of a
    // nested one behind the key.
    if (level == 1) out += indent + "{\n";
    const std::size_t count = value.size();
    std::size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        std::string key = value.is_object() ? it.key() + " = " : "";
        // The last entry gets no comma. A nested table receives the separator as its suffix, so
        // that the comma lands behind its closing brace.
        const char* separator = i + 1 < count ? "," : "";
        out += indent + "\t";
        const json& v = it.value();
        if (v.is_structured()) {
            out += key + (key.empty() ? "{" : " {") + "\n";
            auto nested = tableToString(v, level + 1, maxLevel, separator);
            // The nested text ends in a line break of its own, so a blank line follows each nested
            // table: {"b":[2]} prints "b = {", "2", "}" and an empty line before the last brace.
            out += (nested ? *nested : std::string("nil")) + "\n";
        } else if (v.is_string()) {
            out += key + "\"" + v.get<std::string>() + "\"" + separator + "\n";
        } else {
            out += key + scalarText(v) + separator + "\n";
        }
    }
    out += indent + "}" + std::string(suffix) + "\n";
    return out;
}

std::optional<std::string> url_encode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // Line breaks are sent as CR LF, so "a b\n" comes out as "a%20b%0D%0A". Everything but ASCII
    // letters and digits is escaped, "-" and "." included.
    std::string crlf = replaceAll(*text, "\n", "\r\n");
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : crlf) {
        if (isAsciiAlnum(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += '%';
            // The byte is unsigned, so the shift gives an index from 0 to 15 for bytes above 127
            // too.
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::optional<std::string> url_decode(const std::optional<std::string>& text) {
    if (!text) {
        print("String decode error");
        return std::nullopt;
    }
    std::string current = *text;
    // Decoding repeats until nothing changes, which undoes repeated encoding: "%2520" becomes
    // "%20" and then a space. The price is that a literal plus cannot survive: "a%2Bb" becomes
    // "a+b" and then "a b".
    for (;;) {
        std::string pass = replaceAll(current, "+", " ");
        std::string bytes;
        for (std::size_t i = 0; i < pass.size(); ++i) {
            // An escape needs two hex digits within the text; a cut-off "%4" or a "%zz" is copied
            // as it stands.
            if (pass[i] == '%' && i + 2 < pass.size() && hexValue(pass[i + 1]) >= 0 &&
                hexValue(pass[i + 2]) >= 0) {
                bytes += static_cast<char>(hexValue(pass[i + 1]) * 16 + hexValue(pass[i + 2]));
                i += 2;
            } else {
                bytes += pass[i];
            }
        }
        std::string next = replaceAll(bytes, "\r\n", "\n");
        // Every changing pass replaces a "+" or makes the text shorter, so
        // this ends.
        if (next == current) return next;
        current = std::move(next);
    }
}

std::vector<std::string> getListFile(std::string_view directory, engine::BaseDir baseDir,
                                     std::string_view pattern, bool absolute) {
    std::vector<std::string> names;
    std::optional<fs::path> path =
        absolute ? std::optional<fs::path>(fs::path(directory)) : resolve(directory, baseDir);
    std::error_code ec;
    const char* mode = "nil";
    // The error code overloads keep a failing file system query from throwing; such a path counts
    // as not found.
    if (path && fs::is_directory(*path, ec))
        mode = "directory";
    else if (path && fs::exists(*path, ec))
        mode = "file";
    print(std::string("mode=") + mode);
    if (std::string_view(mode) != "directory") return names;
    auto entries = engine::Files::list(*path);
    if (!entries) return names;
    for (const auto& name : *entries) {
        if (!fs::is_regular_file(*path / name, ec)) continue;
        // The pattern is a plain piece of text to be found anywhere in the name, not a wildcard;
        // an empty one lets every regular file through.
        if (!pattern.empty() && name.find(pattern) == std::string::npos) continue;
        names.push_back(name);
    }
    return names;
}

std::optional<std::string> fileExists(std::string_view fileName, engine::BaseDir baseDir) {
    auto path = resolve(fileName, baseDir);
    std::error_code ec;
    // A folder counts as existing too; only the empty name, which stands for the base folder, is
    // turned down.
    if (!path || fileName.empty() || !fs::exists(*path, ec)) return std::nullopt;
    return path->string();
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at every position without moving on, so the text stays in
    // one piece.
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = text.find(separator, pos);
        if (at == std::string_view::npos) break;
        // Only a separator at the very start adds no empty piece: ",a" gives "a", while "a,,b"
        // gives "a", an empty piece and "b".
        if (!(at == 0 && pos == 0)) pieces.emplace_back(text.substr(pos, at - pos));
        pos = at + separator.size();
    }
    // A separator at the end leaves nothing behind it, so "a," gives just "a".
    if (pos < text.size()) pieces.emplace_back(text.substr(pos));
    return pieces;
}

std::string decode_name(std::string_view text, int maxChars) {
    std::string name = url_decode(std::string(text)).value_or("");
    // The name is the field between the first two bars, or up to the end if there is only one:
    // "12|abc|7" and "12|abc" both give "abc". Without a bar the whole text is the name.
    if (auto first = name.find('|'); first != std::string::npos) {
        auto second = name.find('|', first + 1);
        name = name.substr(first + 1,
                           second == std::string::npos ? std::string::npos : second - first - 1);
    }
    std::size_t chars = 0;
    // Counts UTF-8 characters by skipping continuation bytes: an "é" is the bytes 195 and 169 and
    // counts once.
    for (unsigned char c : name)
        if (c < 128 || c > 193) ++chars;
    // A negative limit means no limit, and is tested first because the cast would turn it into a
    // huge number.
    if (maxChars < 0 || chars <= static_cast<std::size_t>(maxChars)) return name;
    // Cut at a character boundary: a lead byte tells the length of its
    // character.
    std::size_t at = 0;
    for (int n = 0; n < maxChars && at < name.size(); ++n) {
        auto c = static_cast<unsigned char>(name[at]);
        at += c >= 194 && c <= 223 ? 2 : c >= 224 && c <= 239 ? 3 : c >= 240 && c <= 244 ? 4 : 1;
    }
    // A lead byte at the very end can carry the position past the text, hence the minimum. With
    // limit 2, "aéb" steps from 0 to 1 to 3 and keeps "aé".
    return name.substr(0, std::min(at, name.size()));
}

std::string decode_number(std::string_view digits) {
    if (digits.size() <= 3) return std::string(digits);
    std::string out;
    // The first group takes what is left over from groups of three: 7 digits start with 1, giving
    // "1.234.567"; 6 leave 0, which becomes a full group, giving "123.456". The text is not
    // checked, so a sign would be counted as a digit.
    std::size_t head = digits.size() % 3;
    if (head == 0) head = 3;
    out.append(digits.substr(0, head));
    for (std::size_t i = head; i < digits.size(); i += 3)
        out.append(".").append(digits.substr(i, 3));
    return out;
}

std::optional<std::string> idFileName(std::string_view folder, std::string_view id,
                                      std::string_view suffix) {
    if (!engine::isSafeId(id)) return std::nullopt;
    std::string name(folder);
    // The parts are joined as they are, so the folder has to bring its own slash: "a/", "7" and
    // ".json" give "a/7.json". Only the id is checked.
    name.append(id).append(suffix);
    return name;
}

std::optional<double> numberFromText(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    // The copy supplies the terminating zero that strtod needs and a string_view need not have.
    const std::string s(text);
    // strtod sets errno on a range error but does not clear it, so an older error would otherwise
    // spoil a good number.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // The whole text has to be a number, apart from blanks around it: "1.5 " is accepted, while
    // "1.5x", "1e999" and "inf" are not.
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Unlike decodeFile, this prints nothing and hands the reason for a failure back to the caller.
engine::Result<nlohmann::json> readResourceJson(const std::string& path) {
    auto full = engine::safeJoin(engine::Directories::resource(), path);
    if (!full) return engine::Error{"bad path " + path};
    auto text = engine::Files::read(*full);
    if (!text) return engine::Error{text.error()};
    auto decoded = engine::Json::parse(*text);
    if (!decoded) return engine::Error{path + ": " + decoded.error()};
    return std::move(decoded.value());
}

}  // namespace utils
}  // namespace zirvo
