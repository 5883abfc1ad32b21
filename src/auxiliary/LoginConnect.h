#pragma once
// The older form of the two log-in panels, a connect panel and a
// found-account panel: plain display groups (no popup, no backdrop, no back
// key) that show their pictures, texts and buttons and act on nothing; the
// buttons show only their own press feedback. Pictures come from
// "gfx/images_login/". The module declares the classes "LoginConnect" and
// "LoginFound", the names of the live log-in popups, so after load() those
// names are these panels' for the rest of the run (objects made before keep
// their class).
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"

namespace legacy {

// Declares both classes under their names, replacing any earlier ones.
void load();

// The connect panel, on the content centre.
class LoginConnect : public engine::Group, public zirvo::Object {
  public:
    static std::shared_ptr<LoginConnect> create();
    static std::shared_ptr<const zirvo::ClassRecord> classOf();
    const zirvo::ClassRecord& classRecord() const override { return *record_; }

    std::shared_ptr<engine::Image> plate;
    std::shared_ptr<engine::Group> title;
    std::shared_ptr<zirvo::ActionButton> facebookButton, emailButton;
    std::shared_ptr<zirvo::ActionZoomButton> backButton, laterButton;

  private:
    std::shared_ptr<const zirvo::ClassRecord> record_ = classOf();
};

struct LoginFoundParams {
    std::optional<std::string> name;    // default "member2045"
    std::optional<std::string> avatar;  // a file of "gfx/images_login/", default "icon_avatar.png"
};

// The found-account panel, on the content centre.
class LoginFound : public engine::Group, public zirvo::Object {
  public:
    static constexpr const char* defaultName = "member2045";
    static constexpr const char* defaultAvatar = "icon_avatar.png";

    static std::shared_ptr<LoginFound> create(const LoginFoundParams& params = {});
    static std::shared_ptr<const zirvo::ClassRecord> classOf();
    const zirvo::ClassRecord& classRecord() const override { return *record_; }

    std::shared_ptr<engine::Image> plate, avatar;  // avatar: null when it cannot be read
    std::shared_ptr<engine::Group> title;
    std::shared_ptr<engine::Text> name;
    std::shared_ptr<zirvo::ActionZoomButton> noButton, yesButton;

  private:
    std::shared_ptr<const zirvo::ClassRecord> record_ = classOf();
};

}  // namespace legacy
