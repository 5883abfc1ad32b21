#pragma once
// Whether a file holds a picture that decodes (PNG, JPEG and the other kinds
// SDL_image reads), read afresh every time: for files that arrive from
// outside, such as downloaded profile pictures. No renderer needed.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace engine {

bool decodesAsImage(const std::filesystem::path& file);

// Pictures larger than this are no picture the game shows.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 16u * 1024 * 1024;

// Stricter, for what the game keeps of a download: a PNG that ends with its
// IEND chunk, or a JPEG that ends with its end-of-image marker, and that
// decodes. An error page, an empty reply or a picture cut short is none.
bool isWholePicture(std::string_view bytes);
bool isWholePictureFile(const std::filesystem::path& file);

}  // namespace engine
