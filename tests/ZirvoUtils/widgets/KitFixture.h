#pragma once
// The kit on the headless engine loop: a clean library (LibraryTest), a
// harness on a manual clock with the library loaded for its screen, and small
// helpers to make faces and record the events widgets dispatch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZirvoUtils/LibraryFixture.h"
#include "ZirvoUtils/Widget.h"
#include "engine/testing/Harness.h"

class KitTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        start({});
    }
    void TearDown() override {
        zirvo::Widget::currentFocusedObject().clear();
        h.reset();
        LibraryTest::TearDown();
    }

    // A new harness (and library load) for another window size.
    void start(engine::testing::HarnessConfig config) {
        h.reset();
        zirvo::ZirvoUtils::reset();
        h = std::make_unique<engine::testing::Harness>(config);
        zirvo::ZirvoUtils::load(h->app().contentWidth(), h->app().contentHeight());
    }

    engine::Group& scene() { return *h->stage().scenes(); }

    static std::shared_ptr<engine::Rect> face(float w, float hgt, engine::Color c = {}) {
        auto r = engine::Rect::create(w, hgt, 8);
        r->fill = c;
        return r;
    }

    // Records "name" for each of the named events the widget dispatches, with
    // "@<ms>" when timed.
    void record(zirvo::Widget& w, const std::vector<std::string>& names, bool timed = false) {
        for (const auto& n : names)
            w.addEventListener(n, [this, timed](const zirvo::WidgetEvent& e) {
                events.push_back(timed ? e.name + "@" +
                                             std::to_string(static_cast<int>(h->clock().now()))
                                       : e.name);
            });
    }

    std::unique_ptr<engine::testing::Harness> h;
    std::vector<std::string> events;
};
