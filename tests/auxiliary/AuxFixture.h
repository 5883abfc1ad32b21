#pragma once
// The online fixture plus the older services: their settings pointed at a
// recording loopback server, the calendar clock set, every module of this
// folder forgotten between tests, and every native alert recorded (and
// answered with the button the test chooses, the first by default).
#include <memory>
#include <string>
#include <vector>

#include "RecordingServer.h"
#include "auxiliary/NetworkUtils.h"
#include "auxiliary/OlderBackendSettings.h"
#include "auxiliary/ZirvoUtils/FacebookManager.h"
#include "auxiliary/ZirvoUtils/GameNetworkFunction.h"
#include "auxiliary/ZirvoUtils/GameServicesPlugin.h"
#include "auxiliary/ZirvoUtils/LegacySocialPlugin.h"
#include "auxiliary/ZirvoUtils/NetworkUtils.h"
#include "engine/core/Clock.h"
#include "engine/core/MainQueue.h"
#include "online/OnlineFixture.h"

class AuxTest : public OnlineTest {
  protected:
    static constexpr double kStartSeconds = 1700000000;

    void SetUp() override {
        OnlineTest::SetUp();
        resetAux();
        engine::WallClock::set(kStartSeconds);
        useTestSettings();
        engine::NativeServices::get().setAlertResponder([this](const engine::Alert& a) {
            alerts.push_back(a);
            return alertAnswer;
        });
    }
    void TearDown() override {
        resetAux();
        engine::WallClock::reset();
        OnlineTest::TearDown();
    }
    static void resetAux() {
        ::NetworkUtils::reset();
        zirvo::NetworkUtils::reset();
        zirvo::FacebookManager::reset();
        zirvo::GameNetworkFunction::reset();
        setLegacySocialPlugin(nullptr);
        setGameServicesPlugin(nullptr);
        OlderBackendSettings::reset();
        engine::clearPosted();
    }

    // Runs the loop until the network is idle and nothing is posted.
    void settle() {
        for (int i = 0; i < 50; ++i) {
            engine::Network::get().waitIdle(5000);
            engine::runPosted();
            engine::Network::get().poll();
            if (engine::Network::get().idle() && engine::runPosted() == 0) return;
        }
    }
    // Drives the network until the server holds a reply.
    bool untilHeld() {
        for (int i = 0; i < 500; ++i) {
            engine::Network::get().poll();
            if (server.waitHeld(std::chrono::milliseconds(10))) return true;
        }
        return false;
    }
    // Moves the loop's clock on: timers fire.
    void tick(double ms) {
        clock->step(ms);
        engine::Runtime::get().update();
    }
    // The same, then settles.
    void step(double ms) {
        tick(ms);
        settle();
    }

    // Every address on the recording server, made-up ids and keys.
    void useTestSettings() {
        OlderBackendSettings s;
        s.parse = {server.url("/parse"), "app-id-0123456789", "rest-key-0123456789",
                   "master-key-0123456789"};
        s.push = {server.url("/push"), "push-key-0123456789", "push-app-id", {}};
        s.translation.contributorEmail = "help@example.org";
        s.gameServices.leaderboardId = "CgkI-leaderboard-1";
        OlderBackendSettings::set(s);
    }
    // Changes the settings of the run.
    template <typename F>
    static void changeSettings(F change) {
        OlderBackendSettings s = OlderBackendSettings::get();
        change(s);
        OlderBackendSettings::set(s);
    }

    RecordingServer server;
    std::vector<engine::Alert> alerts;
    int alertAnswer = 0;
};
