#pragma once
// The library's older rate reminder: it asks with the platform's alert box,
// keeps one flag, `disabled`, in the protected "user.rem" that the game's
// rate reminder also keeps, and leads to the store page of an app. Nothing
// in the game loads it.
//
// The rating link is fixed when the reminder is made, from the build's
// target store: with "amazon" the Amazon app store's link (query key `p`),
// otherwise the Android store's details page (query key `id`), each followed
// by the store id.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zirvo {

// The store settings of the rating link (the store id and each store's
// address up to its query).
struct RateLinkSettings {
    std::string storeId;
    std::string amazonLinkBase;
    std::string androidLinkBase;
};

class RateReminder {
  public:
    static constexpr const char* file = "user.rem";
    static constexpr const char* title = "Rate me";
    static constexpr const char* message =
        "If you enjoy playing our game, would you mind taking a moment to rate it?"
        " It won't take more than a minute. Thanks for your support!";
    static constexpr std::array<const char*, 3> buttons{"Rate", "Remind me later", "No, thanks"};

    explicit RateReminder(const RateLinkSettings& settings);
    ~RateReminder() { *alive_ = false; }
    RateReminder(const RateReminder&) = delete;
    RateReminder& operator=(const RateReminder&) = delete;

    // True, showing nothing, once switched off; otherwise shows the alert
    // and gives nothing. "Rate" opens the link and switches off, "No, thanks"
    // switches off, "Remind me later" and a closed alert change nothing.
    std::optional<bool> showReminder();

    const std::string& rateUrl() const { return rateUrl_; }
    // The record as held for the run (read on the first showReminder).
    std::optional<nlohmann::json> reminderData;

  private:
    void answer(int button);
    // Sets `disabled` in "user.rem" as it is now, keeping every other field.
    void switchOff();

    std::string rateUrl_;
    // An answer that comes after the reminder is gone is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zirvo
