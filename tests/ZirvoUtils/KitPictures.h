#pragma once
// Pictures of the widgets for a look: the night sky over the whole screen,
// and where the pictures go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZirvoUtils/TextureManager.h"
#include "engine/platform/App.h"

namespace kitpictures {

inline void addSky(engine::App& app) {
    auto image = zirvo::TextureManager::getImageObject("gfx/images/hd/background_2.jpg");
    ASSERT_NE(image, nullptr);
    image->xScale = app.contentWidth() / image->width();
    image->yScale = app.contentHeight() / image->height();
    image->x = app.contentWidth() / 2;
    image->y = app.contentHeight() / 2;
    app.stage().scenes()->insert(image);
}

// /tmp/keylark-kit/<name>.png
inline std::string shot(const std::string& name) {
    const std::filesystem::path dir = "/tmp/keylark-kit";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

}  // namespace kitpictures
