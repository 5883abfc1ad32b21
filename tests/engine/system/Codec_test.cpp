/*
 * Checks the text codecs with fixed vectors and round trips: MD5 digests, Base64 in both
 * directions, and JSON parsing, encoding and file reading. Refused input must come back as a
 * value, an empty optional from Base64 or an error result from Json, and not as an exception. The
 * JSON tests compare parsed values rather than text where layout doesn't matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "engine/system/Base64.h"
#include "engine/system/Files.h"
#include "engine/system/Json.h"
#include "engine/system/Md5.h"

using engine::Json;
using nlohmann::json;

TEST(Md5, KnownVectors) {
    // The last row needs its explicit length: std::string("\0", 1) holds one zero byte, while the
    // bare literal would end at once and repeat the empty row.
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("\0", 1), "93b885adfe0da089cdf634904fd59f71"},
    };
    for (const auto& [in, hex] : cases)
        EXPECT_EQ(engine::md5Hex(in), hex) << in;
}

TEST(Base64, KnownVectorsBothWays) {
    // Lengths 0 to 6 cover each padding form: one leftover byte gives "==", two give "=", none
    // gives no padding. The bytes fb ff split into the six-bit values 62, 63 and 60, which reach
    // '+' and '/' at the end of the alphabet.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(engine::base64Encode(plain), encoded);
        EXPECT_EQ(engine::base64Decode(encoded), plain) << encoded;
    }
    std::string every;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int i = 0; i < 256; ++i)
        every += static_cast<char>(i);
    EXPECT_EQ(engine::base64Decode(engine::base64Encode(every)), every);
}

TEST(Base64, DecodeRefusesBadInput) {
    // In "Zh==" the 'h' is 33, binary 100001, but one byte uses only its top two bits, so the low
    // 0001 must be refused; "Zg==" is the valid spelling. The last row is eight bytes long, so the
    // length check alone can't reject it.
    const char* bad[] = {
        "Zg=",       // length
        "Zg",        // no padding
        "Z===",      // too much padding
        "====",      //
        "Zg==Zg==",  // padding inside
        "Zm=v",      //
        "Zm9v\n",    // whitespace
        "Zm 9",      //
        "Zm-_",      // URL alphabet
        "Zh==",      // stray bits after the last byte
        "Zm9=",      //
        "Zm9v\xc3\xa9==",
    };
    for (const char* text : bad)
        EXPECT_EQ(engine::base64Decode(text), std::nullopt) << text;
}

TEST(Json, ParsesAndRoundTrips) {
    auto v = Json::parse(R"({"id":"s1","notes":[[60,1.5],[62,0.25]],"meta":{"ok":true,"x":null}})");
    ASSERT_TRUE(v.ok()) << v.error();
    EXPECT_EQ((*v)["notes"][1][0], 62);
    // A failed parse becomes JSON null here, which can't equal the object in v, so failure shows
    // up as a plain mismatch.
    EXPECT_EQ(Json::parse(Json::encode(*v)).valueOr(nullptr), *v);
    EXPECT_EQ(Json::parse(Json::pretty(*v)).valueOr(nullptr), *v);
    EXPECT_NE(Json::pretty(*v).find('\n'), std::string::npos);
    EXPECT_EQ(Json::encode(json{{"a", "é\n"}}), "{\"a\":\"é\\n\"}");
}

TEST(Json, BadTextGivesErrorNotException) {
    const char* bad[] = {"",          "   ", "{",     "[1,]",        "nul",
                         "{\"a\" 1}", "1 2", "1e400", "\"\\ud800\"", "\"unterminated"};
    for (const char* text : bad) {
        auto v = Json::parse(text);
        EXPECT_FALSE(v.ok()) << text;
        EXPECT_FALSE(v.error().empty());
        EXPECT_EQ(v.error().find("[json.exception"), std::string::npos) << v.error();
    }
    // The stray ']' is the fourth character, so columns are counted from one.
    EXPECT_NE(Json::parse("[1,]").error().find("column 4"), std::string::npos);
}

TEST(Json, NestingDepthIsLimited) {
    // nested(2) gives "[[]]". The limit itself must pass and one more must fail; a million levels
    // must also return an error rather than exhaust the stack.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(Json::parse(nested(Json::kMaxDepth)).ok());
    EXPECT_FALSE(Json::parse(nested(Json::kMaxDepth + 1)).ok());
    EXPECT_FALSE(Json::parse(nested(1000000)).ok());
    // Brackets inside strings are text, also after an escaped quote.
    std::string inString = "[\"\\\"" + std::string(2000, '[') + "\"]";
    EXPECT_TRUE(Json::parse(inString).ok());
}

TEST(Json, EncodeReplacesInvalidUtf8) {
    // The literal is split because a hex escape takes every hex digit that follows, so "\xffb"
    // would swallow the 'b'. The expected bytes ef bf bd are U+FFFD in UTF-8.
    std::string text =
        Json::encode(json("a\xff"
                          "b"));
    EXPECT_EQ(text,
              "\"a\xef\xbf\xbd"
              "b\"");
}

TEST(Json, ReadFileNamesThePath) {
    TempDir dir;
    ASSERT_TRUE(engine::Files::write(dir / "ok.json", "{\"a\":[1,2]}").ok());
    ASSERT_TRUE(engine::Files::write(dir / "bad.json", "{\"a\":").ok());
    ASSERT_TRUE(engine::Files::write(dir / "empty.json", "").ok());
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(Json::readFile(dir / "ok.json").valueOr(nullptr), (json{{"a", {1, 2}}}));
    for (const char* name : {"bad.json", "empty.json", "missing.json"}) {
        auto v = Json::readFile(dir / name);
        EXPECT_FALSE(v.ok());
        EXPECT_NE(v.error().find(name), std::string::npos) << v.error();
    }
}
