/*
 * Checks alerts, opening of links, mail links and exit requests without showing anything on a
 * screen. A responder stands in for the user's choice, and the alert callback arrives only through
 * runPosted(), so the tests run the queue before they look at the result. Opened links are
 * observed through lastOpenedURL(). The fixture resets the shared service and queue around each
 * test and collects log messages in a vector.
 */
#include "engine/system/NativeServices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"

using engine::Alert;
using engine::NativeServices;

namespace {

class NativeServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Never a real dialog or browser from a test, even where a display exists.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        NativeServices::reset();
        engine::clearPosted();
        previousSink_ = engine::setLogSink(
            [this](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    }
    void TearDown() override {
        // The sink writes into this fixture's vector, so it has to be replaced before the fixture
        // is destroyed.
        engine::setLogSink(previousSink_);
        engine::clearPosted();
        NativeServices::reset();
    }
    NativeServices& native = NativeServices::get();
    std::vector<std::string> logged;

  private:
    engine::LogSink previousSink_;
};

}  // namespace

TEST_F(NativeServicesTest, AlertIsAnsweredByResponderOnTheMainLoop) {
    native.setAlertResponder([](const Alert& a) { return a.buttons[1] == "Leave" ? 1 : 0; });
    // -2 is neither a button index nor the -1 used for a closed alert, so it shows that the
    // callback hasn't run.
    int chosen = -2;
    native.showAlert("Quit?", "Leave the song?", {"Stay", "Leave", "Later"},
                     [&](int i) { chosen = i; });
    EXPECT_EQ(chosen, -2);  // not before the loop runs
    engine::runPosted();
    EXPECT_EQ(chosen, 1);
    ASSERT_TRUE(native.lastAlert());
    EXPECT_EQ(native.lastAlert()->title, "Quit?");
    EXPECT_EQ(native.lastAlert()->buttons, (std::vector<std::string>{"Stay", "Leave", "Later"}));
}

TEST_F(NativeServicesTest, ResponderAnswersOutOfRangeBecomeClosed) {
    struct Case {
        int answer;
        int delivered;
    };
    // With two buttons the valid answers are 0 and 1. Both 2 and -7 lie outside that range and are
    // delivered as -1.
    for (Case c : {Case{-1, -1}, Case{2, -1}, Case{-7, -1}, Case{0, 0}}) {
        native.setAlertResponder([&](const Alert&) { return c.answer; });
        int chosen = -2;
        native.showAlert("t", "m", {"A", "B"}, [&](int i) { chosen = i; });
        engine::runPosted();
        EXPECT_EQ(chosen, c.delivered) << c.answer;
    }
}

TEST_F(NativeServicesTest, HeadlessWithoutResponderTakesFirstButtonAndLogs) {
    ASSERT_TRUE(NativeServices::headless());
    int chosen = -2;
    native.showAlert("Update", "A new version is out", {"Later", "Update"},
                     [&](int i) { chosen = i; });
    engine::runPosted();
    EXPECT_EQ(chosen, 0);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("A new version is out"), std::string::npos);

    std::vector<std::string> buttons;
    native.setAlertResponder([&](const Alert& a) {
        buttons = a.buttons;
        return 0;
    });
    // An alert without buttons gets a single "OK", and the empty callback must be tolerated when
    // the queue runs.
    native.showAlert("t", "m", {}, nullptr);
    engine::runPosted();
    EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
}

TEST_F(NativeServicesTest, OpenUrlAcceptsOnlyWebAndMail) {
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme is matched as a whole and without regard to case, so "HTTPS" passes and "httpx"
    // doesn't. A space or line break refuses the link even when its scheme is allowed.
    const Case cases[] = {
        {"https://example.org/app?x=1", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:help@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"httpx://example.org", false},
    };
    for (const auto& c : cases) {
        // Starts each row with no remembered link; otherwise a refused row would still see the one
        // opened before it.
        NativeServices::reset();
        NativeServices& n = NativeServices::get();
        EXPECT_EQ(n.openURL(c.url), c.opened) << c.url;
        EXPECT_EQ(n.lastOpenedURL(), c.opened ? c.url : "") << c.url;
    }
}

TEST_F(NativeServicesTest, MailtoIsPercentEncoded) {
    struct Case {
        const char* to;
        const char* subject;
        const char* body;
        const char* url;
    };
    // A space becomes %20, not '+', and a literal '+' becomes %2B. Encoding works on UTF-8 bytes,
    // so "é" gives %C3%A9. In the address '@' stays, but '?', '=' and ',' are encoded, so the text
    // can't add header fields or further recipients. Empty subjects and bodies are left out.
    const Case cases[] = {
        {"help@example.org", "", "", "mailto:help@example.org"},
        {"help@example.org", "Hi there", "", "mailto:help@example.org?subject=Hi%20there"},
        {"help@example.org", "", "a&b=c", "mailto:help@example.org?body=a%26b%3Dc"},
        {"a@b.c", "Q? 100% + more", "line 1\nline 2 é",
         "mailto:a@b.c?subject=Q%3F%20100%25%20%2B%20more&body=line%201%0Aline%202%20%C3%A9"},
        {"a@b.c?bcc=x@y.z", "", "", "mailto:a@b.c%3Fbcc%3Dx@y.z"},
        {"a@b.c,x@y.z", "#1", "", "mailto:a@b.c%2Cx@y.z?subject=%231"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeServices::mailtoURL(c.to, c.subject, c.body), c.url);

    EXPECT_TRUE(native.composeMail("a@b.c", "Hi there", "x y"));
    EXPECT_EQ(native.lastOpenedURL(), "mailto:a@b.c?subject=Hi%20there&body=x%20y");
}

TEST_F(NativeServicesTest, ExitRequestSetsFlagAndSendsQuitEvent) {
    EXPECT_FALSE(native.exitRequested());
    native.requestExit();
    EXPECT_TRUE(native.exitRequested());

    // The second half starts from a cleared flag with SDL video running, to see the quit event as
    // well as the flag.
    NativeServices::reset();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Drops events queued so far, so a quit event found below must come from requestExit().
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    NativeServices::get().requestExit();
    SDL_PumpEvents();
    // Peeking with a null buffer only counts matching events and leaves them queued. The result is
    // kept in a variable because the video subsystem is shut down before it is checked.
    bool quit = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    EXPECT_TRUE(NativeServices::headless());  // offscreen counts as no display
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(NativeServices::get().exitRequested());
}
