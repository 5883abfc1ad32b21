#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding).
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string base64Encode(std::string_view data);

// Strict: nothing for a length that is not a multiple of four, a character
// outside the alphabet (whitespace included), misplaced padding or stray
// bits in the last group.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace engine
