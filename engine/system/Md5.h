#pragma once
#include <string>
#include <string_view>

namespace engine {

// MD5 of the bytes as 32 lowercase hex digits.
std::string md5Hex(std::string_view data);

}  // namespace engine
