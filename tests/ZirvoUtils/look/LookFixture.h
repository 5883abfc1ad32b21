#pragma once
// A clean library for the atlases, sliced images and layouts: the library
// fixture plus fresh registries, and helpers that write a resource folder of
// small pictures, frame data and layouts into a temporary folder.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZirvoUtils/ImageSlicer.h"
#include "ZirvoUtils/LibraryFixture.h"
#include "ZirvoUtils/OrvidUI.h"
#include "ZirvoUtils/TextureManager.h"
#include "engine/testing/Harness.h"

class LookTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        resetLook();
    }
    void TearDown() override {
        resetLook();
        h.reset();
        LibraryTest::TearDown();
    }
    static void resetLook() {
        zirvo::TextureManager::reset();
        zirvo::OrvidUI::reset();
        zirvo::resetSlicedImages();
    }

    // The library for a screen of that size, without a window.
    static void loadLibrary(double width, double height) {
        zirvo::ZirvoUtils::reset();
        zirvo::ZirvoUtils::load(width, height);
    }
    // A headless app of that size with the library loaded for it.
    void startApp(int width, int height) {
        h.reset();
        h = std::make_unique<engine::testing::Harness>(
            engine::testing::HarnessConfig{.width = width, .height = height});
        loadLibrary(h->app().contentWidth(), h->app().contentHeight());
    }

    // Resources are read from a fresh temporary folder from now on.
    void useFixtureResources() { engine::Directories::setResource(res.path()); }

    void writeFile(const std::string& name, const std::string& text) const {
        const auto path = res / name;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(engine::Files::write(path, text).ok()) << name;
    }
    void writeJson(const std::string& name, const nlohmann::json& value) const {
        writeFile(name, value.dump(1));
    }
    // A picture of one colour.
    void writePng(const std::string& name, int w, int hgt,
                  SDL_Color c = {255, 255, 255, 255}) const {
        const auto path = res / name;
        std::filesystem::create_directories(path.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, hgt, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << name;
        SDL_FreeSurface(s);
    }

    struct FixtureFrame {
        std::string name;
        int x, y, w, h;
    };
    // An atlas image and its frame data, as the packing tool writes them.
    void writeAtlas(const std::string& atlas, const std::string& imagePath, int w, int hgt,
                    const std::vector<FixtureFrame>& frames) const {
        writePng(imagePath, w, hgt);
        nlohmann::json list = nlohmann::json::array();
        for (const auto& f : frames)
            list.push_back(
                {{"name", f.name},
                 {"spriteColorRect", {{"x", 0}, {"y", 0}, {"width", f.w}, {"height", f.h}}},
                 {"textureRect", {{"x", f.x}, {"y", f.y}, {"width", f.w}, {"height", f.h}}},
                 {"spriteSourceSize", {{"width", f.w}, {"height", f.h}}},
                 {"spriteTrimmed", false},
                 {"textureRotated", false}});
        writeJson("gfx/" + atlas + ".json", {{"frames", list}});
    }

    TempFolder res;
    std::unique_ptr<engine::testing::Harness> h;
};
