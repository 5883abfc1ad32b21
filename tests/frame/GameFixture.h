#pragma once
// The library fixture plus a fresh shared state, scene adapter, native
// services and push plug-in.
#include "ZirvoUtils/LibraryFixture.h"
#include "engine/system/NativeServices.h"
#include "frame/Application.h"
#include "frame/Push.h"
#include "frame/Storyboard.h"
#include "frame/TouchBlocker.h"

class GameTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        resetGame();
    }
    void TearDown() override {
        resetGame();
        LibraryTest::TearDown();
    }
    static void resetGame() {
        setTouchBlocker(nullptr);
        Storyboard::reset();
        Application::reset();
        setPushPlugin(nullptr);
        engine::NativeServices::reset();
    }
};
