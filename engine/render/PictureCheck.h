#pragma once
// Whether bytes from outside are one whole picture the renderer can show.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace engine {

// Pictures larger than this are no picture the game shows.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 16u * 1024 * 1024;

// A PNG that ends with its IEND chunk, or a JPEG that ends with its
// end-of-image marker, and that decodes: an error page, an empty reply or a
// picture cut short is none.
bool isWholePicture(std::string_view bytes);
bool isWholePictureFile(const std::filesystem::path& file);

}  // namespace engine
