#pragma once
// Whether a file holds a picture that decodes (PNG, JPEG and the other kinds
// SDL_image reads), read afresh every time: for files that arrive from
// outside, such as downloaded profile pictures. No renderer needed.
#include <filesystem>

namespace engine {

bool decodesAsImage(const std::filesystem::path& file);

}  // namespace engine
