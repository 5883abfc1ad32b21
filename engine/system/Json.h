#pragma once
// JSON through nlohmann, without exceptions reaching the caller.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/system/Result.h"

namespace engine {

class Json {
  public:
    // Deeper nesting is refused: encoding and copying such values recurse.
    static constexpr int kMaxDepth = 512;

    // The value, or an error naming where the text went wrong. Empty text is
    // an error.
    static Result<nlohmann::json> parse(std::string_view text);
    static Result<nlohmann::json> readFile(const std::filesystem::path& path);

    // Compact and indented text. Invalid UTF-8 in strings becomes U+FFFD.
    static std::string encode(const nlohmann::json& value);
    static std::string pretty(const nlohmann::json& value);
};

}  // namespace engine
