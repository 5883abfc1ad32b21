/*
 * Checks the reminder that asks the player to rate the game: what each button does, what is kept
 * in the file and which store link is used. The responder picks a button as soon as the alert
 * shows, but the choice takes effect only when engine::runPosted() runs. showReminder() returns no
 * value when it shows the alert, and true when the reminder is already switched off. The game's
 * own reminder writes to the same file, so its fields are checked too.
 */
#include <string>

#include <nlohmann/json.hpp>

#include "AuxFixture.h"
#include "auxiliary/ZirvoUtils/RateReminder.h"

using nlohmann::json;
using zirvo::RateReminder;

namespace {

class RateReminderTest : public AuxTest {
  protected:
    const zirvo::RateLinkSettings links{"com.example.keylark",
                                        "https://www.amazon.com/gp/mas/dl/android",
                                        "https://play.google.com/store/apps/details"};
    json saved() {
        auto loaded = zirvo::utils::loadData(RateReminder::file, true);
        // An absent modified flag passes too; a missing record comes back as JSON null.
        EXPECT_FALSE(loaded.modified.value_or(false));
        return loaded.record.value_or(json());
    }
    void writeRecord(const json& record) {
        zirvo::utils::saveData(record, RateReminder::file, true);
    }
    // Shows the reminder, answers with the button (from 0; -1 closes it).
    std::optional<bool> showAndAnswer(RateReminder& r, int button) {
        // Set before the alert shows, because the responder reads it at that moment.
        alertAnswer = button;
        auto shown = r.showReminder();
        engine::runPosted();
        return shown;
    }
};

}  // namespace

TEST_F(RateReminderTest, EachAnswerLeadsWhereItSays) {
    struct Case {
        int button;
        bool opens, switchesOff;
    };
    const Case cases[] = {{0, true, true}, {1, false, false}, {2, false, true}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Without this the switch-off saved by the first row would silence the rows after it.
        engine::Files::remove(docs / RateReminder::file);
        engine::NativeServices::reset();
        engine::NativeServices::get().setAlertResponder([this](const engine::Alert& a) {
            alerts.push_back(a);
            return alertAnswer;
        });
        alerts.clear();
        RateReminder reminder(links);
        // An optional tests as false when it is empty, so this asserts that no value came back,
        // not that the value is false.
        EXPECT_FALSE(showAndAnswer(reminder, c.button));  // a missing file: the alert shows
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Rate me");
        EXPECT_EQ(alerts[0].message,
                  "If you enjoy playing our game, would you mind taking a moment to rate it? It "
                  "won't take more than a minute. Thanks for your support!");
        EXPECT_EQ(alerts[0].buttons,
                  (std::vector<std::string>{"Rate", "Remind me later", "No, thanks"}));
        EXPECT_EQ(
            engine::NativeServices::get().lastOpenedURL(),
            c.opens ? "https://play.google.com/store/apps/details?id=com.example.keylark" : "");
        EXPECT_EQ(saved().value("disabled", false), c.switchesOff);

        // The next call, and the next run.
        EXPECT_EQ(reminder.showReminder(), c.switchesOff ? std::optional(true) : std::nullopt);
        RateReminder nextRun(links);
        EXPECT_EQ(nextRun.showReminder(), c.switchesOff ? std::optional(true) : std::nullopt);
        // Unless switched off, the two calls above each show one more alert: 1 + 2 = 3.
        EXPECT_EQ(alerts.size(), c.switchesOff ? 1u : 3u);
    }
}

TEST_F(RateReminderTest, TheGameReminderFieldsSurvive) {
    writeRecord({{"playCount", 7}, {"show", 1}});
    RateReminder reminder(links);
    alertAnswer = 2;
    EXPECT_FALSE(reminder.showReminder());
    // The game's reminder counts a play before the answer arrives.
    writeRecord({{"playCount", 8}, {"show", 1}});
    // Had the answer saved the record as showReminder() found it, playCount would fall back from 8
    // to 7.
    engine::runPosted();
    EXPECT_EQ(saved(), json({{"playCount", 8}, {"show", 1}, {"disabled", true}}));

    // Switched off by the game's reminder, this one stays silent.
    writeRecord({{"playCount", 0}, {"show", 2}, {"disabled", true}, {"newDisabled", true}});
    alerts.clear();
    RateReminder silent(links);
    EXPECT_EQ(silent.showReminder(), true);
    EXPECT_TRUE(alerts.empty());
}

// A store other than amazon gets the Google link here, and the parameter differs: p for the one,
// id for the other.
TEST_F(RateReminderTest, TheLinkFollowsTheTargetStore) {
    struct Case {
        const char* store;
        const char* link;
    };
    const Case cases[] = {
        {"amazon", "https://www.amazon.com/gp/mas/dl/android?p=com.example.keylark"},
        {"google", "https://play.google.com/store/apps/details?id=com.example.keylark"},
        {"none", "https://play.google.com/store/apps/details?id=com.example.keylark"},
    };
    for (const Case& c : cases) {
        engine::SystemInfo info = engine::System::get().info();
        info.targetStore = c.store;
        engine::System::get().setInfo(info);
        EXPECT_EQ(RateReminder(links).rateUrl(), c.link) << c.store;
    }
}
