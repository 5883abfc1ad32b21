/*
 * Tests text lookup by key and language, the choice of the current language, the language list
 * with its fonts, and the two translation tools. Most tests point the engine's resource folder at
 * a temporary one and write small JSON language files there, so that the expected texts are known
 * in full. The Localizer keeps the tables it has read and the chosen language between calls, so
 * the fixture resets it on both sides of a test, and a test has to place its files before the
 * first lookup.
 */
#include <filesystem>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZirvoUtils/device.h"
#include "frame/GameFixture.h"
#include "frame/Languages.h"
#include "frame/Localizer.h"

using nlohmann::json;

namespace {

class LocalizerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // A language is read once, so a table left by an earlier test would otherwise answer here
        // in place of this test's files.
        Localizer::reset();
    }
    void TearDown() override {
        Localizer::reset();
        GameTest::TearDown();
    }
    // Call this before the first lookup: a language that was already read keeps its texts,
    // whatever folder is set afterwards.
    void useFixture() { engine::Directories::setResource(res.path()); }
    void writeLang(const std::string& code, const json& table) const {
        writeText(code, table.dump());
    }
    // Takes raw text so that a test can also write a file that is not JSON. The ASSERT leaves only
    // this helper, so after a failed write the calling test is marked as failed but runs on.
    void writeText(const std::string& code, const std::string& text) const {
        std::filesystem::create_directories(res / "lang");
        ASSERT_TRUE(engine::Files::write(res / ("lang/" + code + ".json"), text).ok());
    }
    TempFolder res;
};

// Turns an absent text into a visible marker, so that a table of cases can expect absence as a
// plain string and tell it from a text that is present but empty.
std::string text(std::string_view key) {
    return Localizer::getString(key).value_or("<nothing>");
}

}  // namespace

TEST_F(LocalizerTest, TheCurrentLanguageFallsBackToEnglish) {
    useFixture();
    writeLang("en", {{"TITLE_ERROR", "Error"}, {"OPTION_YES", "Yes"}, {"OPTION_NO", "No"}});
    writeLang("fr", {{"OPTION_YES", "oui"}, {"OPTION_NO", "Non"}, {"TITLE_SORRY", "Désolé"}});
    writeText("de", "{not json");
    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"en", Localizer::OPTION_YES, "Yes"},
        {"fr", Localizer::OPTION_YES, "Oui"},     // French, first letter raised
        {"fr", Localizer::TITLE_ERROR, "Error"},  // not in French: English
        {"fr", Localizer::TITLE_SORRY, "Désolé"},
        {"fr", Localizer::OPTION_OK, "<nothing>"},  // in neither
        {"ca", Localizer::OPTION_YES, "Yes"},       // no file for the language
        {"de", Localizer::OPTION_NO, "No"},         // a file that cannot be read
        {"ja", Localizer::OPTION_NO, "No"},         // a file code without a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        Localizer::setLanguage(c.language);
        EXPECT_EQ(text(c.key), c.expected);
        // The fallback supplies only the text: ca, de and ja stay the current language although
        // their texts came from English.
        EXPECT_EQ(Localizer::getLanguage(), c.language);
    }
    EXPECT_TRUE(logged("Localizer.getLanguage=ca"));

    // A language is read once: its texts stay after its file is gone.
    Localizer::setLanguage("fr");
    std::filesystem::remove(res / "lang/fr.json");
    EXPECT_EQ(text(Localizer::OPTION_YES), "Oui");
}

TEST_F(LocalizerTest, OnlyALeadingAsciiLowerCaseLetterIsRaised) {
    useFixture();
    const std::pair<const char*, const char*> cases[] = {
        {"ok", "Ok"},         {"Yes", "Yes"},   {"3 stars", "3 stars"},
        {" later", " later"}, {"élan", "élan"}, {"", ""},
        {"z", "Z"},
    };
    // Case i is stored under the i-th constant, because a key outside the constants makes the
    // lookup throw. There must be at least as many constants as cases, seven here.
    json table;
    const auto& keys = Localizer::keyConstants();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        table[std::string(keys[i])] = cases[i].first;
    writeLang("en", table);
    // The empty text has to come back as an empty string; an absent one would show as the marker
    // and fail.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(text(keys[i]), cases[i].second) << cases[i].first;
}

TEST_F(LocalizerTest, KeysAreCheckedAgainstTheConstants) {
    useFixture();
    writeLang("en", {{"TITLE_ERROR", "Error"}, {"TITLE_SPARKLE", "Sparkle"}});
    try {
        // The key asked for is valid and has a text. The throw comes from TITLE_SPARKLE, another
        // key in the file, so one unknown key spoils lookups of good ones too.
        Localizer::getString(Localizer::TITLE_ERROR);
        FAIL() << "no error";
    } catch (const LocalizerError& e) {
        EXPECT_STREQ(e.what(), "MISSING KEY: TITLE_SPARKLE");
    }
    try {
        Localizer::getString("");
        FAIL() << "no error";
    } catch (const LocalizerError& e) {
        EXPECT_STREQ(e.what(), "String key missing");
    }
    EXPECT_STREQ(Localizer::LOAD_SOUNDFONT_ERROR, "LOAD_SOUNDFONT_ERROR");

    // Without an English file every text is absent, and the game goes on.
    Localizer::reset();
    std::filesystem::remove(res / "lang/en.json");
    EXPECT_EQ(Localizer::getString(Localizer::TITLE_ERROR), std::nullopt);
}

TEST_F(LocalizerTest, TheGameEnglishFileHasATextForEveryConstant) {
    Localizer::load();  // checks every English key against the constants
    // The opposite direction to load: this finds constants that the file lacks or leaves empty.
    for (std::string_view key : Localizer::keyConstants()) {
        auto t = Localizer::getString(key);
        ASSERT_TRUE(t) << key;
        EXPECT_FALSE(t->empty()) << key;
    }
}

TEST_F(LocalizerTest, LanguageFromTheSettingsOrTheDevice) {
    useFixture();
    writeLang("en", {{"OPTION_YES", "Yes"}});
    struct Case {
        const char* environment;
        const char* locale;
        const char* language;
        const char* expected;
    };
    // For pt_BR the language part of the locale is enough. With ca neither the locale nor the
    // interface language leads to a file, so English is taken, and a simulator gives English even
    // for fr_FR.
    const Case cases[] = {
        {"device", "fr_FR", "fr", "fr"}, {"device", "pt_BR", "pt", "pt"},
        {"device", "xx_YY", "de", "de"},  // the interface language when the locale has no file
        {"device", "ca_ES", "ca", "en"}, {"simulator", "fr_FR", "fr", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        engine::SystemInfo info;
        info.locale = c.locale;
        info.language = c.language;
        engine::System::get().setInfo(info);
        zirvo::deviceForUpdate().environment = c.environment;
        EXPECT_EQ(Localizer::getSystemLanguage(), c.expected);

        // loadSetting writes the language it found back into the settings, so without this reset
        // the next case would get that saved choice and not ask the device.
        Application::get().settings.language.reset();
        Localizer::loadSetting();
        EXPECT_EQ(Application::get().settings.language, c.expected);
        EXPECT_EQ(Localizer::getLanguage(), c.expected);
    }
    // A saved choice wins over the device, which at this point is still the simulator that gives
    // en.
    Application::get().settings.language = "it";
    Localizer::loadSetting();
    EXPECT_EQ(Localizer::getLanguage(), "it");
    EXPECT_TRUE(logged("Localizer load setting, language = it"));

    // A saved choice goes to the settings file.
    Localizer::setLanguage("es", true);
    // With the copy in memory cleared, es can only come from the file that setLanguage wrote
    // because its second argument was true.
    Application::get().settings.language.reset();
    Application::get().loadSettings();
    EXPECT_EQ(Application::get().settings.language, "es");
}

TEST_F(LocalizerTest, LanguagesAndTheirFonts) {
    EXPECT_EQ(Languages::getAllLanguages().size(), 42u);
    EXPECT_EQ(Languages::getLanguageInfo("xx"), nullptr);
    const Language* bs = Languages::getLanguageInfo("bs");
    ASSERT_NE(bs, nullptr);
    // A flag's file name cannot be built from the id: bs and de follow different patterns.
    EXPECT_EQ(bs->flag, "flag_of_bs.png");
    EXPECT_EQ(Languages::getLanguageInfo("de")->flag, "de.png");
    EXPECT_EQ(Languages::getLanguageInfo("km")->name, "Cambodia");
    auto offered = Languages::getSupportedLanguages();
    ASSERT_EQ(offered.size(), 11u);
    EXPECT_EQ(offered.front()->id, "en");
    EXPECT_EQ(offered.back()->id, "vi");
    EXPECT_EQ(offered.front(), Languages::getLanguageInfo("en"));  // shared rows

    const auto& app = Application::get();
    Localizer::setLanguage("fr");
    EXPECT_EQ(Localizer::getFontConfig().regular, app.appFont.regular);
    Localizer::setLanguage("ja");
    EXPECT_EQ(Localizer::getFontConfig().regular, app.universalFont.regular);
    EXPECT_EQ(Localizer::getFontConfig().bold, app.universalFont.bold);
}

TEST_F(LocalizerTest, TranslationToolsWalkEveryLanguage) {
    useFixture();
    writeLang("en", {{"OPTION_YES", "Yes"}, {"OPTION_NO", "No"}});
    writeLang("fr", {{"OPTION_YES", "Oui"}, {"OPTION_NO", "No"}});
    writeLang("vi", {{"OPTION_YES", "Có"}});

    // French repeats the English "No", which counts as not translated, and Vietnamese has no
    // OPTION_NO, which counts as missing. Arabic is walked although it has no file here.
    Localizer::verifyLocalizedStrings();
    EXPECT_TRUE(logged("----------------checking language:ar"));
    EXPECT_TRUE(logged("\t\t\t\t\tnot translated:OPTION_NO=No"));
    EXPECT_TRUE(logged("\t\t\t\t\tmissing:\tOPTION_NO"));

    // One record at a time: the next goes only when the previous is answered.
    std::vector<Localizer::TranslationRecord> sent;
    std::function<void(const Localizer::TranslationReply&)> pending;
    Localizer::importLocalizedData(
        [&](const Localizer::TranslationRecord& r, auto reply) {
            EXPECT_FALSE(pending) << "sent before the previous reply";
            sent.push_back(r);
            pending = std::move(reply);
        },
        "help@example.org");
    while (pending) {
        // Take the reply out and clear pending before calling it: the call may send the next
        // record at once, which sets pending again. Clearing afterwards would lose that record's
        // reply and end the loop early.
        auto reply = std::move(pending);
        pending = nullptr;
        // "Yes" against "Oui" differs and is answered as translated; "No" against "No" is answered
        // as not translated, which leads to the import message checked below.
        reply({.valueTranslated = sent.back().stringValue != sent.back().valueText});
        reply({});  // a second reply to the same record changes nothing
    }
    ASSERT_EQ(sent.size(), 5u);  // en: 2, fr: 2, vi: 1
    // Records 0 and 1 are English, so 2 is the first French one. It is OPTION_NO although
    // OPTION_YES was written first, because nlohmann::json keeps object keys sorted.
    EXPECT_EQ(sent[2].userLang, "fr");
    EXPECT_EQ(sent[2].keyName, "OPTION_NO");
    EXPECT_EQ(sent[2].valueText, "No");
    EXPECT_EQ(sent[2].email, "help@example.org");
    EXPECT_TRUE(logged("String Yes has been already translated to Oui"));
    EXPECT_TRUE(logged("String No has been imported to database"));
    EXPECT_TRUE(logged("-------------import for fr is completed"));
    EXPECT_TRUE(logged("IMPORT COMPLETED"));
}
