#include "engine/render/ImageFile.h"

#include <SDL2/SDL_image.h>

namespace engine {

bool decodesAsImage(const std::filesystem::path& file) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return false;
    const bool ok = s->w > 0 && s->h > 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
