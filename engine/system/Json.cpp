/*
 * Parses and prints JSON, turning the library's parse exceptions into Error values. Text passes a
 * cheap depth scan before the real parser sees it, and file reading adds the path to parse errors.
 */
#include "engine/system/Json.h"

#include <algorithm>

#include "engine/system/Files.h"

namespace engine {

namespace {

// Deepest nesting of arrays and objects outside strings. Anything malformed is
// left for the parser to report.
int nestingDepth(std::string_view text) {
    // Brackets inside strings do not count, so {"a":["[["]} has depth 2. The escaped flag skips
    // the character after a backslash, which keeps \" from ending the string.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Surplus closers may take this below zero; the parser rejects such text anyway.
            --depth;
        }
    }
    return deepest;
}

std::string withoutPrefix(std::string message) {
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (!message.empty() && message.front() == '[') {
        auto close = message.find("] ");
        if (close != std::string::npos) message.erase(0, close + 2);
    }
    return message;
}

}  // namespace

Result<nlohmann::json> Json::parse(std::string_view text) {
    if (nestingDepth(text) > kMaxDepth)
        return Error{"JSON nested deeper than " + std::to_string(kMaxDepth) + " levels"};
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return Error{withoutPrefix(e.what())};
    }
}

Result<nlohmann::json> Json::readFile(const std::filesystem::path& path) {
    auto text = Files::read(path);
    if (!text) return Error{text.error()};
    auto value = parse(*text);
    // The path is added here because parse() does not know it; errors from Files::read already
    // name it.
    if (!value) return Error{path.string() + ": " + value.error()};
    return value;
}

std::string Json::encode(const nlohmann::json& value) {
    // An indent of -1 puts everything on one line. The replace handler matters: the default one
    // throws on invalid UTF-8.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Json::pretty(const nlohmann::json& value) {
    return value.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
