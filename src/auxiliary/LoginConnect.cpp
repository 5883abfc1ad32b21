/*
 * Builds two log-in panels from pictures, texts and buttons, each in a single create call. Both
 * start with the same frame step, which centres the plate, adds the title group and gives the
 * plate's bounds; the remaining parts are placed from those bounds and the content centre. The two
 * class records live in function statics that load() fills and classOf() reads, loading on first
 * need. A missing plate or push-button face ends the build with an exception, while a missing
 * avatar is tolerated.
 */
#include "auxiliary/LoginConnect.h"

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/utils.h"
#include "engine/system/SafePath.h"

namespace legacy {

namespace {

constexpr const char* kFolder = "gfx/images_login/";
constexpr engine::Color kTitleColour{92 / 255.0f, 55 / 255.0f, 133 / 255.0f, 1};
constexpr engine::Color kEmailColour{1 / 255.0f, 141 / 255.0f, 174 / 255.0f, 1};
constexpr engine::Color kLabelColour{1 / 255.0f, 141 / 255.0f, 176 / 255.0f, 1};

// Starts null, which classOf() takes as the sign that load() has not run. The reference lets
// load() put a new record in.
std::shared_ptr<const zirvo::ClassRecord>& connectRecord() {
    static std::shared_ptr<const zirvo::ClassRecord> r;
    return r;
}
std::shared_ptr<const zirvo::ClassRecord>& foundRecord() {
    static std::shared_ptr<const zirvo::ClassRecord> r;
    return r;
}

struct Metrics {
    float t, m;    // text size and margin
    float cx, cy;  // content centre
    std::string medium, regular;
};

Metrics metrics() {
    const float ds = zirvo::kit::deviceScale();
    // Lengths follow the device scale: at scale 2, text size and margin are both 60.
    return {30 * ds,
            30 * ds,
            zirvo::kit::contentWidth() / 2,
            zirvo::kit::contentHeight() / 2,
            zirvo::getFont("Azo Sans Md"),
            zirvo::getFont("Azo Sans")};
}

// A picture of the login folder; null (said in the log) when it cannot be read.
std::shared_ptr<engine::Image> picture(const std::string& file) {
    auto image = zirvo::newImage(kFolder + file);
    if (!image) zirvo::print("LoginConnect: cannot read " + std::string(kFolder) + file);
    return image;
}

std::shared_ptr<engine::Text> text(engine::Group& parent, const std::string& s,
                                   const std::string& font, float size, engine::Color colour) {
    auto t = engine::Text::create(s, font, size);
    t->fill = colour;
    parent.insert(t);
    return t;
}

// The plate on the content centre and the title group 2 m below its top;
// gives the plate's bounds.
engine::Bounds frame(engine::Group& panel, std::shared_ptr<engine::Image>& plate,
                     std::shared_ptr<engine::Group>& title, const Metrics& k) {
    // The plate is required because its edges place the title and the lower buttons. Its bounds
    // are read after it is centred, as they would otherwise describe the old position. They are
    // content coordinates used as panel coordinates, which holds while the new panel has not been
    // moved or scaled.
    plate = picture("bg_popup_login.png");
    if (!plate) throw zirvo::WidgetError("LoginConnect: no plate bg_popup_login.png");
    panel.insert(plate);
    plate->x = k.cx;
    plate->y = k.cy;
    const engine::Bounds bounds = plate->contentBounds();
    title = engine::Group::create();
    panel.insert(title);
    title->x = k.cx;
    title->y = bounds.yMin + 2 * k.m;
    return bounds;
}

// A push button on a face of the login folder.
std::shared_ptr<zirvo::ActionZoomButton> zoomButton(const std::string& face,
                                                    zirvo::ActionZoomButtonParams p) {
    // The face is checked before the button is made, so a picture that cannot be read is logged by
    // picture() and then reported as an exception.
    p.normal = picture(face);
    if (!p.normal) throw zirvo::WidgetError("Unknown state:normal");
    return zirvo::ActionZoomButton::create(p);
}

// A push button with its label beside the face, offset from its centre.
std::shared_ptr<zirvo::ActionZoomButton> iconButton(const std::string& face,
                                                    const std::string& label, float offset,
                                                    const Metrics& k) {
    // A positive offset puts the label right of the face, a negative one left.
    return zoomButton(face, {.text = label,
                             .font = k.medium,
                             .fontSize = 0.75f * k.t,
                             .labelOffsetX = offset,
                             .skipAutoTextSize = true,
                             .textColor = kLabelColour});
}

}  // namespace

// Each call declares new records for both classes. A panel made earlier keeps the old record alive
// through its own shared pointer.
void load() {
    connectRecord() = zirvo::declareClass("LoginConnect");
    foundRecord() = zirvo::declareClass("LoginFound");
}

std::shared_ptr<const zirvo::ClassRecord> LoginConnect::classOf() {
    if (!connectRecord()) load();
    return connectRecord();
}

std::shared_ptr<const zirvo::ClassRecord> LoginFound::classOf() {
    if (!foundRecord()) load();
    return foundRecord();
}

std::shared_ptr<LoginConnect> LoginConnect::create() {
    const Metrics k = metrics();
    // Constructing the panel calls classOf() for its record, so the first panel made without
    // load() also declares both class names.
    auto panel = std::make_shared<LoginConnect>();
    const engine::Bounds plate = frame(*panel, panel->plate, panel->title, k);
    auto first =
        text(*panel->title, "Connect to Keylark to play with other", k.medium, k.t, kTitleColour);
    // The title's two lines meet at the group's origin: with both 36 high, their centres lie at
    // -18 and 18.
    first->y = -first->height() / 2;
    auto second = text(*panel->title, " player and earn 5 zirvo!", k.medium, k.t, kTitleColour);
    second->y = second->height() / 2;

    // Without a colour, textColor stays unset and the choice is left to the button.
    auto imageButton = [&](const char* face, const char* active, const char* label, float xText,
                           std::optional<engine::Color> colour) {
        zirvo::ActionButtonParams p;
        p.normal = picture(face);
        p.active = picture(active);
        p.text = label;
        p.font = k.medium;
        p.fontSize = 0.75f * k.t;
        p.xText = xText;
        p.textColor = colour;
        auto b = zirvo::ActionButton::create(p);
        panel->insert(b);
        b->x = k.cx;
        return b;
    };
    panel->facebookButton =
        imageButton("btn_facebook.png", "btn_facebook_bg.png", "Connect with Facebook", k.m, {});
    // The two buttons keep one margin between them. With heights of 80 and a margin of 30, their
    // centres lie at cy - 40 and cy + 70, so the facing edges are at cy and cy + 30.
    panel->facebookButton->y = k.cy - panel->facebookButton->height() / 2;
    panel->emailButton =
        imageButton("btn_email.png", "btn_email_bg.png", "Connect with email", 0, kEmailColour);
    panel->emailButton->y = k.cy + k.m + panel->emailButton->height() / 2;

    // The opposite offsets turn both labels towards the plate's middle, as the buttons stand near
    // its left and right edges.
    panel->backButton = iconButton("btn_back_icon.png", "Back", 1.5f * k.m, k);
    panel->laterButton = iconButton("btn_later_icon.png", "Later", -1.5f * k.m, k);
    panel->insert(panel->backButton);
    panel->insert(panel->laterButton);
    panel->backButton->x = plate.xMin + 1.5f * k.m;
    panel->laterButton->x = plate.xMax - 1.5f * k.m;
    panel->backButton->y = panel->laterButton->y = plate.yMax - 1.3f * k.m;
    return panel;
}

std::shared_ptr<LoginFound> LoginFound::create(const LoginFoundParams& params) {
    const Metrics k = metrics();
    auto panel = std::make_shared<LoginFound>();
    const engine::Bounds plate = frame(*panel, panel->plate, panel->title, k);
    auto first = text(*panel->title, "We found an account!", k.regular, k.t, kTitleColour);
    first->y = -first->height() / 2;
    auto second = text(*panel->title, "Is that you?", k.regular, 2 * k.t / 3, kTitleColour);
    // A full height, not half, leaves a gap of half this line's height under the first line.
    second->y = second->height();

    // The picture's name becomes part of a path.
    const std::string avatar = params.avatar.value_or(defaultAvatar);
    // A name that safeJoin refuses never reaches picture(). The avatar then stays null, as it does
    // for an unreadable file, and the panel is built without it.
    if (engine::safeJoin(kFolder, avatar)) panel->avatar = picture(avatar);
    float nameTop = k.cy - k.m / 2;
    if (panel->avatar) {
        panel->insert(panel->avatar);
        panel->avatar->x = k.cx;
        panel->avatar->y = k.cy - k.m / 2;
        // The name hangs from the avatar's lower edge, so this is read after the avatar is placed.
        // Without an avatar, the name's top stays half a margin above the centre.
        nameTop = panel->avatar->contentBounds().yMax;
    }
    panel->name = text(*panel, params.name.value_or(defaultName), k.regular, k.t, kTitleColour);
    panel->name->x = k.cx;
    panel->name->y = nameTop + panel->name->height() / 2;

    auto answer = [&](const char* face, const char* label) {
        auto b = zoomButton(face, {.text = label, .font = k.regular, .fontSize = k.t});
        panel->insert(b);
        // Placed by the lower edge, 0.6 margins above the plate's bottom, so buttons of different
        // heights still end on one line.
        b->y = plate.yMax - 0.6f * k.m - b->height() / 2;
        return b;
    };
    panel->noButton = answer("btn_no.png", "Nope");
    panel->yesButton = answer("btn_yes.png", "Yep! It's me");
    // Both sides use the first button's width, which mirrors the two centres about the plate's
    // middle. For a plate from 100 to 700, a margin of 30 and a width of 200, they lie at 230 and
    // 570.
    const float noWidth = panel->noButton->width();
    panel->noButton->x = plate.xMin + k.m + noWidth / 2;
    panel->yesButton->x = plate.xMax - (k.m + noWidth / 2);
    return panel;
}

}  // namespace legacy
