/*
 * Routes alerts, links and quit requests to SDL, or answers them without showing anything when
 * there is no display. An alert is answered by the responder if one is set, else by the first
 * button when headless, else by a real message box, and the choice is then posted to the main
 * loop. Links pass a scheme and character check before they are recorded and opened, and mail goes
 * the same way as a mailto link. One shared instance keeps the responder and what was last asked.
 */
#include "engine/system/NativeServices.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"

namespace engine {

namespace {

NativeServices& instance() {
    static NativeServices s;
    return s;
}

bool isHeadlessDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Everything but RFC 3986's unreserved characters (and the extra ones kept)
// becomes %XX.
std::string percentEncode(const std::string& text, std::string_view keep = "") {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could give negative
        // indexes into hex below. A space, 0x20, becomes "%20".
        auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || keep.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

// Returns the index of the chosen button, or -1 when the box was closed or could not be shown. The
// SDL structures borrow the alert's strings, so the alert must outlive the call.
int runMessageBox(const Alert& alert) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        // The id is the button's index, so SDL's answer needs no translation. The first button
        // also answers the Return key.
        b.buttonid = static_cast<int>(i);
        b.text = alert.buttons[i].c_str();
        if (i == 0) b.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.push_back(b);
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GetKeyboardFocus();
    data.title = alert.title.c_str();
    data.message = alert.message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        logWarning(std::string("cannot show a message box: ") + SDL_GetError());
        return -1;
    }
    return chosen;
}

}  // namespace

NativeServices& NativeServices::get() {
    return instance();
}

// In place, so references taken before stay good.
void NativeServices::reset() {
    // Assigning a fresh object also drops the responder, the recorded alert and link, and the exit
    // request.
    instance() = NativeServices();
}

bool NativeServices::headless() {
    // Once video is running, the driver actually in use decides. Before that the environment is
    // consulted: a headless SDL_VIDEODRIVER, or neither DISPLAY nor WAYLAND_DISPLAY set to
    // something, counts as headless.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return !driver || isHeadlessDriver(driver);
    }
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (wanted && isHeadlessDriver(wanted)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

void NativeServices::showAlert(std::string title, std::string message,
                               std::vector<std::string> buttons,
                               std::function<void(int)> onChoice) {
    if (buttons.empty()) buttons.push_back("OK");
    Alert alert{std::move(title), std::move(message), std::move(buttons)};
    // Recorded before anyone answers, so a responder can already see it through lastAlert(). The
    // button list is non-empty by now, which the headless branch relies on for buttons[0].
    lastAlert_ = alert;

    int chosen = 0;
    if (responder_) {
        chosen = responder_(alert);
    } else if (headless()) {
        logInfo("alert \"" + alert.title + "\": " + alert.message + " -> \"" + alert.buttons[0] +
                "\"");
    } else {
        chosen = runMessageBox(alert);
    }
    // With two buttons, the valid answers are -1, 0 and 1; a responder's 2 or -2 is logged and
    // becomes -1.
    if (chosen < -1 || chosen >= static_cast<int>(alert.buttons.size())) {
        logWarning("alert answered with button " + std::to_string(chosen) + " of " +
                   std::to_string(alert.buttons.size()) + "; taken as closed");
        chosen = -1;
    }
    // All three ways of answering meet here, so the callback takes the same route whether or not a
    // box was shown.
    if (onChoice) postToMainLoop([onChoice = std::move(onChoice), chosen] { onChoice(chosen); });
}

void NativeServices::setAlertResponder(std::function<int(const Alert&)> responder) {
    responder_ = std::move(responder);
}

bool NativeServices::openURL(const std::string& url) {
    // Without a colon, find() gives npos and the whole text lands in scheme, so a bare "http"
    // would match; the next test therefore asks for the colon separately. "HTTPS:" is accepted
    // through the lowercasing.
    std::string scheme = lower(url.substr(0, url.find(':')));
    bool known = url.find(':') != std::string::npos &&
                 (scheme == "http" || scheme == "https" || scheme == "mailto");
    bool clean = true;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        // Refuses spaces, line breaks and other ASCII control characters; bytes from 0x80 up pass.
        if (c <= 0x20 || c == 0x7f) clean = false;
    }
    if (!known || !clean) {
        logWarning("refused to open a link of scheme \"" + scheme.substr(0, 16) +
                   "\": only http, https and mailto links");
        return false;
    }
    // Set before the attempt, so it holds the link even if SDL then fails. A refused link leaves
    // the previous value in place.
    lastOpenedURL_ = url;
    if (headless()) {
        // Without the query, which may carry personal text.
        logInfo("open " + url.substr(0, url.find('?')));
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        logWarning("cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::string NativeServices::mailtoURL(const std::string& to, const std::string& subject,
                                      const std::string& body) {
    // "@" stays readable; "?", "&" and "," in an address cannot add headers
    // or recipients.
    std::string url = "mailto:" + percentEncode(to, "@");
    // Becomes '&' once a subject has been written. Subject "Hi there" with body "x&y" gives
    // "?subject=Hi%20there&body=x%26y"; a body alone starts with '?'.
    char sep = '?';
    if (!subject.empty()) {
        url += sep + std::string("subject=") + percentEncode(subject);
        sep = '&';
    }
    if (!body.empty()) url += sep + std::string("body=") + percentEncode(body);
    return url;
}

bool NativeServices::composeMail(const std::string& to, const std::string& subject,
                                 const std::string& body) {
    return openURL(mailtoURL(to, subject, body));
}

void NativeServices::requestExit() {
    exitRequested_ = true;
    // The event queue exists only with SDL running; otherwise the flag alone carries the request.
    // SDL copies the event, so a local variable will do.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

}  // namespace engine
