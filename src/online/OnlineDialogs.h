#pragma once
// How the online modules show a message, the wait indicator, and localized
// texts. The game plugs its dialog module in here; by default a message goes
// to the desktop's message box (answered by the test harness when headless),
// the indicator only raises and lowers the touch blocker, and texts come from
// the localizer (a key without a text stands for itself).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct OnlineDialogs {
    // Shows title, message and buttons; `choice` gets the chosen button counted
    // from 1, or 0 when the dialog was closed without one.
    using Show = std::function<void(const std::string& title, const std::string& message,
                                    const std::vector<std::string>& buttons,
                                    std::function<void(int choice)> choice)>;
    Show show;
    std::function<void(const std::string& text)> showActivityIndicator;
    std::function<void()> hideActivityIndicator;
    std::function<std::string(std::string_view key)> localize;

    static OnlineDialogs& get();
    // Back to the defaults.
    static void reset();

    // The calls, falling back to the defaults for what is not set.
    static void showDialog(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons,
                           std::function<void(int)> choice = {});
    static void showIndicator(const std::string& text);
    static void hideIndicator();
    static std::string text(std::string_view key);
};
