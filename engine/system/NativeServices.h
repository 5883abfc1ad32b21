#pragma once
// The desktop's own services: message boxes, opening a link or a mail, and
// asking the app to quit. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

class NativeServices {
  public:
    // The process-wide instance; reset() makes it as new (references stay good).
    static NativeServices& get();
    static void reset();

    // Shows a message box and calls back on the main loop with the index of
    // the chosen button (from 0), or -1 when it was closed without one. No
    // buttons means one "OK". Where there is no display (or a responder is
    // set) the responder answers; with neither, the first button is taken.
    void showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                   std::function<void(int)> onChoice);
    // The test harness's answer to every alert.
    void setAlertResponder(std::function<int(const Alert&)> responder);

    // Only http, https and mailto links; false when refused or not opened.
    // Without a display the link is only recorded.
    bool openURL(const std::string& url);
    // Opens a mailto: link with every part percent-encoded.
    bool composeMail(const std::string& to, const std::string& subject, const std::string& body);
    static std::string mailtoURL(const std::string& to, const std::string& subject,
                                 const std::string& body);

    // The loop reads exitRequested(); with SDL video up a quit event is sent too.
    void requestExit();
    bool exitRequested() const { return exitRequested_; }

    // Nothing to do on a desktop.
    void setStatusBar(bool /*hidden*/) {}
    void setImmersive(bool /*on*/) {}

    // What was asked, for tests.
    const std::optional<Alert>& lastAlert() const { return lastAlert_; }
    const std::string& lastOpenedURL() const { return lastOpenedURL_; }

    // True without a display to show things on (offscreen or dummy video).
    static bool headless();

  private:
    std::function<int(const Alert&)> responder_;
    std::optional<Alert> lastAlert_;
    std::string lastOpenedURL_;
    bool exitRequested_ = false;
};

}  // namespace engine
