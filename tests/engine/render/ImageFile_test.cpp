/*
 * Checks that a PNG or JPEG is accepted only when its bytes are complete and undamaged. The valid
 * pictures are encoded in memory, and the broken ones are made by cutting or altering those same
 * bytes, so each differs from a good file in one known way.
 */
#include "engine/render/ImageFile.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// An 8 x 8 picture as the file bytes of a PNG or a JPEG.
std::string picture(bool png) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 90, 255));
    std::string bytes(64 * 1024, '\0');
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    const int saved = png ? IMG_SavePNG_RW(s, out, 0) : IMG_SaveJPG_RW(s, out, 0, 90);
    // The write position is the encoded length, so it must be read before the stream is closed;
    // the buffer's unused tail would otherwise stay in the picture.
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(s);
    EXPECT_EQ(saved, 0) << IMG_GetError();
    return bytes;
}

}  // namespace

TEST(PictureCheck, OnlyAWholePngOrJpegIsAPicture) {
    const std::string png = picture(true), jpeg = picture(false);
    std::string badHeader = png;
    badHeader[16] = '\x7f';  // the width in the header chunk, whose CRC no longer fits
    const struct {
        const char* name;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"png", png, true},
        {"jpeg", jpeg, true},
        {"png cut short", png.substr(0, png.size() - 20), false},
        {"jpeg cut short", jpeg.substr(0, jpeg.size() / 2), false},
        {"png with a damaged header", badHeader, false},
        {"an error page", "<html><body>Not here</body></html>", false},
        {"nothing", "", false},
        {"the signature alone", png.substr(0, 8), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::isWholePicture(c.bytes), c.whole) << c.name;
    EXPECT_FALSE(engine::isWholePictureFile("/nonexistent/picture.png"));
}
