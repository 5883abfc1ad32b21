#pragma once
// How the online modules show a message, the wait indicator, and localized
// texts. By default messages are the widget kit's dialogs (Dialog, on the
// stage's top layer) and the indicator is the kit's one wait indicator, which
// raises the touch blocker; texts come from the localizer (a key without a
// text stands for itself). Tests put their own functions in.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct BackendUser;

struct OnlineDialogs {
    // Shows title, message and buttons; `choice` gets the chosen button counted
    // from 1, or 0 when the dialog was closed without one.
    using Show = std::function<void(const std::string& title, const std::string& message,
                                    const std::vector<std::string>& buttons,
                                    std::function<void(int choice)> choice)>;
    Show show;
    // The account that owns a profile the player tried to connect, and the
    // question whether to switch to it: `choice` gets 2 for "Yes", 1 for
    // "No", 0 when the back key closed it (numbered as a "NO", "YES" dialog).
    // By default the linked-account popup on the stage.
    using ShowLinkedUser =
        std::function<void(const BackendUser& user, std::function<void(int choice)> choice)>;
    ShowLinkedUser showLinkedUser;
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
    static void showLinkedUserPopup(const BackendUser& user, std::function<void(int)> choice);
    static void showIndicator(const std::string& text);
    static void hideIndicator();
    static std::string text(std::string_view key);
};
