#include "engine/render/ImageFile.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/system/Files.h"

namespace engine {

namespace {

// Whether a decoded picture has pixels; the surface is freed.
bool shows(SDL_Surface* s) {
    if (!s) return false;
    const bool ok = s->w > 0 && s->h > 0;
    SDL_FreeSurface(s);
    return ok;
}

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
// A zero length, "IEND" and the chunk's CRC: the last 12 bytes of every PNG.
constexpr std::string_view kPngEnd{"\0\0\0\0IEND\xae\x42\x60\x82", 12};

}  // namespace

bool decodesAsImage(const std::filesystem::path& file) {
    return shows(IMG_Load(file.c_str()));
}

bool isWholePicture(std::string_view bytes) {
    if (bytes.size() > kMaxPictureFileBytes) return false;
    const bool png = bytes.starts_with(kPngSignature) && bytes.ends_with(kPngEnd);
    const bool jpeg = bytes.starts_with("\xff\xd8\xff") && bytes.ends_with("\xff\xd9");
    if (!png && !jpeg) return false;
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in) return false;
    SDL_Surface* picture = png ? IMG_LoadPNG_RW(in) : IMG_LoadJPG_RW(in);
    SDL_RWclose(in);
    return shows(picture);
}

bool isWholePictureFile(const std::filesystem::path& file) {
    const auto bytes = Files::read(file, kMaxPictureFileBytes);
    return bytes && isWholePicture(*bytes);
}

}  // namespace engine
