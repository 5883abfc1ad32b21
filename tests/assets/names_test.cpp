// Every picture the game asks for by name must be in the shipped resources:
// checks assets/names.txt against the atlases' frame data and the folders.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = KEYLARK_SOURCE_DIR;
const fs::path kResources = kSource / "resources";
// These names serve as the location words in names.txt and as the names of the frame data files.
// Each has to end in "_hd", because a test below cuts off the last three characters to find the
// picture.
const std::vector<std::string> kAtlases = {"compressable1_hd", "compressable2_hd",
                                           "non_compressable1_hd", "non_compressable2_hd"};

struct Size {
    int width = 0, height = 0;
};

// One line of names.txt. A width or height without a value means the list leaves it open; the line
// number is kept for failure messages.
struct Entry {
    std::string name, location;
    std::optional<int> width, height;  // as names.txt fixes them
    int line = 0;
};

// Exact comparison: a location that isn't one of the atlas names is treated as a folder under the
// resources.
bool isAtlas(const std::string& location) {
    for (const auto& a : kAtlases)
        if (a == location) return true;
    return false;
}

// A star leaves the dimension open, so "64x*" fixes the width at 64 and accepts any height. Text
// that doesn't start with a number makes stoi throw.
std::optional<int> sizeField(const std::string& s) {
    if (s == "*") return std::nullopt;
    return std::stoi(s);
}

std::vector<Entry> readNames() {
    std::ifstream in(kSource / "assets" / "names.txt");
    EXPECT_TRUE(in) << "assets/names.txt is missing";
    std::vector<Entry> out;
    std::string line;
    // The counter also moves on for skipped lines, so the numbers in messages match the file as an
    // editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Entry e;
        std::string size, rest;
        // Fields are separated by white space: name, location and an optional size. A name can't
        // contain a space, and a fourth field lands in rest and is reported.
        fields >> e.name >> e.location >> size >> rest;
        e.line = number;
        EXPECT_FALSE(e.location.empty()) << "names.txt:" << number << ": no location";
        EXPECT_TRUE(rest.empty()) << "names.txt:" << number << ": too many fields";
        EXPECT_TRUE(isAtlas(e.location) || e.location.back() == '/')
            << "names.txt:" << number << ": '" << e.location << "' is neither atlas nor folder";
        if (!size.empty()) {
            auto x = size.find('x');
            EXPECT_NE(x, std::string::npos) << "names.txt:" << number << ": bad size " << size;
            // A malformed size is reported and its entry dropped, while the remaining lines are
            // still read.
            if (x == std::string::npos) continue;
            e.width = sizeField(size.substr(0, x));
            e.height = sizeField(size.substr(x + 1));
        }
        out.push_back(e);
    }
    return out;
}

// Reads at most the given number of bytes and shrinks the buffer to what arrived. A missing file
// gives an empty buffer, which the callers' length checks turn into "no size".
std::vector<unsigned char> readBytes(const fs::path& p, std::size_t most) {
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> b(most);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(most));
    b.resize(static_cast<std::size_t>(in.gcount()));
    return b;
}

// Joins two bytes with the high one first, so 0x02 0x80 gives 640. There is no bounds check: i + 1
// must lie inside the buffer.
unsigned be16(const std::vector<unsigned char>& b, std::size_t i) {
    return (unsigned(b[i]) << 8) | b[i + 1];
}

std::optional<Size> pngSize(const fs::path& p) {
    static const std::array<unsigned char, 8> sig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes are enough: the signature, then the length and type of the first chunk, then the
    // width at offset 16 and the height at 20.
    auto b = readBytes(p, 24);
    // The length has to be tested first, because the comparison and the offsets below assume all
    // 24 bytes are there.
    if (b.size() < 24 || !std::equal(sig.begin(), sig.end(), b.begin())) return std::nullopt;
    if (std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return std::nullopt;
    auto be32 = [&](std::size_t i) { return int((be16(b, i) << 16) | be16(b, i + 2)); };
    return Size{be32(16), be32(20)};
}

// The size from the first start-of-frame segment of a baseline or progressive JPEG.
std::optional<Size> jpegSize(const fs::path& p) {
    // Only the first mebibyte is searched; a size stored further in is not found and the picture
    // counts as unreadable.
    auto b = readBytes(p, 1 << 20);
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    // The size fields reach as far as i + 8, so this bound keeps those reads inside the buffer.
    while (i + 9 < b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        unsigned marker = b[i + 1];
        // Start-of-frame markers lie between C0 and CF, but C4, C8 and CC in that range mean other
        // things and are stepped over. The height is stored before the width, at offsets 5 and 7
        // from the marker.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return Size{int(be16(b, i + 7)), int(be16(b, i + 5))};
        // The stored length includes its own two bytes but not the two of the marker, so a length
        // of 16 moves on by 18.
        i += 2 + be16(b, i + 2);
    }
    return std::nullopt;
}

// Only the exact extension ".jpg" takes the JPEG path. Any other file is read as PNG and has no
// size if it isn't one.
std::optional<Size> imageSize(const fs::path& p) {
    return p.extension() == ".jpg" ? jpegSize(p) : pngSize(p);
}

// A missing file gives null and a broken one a discarded value. Neither is an object, so callers
// need only that one check.
json loadFrameData(const std::string& atlas) {
    std::ifstream in(kResources / "gfx" / (atlas + ".json"));
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

// Data that can't be used gives an empty map, so every picture listed for that atlas is then
// reported as missing.
std::map<std::string, json> framesByName(const json& data) {
    std::map<std::string, json> out;
    if (!data.is_object() || !data.contains("frames")) return out;
    for (const auto& f : data["frames"])
        out[f.value("name", "")] = f;
    return out;
}

std::string where(const Entry& e) {
    return e.name + " (" + e.location + ", names.txt:" + std::to_string(e.line) + ")";
}

// Compares only the dimensions the list fixes; an open one passes with any value.
void expectSize(const Entry& e, Size actual) {
    if (e.width) {
        EXPECT_EQ(*e.width, actual.width) << "width of " << where(e);
    }
    if (e.height) {
        EXPECT_EQ(*e.height, actual.height) << "height of " << where(e);
    }
}

TEST(AssetNames, EveryListedPictureIsWhereTheListSays) {
    auto names = readNames();
    ASSERT_FALSE(names.empty());
    // The frame data is loaded once for each atlas before the loop, not again for every listed
    // picture.
    std::map<std::string, std::map<std::string, json>> atlases;
    for (const auto& a : kAtlases)
        atlases[a] = framesByName(loadFrameData(a));

    for (const auto& e : names) {
        if (isAtlas(e.location)) {
            auto& frames = atlases[e.location];
            auto it = frames.find(e.name);
            if (it == frames.end()) {
                ADD_FAILURE() << "no frame " << where(e);
                // Going on to the next entry lets one run report all the missing pictures.
                continue;
            }
            const auto& r = it->second["textureRect"];
            expectSize(e, {r.value("width", 0), r.value("height", 0)});
        } else {
            fs::path file = kResources / e.location / e.name;
            auto size = imageSize(file);
            if (!size) {
                ADD_FAILURE() << "missing or unreadable " << file << " for " << where(e);
                continue;
            }
            EXPECT_GT(size->width, 0) << where(e);
            EXPECT_GT(size->height, 0) << where(e);
            expectSize(e, *size);
        }
    }
}

TEST(AssetNames, EveryAtlasFrameIsListedOnceAcrossTheAtlases) {
    // Name and atlas are stored as a pair, so a frame listed under the wrong atlas is still
    // reported.
    std::set<std::pair<std::string, std::string>> listed;
    for (const auto& e : readNames())
        if (isAtlas(e.location)) listed.insert({e.name, e.location});
    std::map<std::string, std::string> owner;
    for (const auto& a : kAtlases) {
        for (const auto& [name, frame] : framesByName(loadFrameData(a))) {
            EXPECT_TRUE(listed.count({name, a})) << name << " in " << a << " is not in names.txt";
            // emplace doesn't replace an existing entry, so on a clash it->second still names the
            // atlas that had the frame first.
            auto [it, fresh] = owner.emplace(name, a);
            EXPECT_TRUE(fresh) << name << " is in both " << it->second << " and " << a;
        }
    }
}

// Edges that only touch don't overlap: with x 0 and width 10, a neighbour at x 10 fails the test
// 10 < 0 + 10.
bool overlaps(const json& a, const json& b) {
    int ax = a["x"], ay = a["y"], aw = a["width"], ah = a["height"];
    int bx = b["x"], by = b["y"], bw = b["width"], bh = b["height"];
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

TEST(AssetAtlases, FrameDataHasTheFrameRecordFormAndFitsItsImage) {
    for (const auto& atlas : kAtlases) {
        SCOPED_TRACE(atlas);
        json data = loadFrameData(atlas);
        ASSERT_TRUE(data.is_object() && data.contains("frames") && data["frames"].is_array());
        ASSERT_TRUE(data.contains("texture"));
        // Drops "_hd", so "compressable1_hd" leads to the picture hd/compressable1.png.
        const std::string shortName = atlas.substr(0, atlas.size() - 3);
        EXPECT_EQ("hd/" + shortName + ".png", data["texture"].value("file", ""));
        auto image = pngSize(kResources / "gfx" / "hd" / (shortName + ".png"));
        // Has to stop the test, because the size is read through image from here on.
        ASSERT_TRUE(image) << "atlas image of " << atlas;
        EXPECT_EQ(image->width, data["texture"].value("width", -1));
        EXPECT_EQ(image->height, data["texture"].value("height", -1));
        EXPECT_LE(image->width, 2048);
        EXPECT_LE(image->height, 2048);

        const auto& frames = data["frames"];
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const auto& f = frames[i];
            const std::string name = f.value("name", "");
            SCOPED_TRACE(name);
            ASSERT_TRUE(f.contains("textureRect") && f.contains("spriteColorRect") &&
                        f.contains("spriteSourceSize"));
            if (i > 0) {
                // Strictly ascending order also rules out two frames with the same name. It
                // compares bytes, not the alphabet: "btnHome.png" comes before
                // "btn_collection_next_bg.png" because H is below the underscore.
                EXPECT_LT(frames[i - 1].value("name", ""), name) << "byte order";
            }
            const auto& r = f["textureRect"];
            const auto& c = f["spriteColorRect"];
            const auto& s = f["spriteSourceSize"];
            EXPECT_EQ(0, c.value("x", -1));
            EXPECT_EQ(0, c.value("y", -1));
            // The two defaults differ on purpose of the comparison: if the key is missing on both
            // sides, -1 against -2 still fails.
            EXPECT_EQ(r.value("width", -1), c.value("width", -2));
            EXPECT_EQ(r.value("height", -1), c.value("height", -2));
            EXPECT_EQ(r.value("width", -1), s.value("width", -2));
            EXPECT_EQ(r.value("height", -1), s.value("height", -2));
            // The default is the opposite of the wanted value, so a record without the flag fails
            // too.
            EXPECT_EQ(false, f.value("spriteTrimmed", true));
            EXPECT_EQ(false, f.value("textureRotated", true));
            EXPECT_GT(r.value("width", 0), 0);
            EXPECT_GT(r.value("height", 0), 0);
            EXPECT_GE(r.value("x", -1), 0);
            EXPECT_GE(r.value("y", -1), 0);
            EXPECT_LE(r.value("x", 0) + r.value("width", 0), image->width);
            EXPECT_LE(r.value("y", 0) + r.value("height", 0), image->height);
            // Looks only at earlier frames, so each pair is compared once and no frame is compared
            // with itself.
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(overlaps(r, frames[j]["textureRect"]))
                    << "overlaps " << frames[j].value("name", "");
            }
        }
    }
}

struct FirstFrame {
    const char* name;
    int width, height;
};

// Checks the frames by position. As frames are sorted by name, a new one that sorts before any of
// these shifts the rest and needs the table updated.
TEST(AssetAtlases, EachAtlasStartsWithItsDesignedFrames) {
    const std::map<std::string, std::vector<FirstFrame>> first = {
        {"compressable1_hd",
         {{"bt_practice_bkg.png", 171, 55},
          {"btn_avarta_edit.png", 61, 61},
          {"btn_back.png", 21, 35},
          {"btn_cancel.png", 151, 56},
          {"btn_change_difficulty_bg.png", 308, 55},
          {"btn_change_difficulty_star.png", 25, 24},
          {"btn_close.png", 106, 106},
          {"btn_connect_white.png", 700, 120}}},
        {"compressable2_hd",
         {{"_bo_vien_xanh_cay.png", 109, 108},
          {"bo_vien_do.png", 76, 82},
          {"bo_vien_tim.png", 98, 97},
          {"bo_vien_vang.png", 87, 78},
          {"bo_vien_xanh_cay.png", 82, 81},
          {"bo_vien_xanh_duong.png", 81, 80},
          {"bong_nuoc.png", 16, 16},
          {"bt_pause.png", 83, 83}}},
        {"non_compressable1_hd",
         {{"bo_vien_do_effect.png", 79, 74},
          {"bo_vien_sao_effect.png", 81, 79},
          {"bo_vien_tim_effect.png", 85, 85},
          {"bo_vien_vang_effect.png", 84, 79},
          {"bo_vien_xanh_cay_effect.png", 81, 81},
          {"bo_vien_xanh_duong_effect.png", 77, 77},
          {"btnHome.png", 83, 83},
          {"btn_collection_next_bg.png", 56, 75}}},
        {"non_compressable2_hd",
         {{"may_1.png", 632, 289},
          {"may_2.png", 763, 320},
          {"may_3.png", 674, 340},
          {"sao_1.png", 30, 29},
          {"sao_2.png", 47, 49},
          {"trang.png", 221, 221}}},
    };
    for (const auto& [atlas, expected] : first) {
        SCOPED_TRACE(atlas);
        json data = loadFrameData(atlas);
        ASSERT_TRUE(data.is_object() && data.contains("frames"));
        const auto& frames = data["frames"];
        // Guards the indexing below; an atlas may hold more frames than are listed here.
        ASSERT_GE(frames.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(expected[i].name, frames[i].value("name", "")) << "frame " << i + 1;
            EXPECT_EQ(expected[i].width, frames[i]["textureRect"].value("width", -1));
            EXPECT_EQ(expected[i].height, frames[i]["textureRect"].value("height", -1));
        }
    }
    // For this atlas the six frames in the table are the complete set, so even one added at the
    // end fails.
    EXPECT_EQ(6u, loadFrameData("non_compressable2_hd")["frames"].size());
}

}  // namespace
