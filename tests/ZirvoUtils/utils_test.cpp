#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ZirvoUtils/ProtectedSave.h"
#include "ZirvoUtils/utils.h"
#include "engine/system/Json.h"
#include "engine/system/Md5.h"

using nlohmann::json;
namespace utils = zirvo::utils;

namespace {

class Utils : public LibraryTest {};

std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(Utils, ProtectedSaveReadsBackOnTheSameDevice) {
    const json record = {{"zirvo", 7}, {"name", "Ann"}, {"list", {1, 2}}};
    bool saved = false;
    utils::saveData(record, "P.data", true, [&](bool ok) { saved = ok; });
    EXPECT_TRUE(saved);

    auto file = json::parse(readDoc("P.data"));
    EXPECT_EQ(file["warning"], zirvo::ProtectedSave::kWarning);
    EXPECT_EQ(json::parse(file["data"].get<std::string>()), record);
    EXPECT_EQ(file["check"].get<std::string>().size(), 32u);

    auto loaded = utils::loadData("P.data", true);
    EXPECT_EQ(loaded.record, record);
    EXPECT_EQ(loaded.modified, false);
}

// Every damaged or foreign file reads as the loader says and never crashes.
TEST_F(Utils, DamagedProtectedFilesAreFlaggedAsModified) {
    const json record = {{"zirvo", 7}};
    utils::saveData(record, "P.data", true);
    const std::string good = readDoc("P.data");

    struct Case {
        const char* name;
        std::function<void()> damage;
        json expected;
        std::optional<bool> modified;
    };
    const std::vector<Case> cases = {
        {"data edited", [&] { writeDoc("P.data", replaceFirst(good, ":7}", ":9}")); },
         json{{"zirvo", 9}}, true},
        {"check removed",
         [&] {
             auto j = json::parse(good);
             j.erase("check");
             writeDoc("P.data", j.dump());
         },
         json{{"zirvo", 7}}, true},
        {"moved from another device", [&] { utils::setDeviceId("device-B"); }, json{{"zirvo", 7}},
         true},
        {"no data member", [&] { writeDoc("P.data", R"({"zirvo": 1000000})"); }, json::object(),
         true},
        {"data is no text", [&] { writeDoc("P.data", R"({"data": {"zirvo": 5}, "check": "x"})"); },
         json::object(), true},
        {"truncated", [&] { writeDoc("P.data", good.substr(0, good.size() / 2)); }, json::object(),
         true},
        {"no JSON at all", [&] { writeDoc("P.data", "not a save"); }, json::object(), true},
        {"a JSON list", [&] { writeDoc("P.data", "[1, 2, 3]"); }, json::object(), true},
        {"three bytes", [&] { writeDoc("P.data", "{} "); }, json::object(), std::nullopt},
        {"missing", [&] { engine::Files::remove(docs / "P.data"); }, json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeDoc("P.data", good);
        utils::setDeviceId("device-A");
        c.damage();
        auto loaded = utils::loadData("P.data", true);
        EXPECT_EQ(loaded.record, c.expected);
        EXPECT_EQ(loaded.modified, c.modified);
    }
}

// A file that failed its check is never overwritten unseen: the first save
// over it sets it aside as "<name>.rejected" (one kept) and says so.
TEST_F(Utils, ARejectedFileIsSetAsideBeforeTheFirstSaveOverIt) {
    utils::saveData(json{{"zirvo", 7}}, "P.data", true);
    const std::string good = readDoc("P.data");
    const std::string edited = replaceFirst(good, ":7}", ":9}");
    writeDoc("P.data", edited);
    EXPECT_EQ(utils::loadData("P.data", true).modified, true);
    EXPECT_EQ(readDoc("P.data"), edited);  // reading alone changes nothing

    logs.clear();
    utils::saveData(json{{"zirvo", 1}}, "P.data", true);
    EXPECT_EQ(readDoc("P.data.rejected"), edited);
    EXPECT_EQ(utils::loadData("P.data", true).record, json({{"zirvo", 1}}));
    EXPECT_TRUE(logged("save: P.data failed its check; kept as P.data.rejected"));
    utils::saveData(json{{"zirvo", 2}}, "P.data", true);  // set aside once only
    EXPECT_EQ(readDoc("P.data.rejected"), edited);

    // A newer rejected file takes the place of the older one.
    writeDoc("P.data", "not a save");
    utils::loadData("P.data", true);
    utils::saveData(json{{"zirvo", 3}}, "P.data", true);
    EXPECT_EQ(readDoc("P.data.rejected"), "not a save");

    // A file that reads well again before the save is simply saved over.
    engine::Files::remove(docs / "P.data.rejected");
    writeDoc("P.data", good);
    utils::setDeviceId("device-B");
    EXPECT_EQ(utils::loadData("P.data", true).modified, true);
    utils::setDeviceId("device-A");
    EXPECT_EQ(utils::loadData("P.data", true).modified, false);
    utils::saveData(json{{"zirvo", 4}}, "P.data", true);
    EXPECT_FALSE(engine::Files::exists(docs / "P.data.rejected"));
}

TEST_F(Utils, ASaveFileTooLargeToReadIsRefusedUnread) {
    const std::string big(utils::kMaxSaveBytes + 1, ' ');
    writeDoc("P.data", "{\"data\": \"{}\"}" + big);
    writeDoc("Plain.data", "[]" + big);
    auto loaded = utils::loadData("P.data", true);
    EXPECT_EQ(loaded.record, json::object());
    EXPECT_EQ(loaded.modified, true);
    EXPECT_FALSE(utils::loadData("Plain.data", false).record.has_value());
    EXPECT_TRUE(logged("save: P.data is larger than " + std::to_string(utils::kMaxSaveBytes) +
                       " bytes and is not read"));
    // Nothing of it is lost by the next save.
    utils::saveData(json::array(), "Plain.data", false);
    EXPECT_TRUE(logged("save: Plain.data was too large to read; kept as Plain.data.rejected"));
    EXPECT_EQ(engine::Files::size(docs / "Plain.data.rejected"), big.size() + 2);

    // Just within the limit it is read.
    writeDoc("Plain.data", "[1]" + std::string(utils::kMaxSaveBytes - 3, ' '));
    EXPECT_EQ(utils::loadData("Plain.data", false).record, json({1}));
}

// The salt is fixed: saves made by any build check the same way.
TEST_F(Utils, TheSaveCheckIsTheSameForEveryBuild) {
    EXPECT_EQ(zirvo::ProtectedSave::check(R"({"zirvo":7})", "device-A"),
              engine::md5Hex(R"(Qv7rLm2xKp{"zirvo":7}device-A)"));
}

TEST_F(Utils, PlainFilesReadAsDecoded) {
    struct Case {
        const char* text;
        std::optional<json> expected;
    };
    const std::vector<Case> cases = {
        {R"({"a": [1, 2]})", json{{"a", {1, 2}}}},
        {"[1]", json::object()},  // 3 bytes or fewer: empty
        {"{}", json::object()},
        {"not json at all", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeDoc("Plain.data", c.text);
        auto loaded = utils::loadData("Plain.data", false);
        EXPECT_EQ(loaded.record, c.expected);
        EXPECT_FALSE(loaded.modified.has_value());
    }
    auto missing = utils::loadData("Missing.data", false);
    EXPECT_EQ(missing.record, json::object());
}

TEST_F(Utils, SavesAreWrittenInOrderEachCompleteBeforeTheNext) {
    std::vector<std::string> seen;
    utils::saveData(json{{"v", 1}}, "Order.data", false,
                    [&](bool) { seen.push_back(readDoc("Order.data")); });
    utils::saveData(json{{"v", 2}}, "Order.data", false,
                    [&](bool) { seen.push_back(readDoc("Order.data")); });
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"v":1})", R"({"v":2})"}));
    EXPECT_TRUE(utils::saveQueue().idle());
}

TEST_F(Utils, AFailedSaveKeepsThePreviousFileAndSaysSo) {
    utils::saveData(json{{"v", "old"}}, "Keep.data", true);
    const std::string before = readDoc("Keep.data");

    for (auto step : {engine::Files::WriteStep::Create, engine::Files::WriteStep::Write,
                      engine::Files::WriteStep::Rename}) {
        engine::Files::setWriteFaultHook([step](engine::Files::WriteStep s) { return s == step; });
        std::optional<bool> saved;
        utils::saveData(json{{"v", "new"}}, "Keep.data", true, [&](bool ok) { saved = ok; });
        EXPECT_EQ(saved, false);
        EXPECT_EQ(readDoc("Keep.data"), before);
    }
    engine::Files::setWriteFaultHook(nullptr);
    EXPECT_EQ(utils::loadData("Keep.data", true).record, (json{{"v", "old"}}));

    // The queue goes on after a failure.
    std::optional<bool> saved;
    utils::saveData(json{{"v", "new"}}, "Keep.data", true, [&](bool ok) { saved = ok; });
    EXPECT_EQ(saved, true);
}

TEST_F(Utils, FileNamesThatLeaveTheDocumentsFolderAreRefused) {
    for (const char* name : {"../escape.data", "/tmp/abs.data", "a/../../b", ""}) {
        SCOPED_TRACE(name);
        std::optional<bool> saved;
        utils::saveData(json{{"v", 1}}, name, false, [&](bool ok) { saved = ok; });
        EXPECT_EQ(saved, false);
        EXPECT_FALSE(utils::writeContent("x", name));
        EXPECT_FALSE(utils::fileExists(name).has_value());
    }
    EXPECT_FALSE(std::filesystem::exists(docs.path().parent_path() / "escape.data"));
}

TEST_F(Utils, UrlCoding) {
    EXPECT_EQ(utils::url_encode(std::string("a b&c")), "a%20b%26c");
    EXPECT_EQ(utils::url_encode(std::string("x\ny")), "x%0D%0Ay");
    EXPECT_EQ(utils::url_encode(std::string("Zz9-_.~")), "Zz9%2D%5F%2E%7E");
    EXPECT_EQ(utils::url_encode(std::string("\xc3\xa9")), "%C3%A9");
    EXPECT_FALSE(utils::url_encode(std::nullopt).has_value());

    struct Case {
        const char* in;
        const char* out;
    };
    for (auto c : std::vector<Case>{{"%2541", "A"},  // decoded until it stays
                                    {"a+b", "a b"},
                                    {"%41%62", "Ab"},
                                    {"line%0D%0Aend", "line\nend"},
                                    {"50%", "50%"},
                                    {"%zz", "%zz"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(utils::url_decode(std::string(c.in)), c.out);
    }
    EXPECT_EQ(utils::url_decode(*utils::url_encode(std::string("a b&c\nd"))), "a b&c\nd");

    EXPECT_FALSE(utils::url_decode(std::nullopt).has_value());
    EXPECT_TRUE(logged("String decode error"));
}

TEST_F(Utils, TableDump) {
    struct Case {
        json value;
        int maxLevel;
        const char* text;
    };
    const std::vector<Case> cases = {
        {json{{"n", 5}}, 10, "{\n\tn = 5\n}\n"},
        {json{{"a", 1.5}, {"b", "x"}, {"c", true}}, 10,
         "{\n\ta = 1.5,\n\tb = \"x\",\n\tc = true\n}\n"},
        {json::array({1, 2}), 10, "{\n\t1,\n\t2\n}\n"},
        {json{{"a", {{"b", "x"}}}}, 10, "{\n\ta =  {\n\t\tb = \"x\"\n\t}\n\n}\n"},
        {json{{"a", {{"b", "x"}}}, {"c", 2}}, 10,
         "{\n\ta =  {\n\t\tb = \"x\"\n\t},\n\n\tc = 2\n}\n"},
        {json{{"a", {{"b", "x"}}}}, 1, "{\n\ta =  {\nnil\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(utils::tableToString(c.value, 1, c.maxLevel), c.text);
    }
    EXPECT_FALSE(utils::tableToString(json(5)).has_value());

    zirvo::printTable(json("text"));
    zirvo::printTable(json{{"n", 5}});
    EXPECT_TRUE(logged("nil"));
    EXPECT_TRUE(logged("{\n\tn = 5\n}\n"));
}

TEST_F(Utils, KindsOfValues) {
    EXPECT_STREQ(zirvo::typeof(json()), "nil");
    EXPECT_STREQ(zirvo::typeof(json(true)), "boolean");
    EXPECT_STREQ(zirvo::typeof(json(3)), "number");
    EXPECT_STREQ(zirvo::typeof(json(2.5)), "number");
    EXPECT_STREQ(zirvo::typeof(json("s")), "string");
    EXPECT_STREQ(zirvo::typeof(json::array()), "table");
    EXPECT_STREQ(zirvo::typeof(json::object()), "table");
}

TEST_F(Utils, TextHelpers) {
    using V = std::vector<std::string>;
    EXPECT_EQ(utils::split(",a,,b,", ","), (V{"a", "", "b"}));
    EXPECT_EQ(utils::split("a::b", "::"), (V{"a", "b"}));
    EXPECT_EQ(utils::split("", ","), V{});
    EXPECT_EQ(utils::split("abc", ""), V{"abc"});

    EXPECT_EQ(utils::decode_name("Ann%7CBob%7CCy"), "Bob");
    EXPECT_EQ(utils::decode_name("Ann|rest"), "rest");
    EXPECT_EQ(utils::decode_name("abcdefgh", 3), "abc");
    EXPECT_EQ(utils::decode_name("h\xc3\xa9llo", 2), "h\xc3\xa9");
    EXPECT_EQ(utils::decode_name("\xf0\x9f\x98\x80x", 1), "\xf0\x9f\x98\x80")
        << "a four-byte character is never cut";
    EXPECT_EQ(utils::decode_name("short"), "short");

    for (auto [in, out] :
         std::vector<std::pair<const char*, const char*>>{{"", ""},
                                                          {"123", "123"},
                                                          {"1234", "1.234"},
                                                          {"123456", "123.456"},
                                                          {"1234567", "1.234.567"}}) {
        EXPECT_EQ(utils::decode_number(in), out);
    }

    EXPECT_EQ(utils::getHash("abc"), "900150983cd24fb0d6963f7d28e17f72");

    EXPECT_EQ(utils::idFileName("avatars/", "g_123-A", "_avatar.jpg"),
              "avatars/g_123-A_avatar.jpg");
    for (const char* bad : {"", "../x", "a/b", "a.b", "a b", "x\n"})
        EXPECT_FALSE(utils::idFileName("songs/", bad).has_value()) << bad;
}

TEST_F(Utils, FileHelpers) {
    std::filesystem::create_directories(docs / "gui" / "sub");
    writeDoc("gui/a_hd.gui", "{}");
    writeDoc("gui/b.txt", "x");
    EXPECT_EQ(utils::getListFile("gui", engine::BaseDir::Documents, ".gui"),
              std::vector<std::string>{"a_hd.gui"});
    EXPECT_EQ(utils::getListFile("gui", engine::BaseDir::Documents),
              (std::vector<std::string>{"a_hd.gui", "b.txt"}));
    EXPECT_EQ(utils::getListFile((docs / "gui").string(), engine::BaseDir::Resource, "", true),
              (std::vector<std::string>{"a_hd.gui", "b.txt"}));
    EXPECT_TRUE(utils::getListFile("nowhere", engine::BaseDir::Documents).empty());
    EXPECT_TRUE(logged("mode=directory"));
    EXPECT_TRUE(logged("mode=nil"));

    EXPECT_EQ(utils::fileExists("gui/b.txt"), (docs / "gui/b.txt").string());
    EXPECT_FALSE(utils::fileExists("gui/c.txt").has_value());

    EXPECT_TRUE(utils::writeContent("raw text", "note.txt"));
    EXPECT_EQ(readDoc("note.txt"), "raw text");
    EXPECT_TRUE(utils::removeData("note.txt").ok());
    EXPECT_FALSE(utils::fileExists("note.txt").has_value());
}

TEST_F(Utils, ReleaseSilenceStopsTheGamesLog) {
    zirvo::print("one");
    zirvo::setPrintEnabled(false);
    zirvo::print("two");
    zirvo::printTable(json{{"n", 1}});
    EXPECT_EQ(logs, std::vector<std::string>{"one"});
}
