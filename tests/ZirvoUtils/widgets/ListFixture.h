#pragma once
// Rows for the list tests: buttons that say what they were told, drawn as
// rounded plates, and a kit fixture that fills a list with them.
#include <memory>
#include <string>
#include <vector>

#include "ZirvoUtils/Button.h"
#include "ZirvoUtils/widgets/KitFixture.h"

class RowButton : public zirvo::Button {
  public:
    RowButton(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}
    static std::shared_ptr<RowButton> create(std::string name, float w, float hgt,
                                             std::vector<std::string>* log = nullptr,
                                             engine::Color c = {0.25f, 0.35f, 0.7f, 1}) {
        auto r = std::make_shared<RowButton>(std::move(name), log);
        auto plate = engine::Rect::create(w, hgt, 12);
        plate->fill = c;
        r->insert(plate);
        return r;
    }
    void onTouchIn(engine::TouchEvent&) override { say("in"); }
    void onTouchOut(engine::TouchEvent& e) override {
        say(e.x == -1000 && e.y == -1000 ? "out far away" : "out");
    }
    bool performAction(engine::TouchEvent&) override {
        say("action");
        return true;
    }

  private:
    void say(const std::string& what) {
        if (log_) log_->push_back(name_ + " " + what);
    }
    std::string name_;
    std::vector<std::string>* log_;
};
