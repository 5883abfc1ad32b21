// aux_gallery: a window with the scene "AuxGallery", where every auxiliary
// widget of the library can be seen and tried: the extra buttons and the
// slider, the circle and floating menus, state changes, toasts and bitmap
// texts, both lists, and the dialog copy (Escape is the back key). Tabs along the top switch pages;
// the line at the bottom tells the last event.
//
//   build/tools/aux_gallery [--page N]   (N from 1)
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "AuxPictures.h"
#include "GlyphSheet.h"
#include "ZirvoUtils/ActionHoldButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/ListView.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/SlideBar.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ToggleMultyStatesButton.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/environment.h"
#include "auxiliary/DialogMessage.h"
#include "auxiliary/ZirvoUtils/BitmapFont.h"
#include "auxiliary/ZirvoUtils/CircleMenu.h"
#include "auxiliary/ZirvoUtils/CollapseComponent.h"
#include "auxiliary/ZirvoUtils/FloatButtonManager.h"
#include "auxiliary/ZirvoUtils/FloatButtonManagerStrova.h"
#include "auxiliary/ZirvoUtils/ListViewBackup.h"
#include "auxiliary/ZirvoUtils/MultitouchButton.h"
#include "auxiliary/ZirvoUtils/StateTransform.h"
#include "auxiliary/ZirvoUtils/Toast.h"
#include "auxiliary/ZirvoUtils/ToggleButtonStrova.h"
#include "engine/platform/App.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/Directories.h"
#include "frame/Application.h"
#include "frame/BackKeyRouter.h"
#include "frame/TouchBlocker.h"

namespace fs = std::filesystem;
using namespace auxpictures;

namespace {

constexpr const char* kScene = "AuxGallery";
// An absolute path: where this font cannot be opened, overlayResources() gives up and the program
// ends with code 1 before a window appears.
constexpr const char* kGlyphFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::shared_ptr<zirvo::ActionZoomButton> pushButton(const std::string& text, float w = 170,
                                                    const Look& look = kIdle) {
    return zirvo::ActionZoomButton::create(
        {.normal = plate(look, w, 50, text, 14, 20), .skipAutoTextSize = true});
}

// Builds all the pages once and afterwards only changes which one is visible, so a slider or a
// score keeps its value while another tab is shown. The callbacks hold a plain this, so the scene
// has to outlive its widgets and the timers it starts.
class AuxGallery : public engine::Scene {
  public:
    explicit AuxGallery(int firstPage) : firstPage_(firstPage) {}

    void create(const engine::SceneEvent&) override {
        engine::Group& v = *view();
        backdrop(v);
        // The status line has to exist before the pages are built and shown, because say() writes
        // to it without a null check and showPage() below already calls say().
        status_ = engine::Text::create("Tap anything", zirvo::kSystemFont, 17);
        status_->fill = {0.95f, 0.9f, 0.7f, 1};
        put(v, status_, 480, 610);
        // Pairs a tab's title with the method that fills its page. The order here is also the
        // order of pages_ and the numbering of --page, so "Lists" is page 4.
        const std::vector<std::pair<std::string, void (AuxGallery::*)(engine::Group&)>> pages{
            {"Buttons", &AuxGallery::buttonsPage}, {"Menus", &AuxGallery::menusPage},
            {"Texts", &AuxGallery::textsPage},     {"Lists", &AuxGallery::listsPage},
            {"Dialogs", &AuxGallery::dialogsPage},
        };
        for (std::size_t i = 0; i < pages.size(); ++i) {
            auto page = engine::Group::create();
            v.insert(page);
            (this->*pages[i].second)(*page);
            pages_.push_back(page);
            // Tabs are 145 apart around 450, so five of them run from 160 to 740. The index is
            // cast before 2 is subtracted, since the unsigned i - 2 would wrap around for the
            // first two tabs.
            auto tab = put(v, pushButton(pages[i].first, 130, kTeal),
                           450 + (static_cast<float>(i) - 2) * 145, 36);
            tab->addEventListener("performAction",
                                  [this, i](const zirvo::WidgetEvent&) { showPage(i); });
        }
        const int last = static_cast<int>(pages_.size());
        // Clamps the requested number to 1 up to the page count and turns it into an index: with
        // five pages, 0 gives index 0 and 9 gives index 4.
        showPage(static_cast<std::size_t>(std::max(1, std::min(firstPage_, last)) - 1));
    }

  private:
    // Also writes the message to standard output, where std::endl flushes it at once, so the
    // events can be followed in a terminal while the window is open.
    void say(const std::string& s) {
        status_->setText(s);
        std::cout << s << std::endl;
    }
    // Takes an index from 0 but reports the number from 1. An index beyond the last page would
    // hide them all.
    void showPage(std::size_t k) {
        for (std::size_t i = 0; i < pages_.size(); ++i)
            pages_[i]->isVisible = i == k;
        say("Page " + std::to_string(k + 1));
    }

    // A panel 500 high around 320 covers 70 to 570, which leaves the tabs at 36 and the status
    // line at 610 outside it.
    static void backdrop(engine::Group& v) { nightBackdrop(v, 920, 500, 320); }

    void buttonsPage(engine::Group& p) {
        auto hold =
            put(p,
                zirvo::ActionHoldButton::create({.normal = plate(kIdle, 170, 60, "Hold me"),
                                                 .active = plate(kLit, 170, 60, "Holding")}),
                180, 140);
        hold->addEventListener("performAction", [this](const zirvo::WidgetEvent& e) {
            say("ActionHoldButton: held " + std::to_string(static_cast<int>(e.timeHold)) + " ms");
        });
        caption(p, "ActionHoldButton", 180, 190);

        auto levels = put(p,
                          zirvo::ToggleMultyStatesButton::create(
                              {.active = {{"Easy", plate(kTeal, 170, 60, "Easy")},
                                          {"Medium", plate(kIdle, 170, 60, "Medium")},
                                          {"Hard", plate(kLit, 170, 60, "Hard")}}}),
                          480, 140);
        levels->addEventListener("toggle", [this](const zirvo::WidgetEvent& e) {
            say("ToggleMultyStatesButton: " + e.stateName);
        });
        caption(p, "ToggleMultyStatesButton", 480, 190);

        auto pads = zirvo::MultitouchButton::create();
        // The pads are 90 wide and stand at -55 and 55, which leaves a gap of 20 between them.
        // Their actions keep the bare pointer name, which stays valid because it points to a
        // string literal.
        for (const char* name : {"L", "R"}) {
            auto pad =
                Pad::create(name, [this, name] { say(std::string("MultitouchButton: ") + name); });
            pads->insert(pad);
            pad->x = name[0] == 'L' ? -55 : 55;
        }
        put(p, pads, 770, 140);
        caption(p, "MultitouchButton", 770, 200);

        auto slider = put(p, zirvo::SlideBar::create(sliderFaces()), 480, 270);
        // The listener is stored in the slider itself, so a strong pointer in it would form a
        // cycle and keep the slider alive for good. The weak one is locked for each event; the
        // value is then rounded to a whole percent, so 0.376 reads 38.
        std::weak_ptr<zirvo::SlideBar> weakSlider = slider;
        slider->addEventListener("onSlide", [this, weakSlider](const zirvo::WidgetEvent&) {
            if (auto s = weakSlider.lock())
                say("SlideBar: " + std::to_string(static_cast<int>(s->getProcess() * 100 + 0.5f)) +
                    " %");
        });
        slider->setProcess(0.5f);
        caption(p, "SlideBar", 480, 305);

        // Kept in a member so that the row, which is not a display object put on the page itself,
        // stays owned by the scene.
        chords_ = ChordRow::create(p, 110, 400);
        for (const auto& t : chords_->toggles)
            t->addEventListener(
                "toggle", [this, name = t->text->text()](const zirvo::WidgetEvent& e) {
                    // The toggle comes from the event and not from a capture, which would make it
                    // own itself through its listener. The unchecked cast holds because this
                    // listener is added to nothing but these toggles.
                    auto t = std::static_pointer_cast<zirvo::ToggleButtonStrova>(e.target);
                    say("ToggleButtonStrova: " + name + (t->isActive ? " on" : " off"));
                });
        caption(p, "ToggleButtonStrova", 210, 500);

        auto stack = zirvo::CollapseComponent::create({.direction = "right", .gap = 10});
        for (const char* icon :
             {"float_icon_menu.png", "icon_music-note.png", "icon_star.png", "setting_icon.png"}) {
            stack->addItem(iconOn("shape_background.png", icon));
        }
        put(p, stack, 560, 430);
        caption(p, "CollapseComponent (tap the first)", 690, 500);
    }

    void menusPage(engine::Group& p) {
        auto menu = zirvo::CircleMenu::create({.radius = 130, .itemWidth = 88});
        const char* icons[] = {"btn_songbook_icon.png", "icon_music-note.png", "headphone_icon.png",
                               "icon_star.png",         "setting_icon.png",    "icon_clock.png"};
        // Each item reports through its own listener, which copies the pointer to the icon's name;
        // that outlives the local array because the names are string literals.
        for (const char* icon : icons) {
            auto item = zirvo::ActionZoomButton::create(
                {.normal = zirvo::TextureManager::getSprite("float_button.png"),
                 .label = zirvo::TextureManager::getSprite(icon)});
            item->addEventListener("performAction", [this, icon](const zirvo::WidgetEvent&) {
                say(std::string("CircleMenu: ") + icon + " chosen");
            });
            menu->addItem(item);
        }
        menu->addEventListener("stopRotate",
                               [this](const zirvo::WidgetEvent&) { say("CircleMenu: turned"); });
        put(p, menu, 250, 330);
        caption(p, "CircleMenu: tap an item to turn it up, tap the top one", 250, 545);

        auto plain = put(p, zirvo::FloatButtonManager::create("scores"), 600, 120);
        auto strova = zirvo::FloatButtonManagerStrova::create("chords");
        p.insert(strova);
        // The two menus have different types, so they are cast to their common base to share one
        // loop. The slot keeps a raw pointer to the menu whose signal it is connected to; a shared
        // pointer there would make the menu hold itself.
        for (zirvo::FloatMenu* m : {static_cast<zirvo::FloatMenu*>(plain.get()),
                                    static_cast<zirvo::FloatMenu*>(strova.get())})
            m->menuEvents.connect([this, m](const zirvo::FloatMenuEvent& e) {
                // These two events are passed over, so they do not replace the message in the
                // status line.
                if (e.name == "showButton" || e.name == "hideButton") return;
                say(m->className() + ": " + e.name);
            });
        caption(p, "FloatButtonManager", 600, 545);
        caption(p, "FloatButtonManagerStrova (top right)", 800, 520);
    }

    void textsPage(engine::Group& p) {
        // Two cards that a state change slides between "closed" and "open".
        auto states = zirvo::StateTransform::create({"x", "y", "alpha", "rotation"});
        p.insert(states);
        // The cards start in one pile at (200, 170), and "closed" is saved while they lie there.
        // They are moved only after that, so the saving has to stay between the two placements.
        std::vector<engine::ObjectPtr> cards;
        for (int i = 0; i < 3; ++i) {
            auto card =
                put(p, plate(i == 1 ? kLit : kTeal, 120, 80, "Card " + std::to_string(i + 1)), 200,
                    170);
            card->name = "card-" + std::to_string(i + 1);
            states->addObject(card);
            cards.push_back(card);
        }
        states->saveState("closed");
        // Fans the cards out for "open": x becomes 120, 260 and 400, and the rotation -6, 0 and 6.
        // The cards are 120 wide, so steps of 140 leave 20 between them before they are turned.
        for (int i = 0; i < 3; ++i) {
            cards[static_cast<std::size_t>(i)]->x = 120 + 140 * static_cast<float>(i);
            cards[static_cast<std::size_t>(i)]->y = 290;
            cards[static_cast<std::size_t>(i)]->rotation = static_cast<float>(i - 1) * 6;
        }
        states->saveState("open", "closed", 400);
        states->saveState("closed", "open", 300);
        // Staggers the cards in opposite orders. For the first pair of names, cards 1, 2 and 3
        // wait 0, 120 and 240; for the second pair, card 3 waits 0, card 2 waits 80 and card 1
        // waits 160.
        for (int i = 0; i < 3; ++i) {
            states->setDelay(cards[static_cast<std::size_t>(i)], 120.0 * i, "open", "closed");
            states->setDelay(cards[static_cast<std::size_t>(2 - i)], 80.0 * i, "closed", "open");
        }
        states->setState("closed");
        states->addEventListener("onComplete", [this](const zirvo::StateTransformEvent& e) {
            say("StateTransform: " + e.from + " -> " + e.to);
        });
        auto flip = put(p, pushButton("Open / close"), 200, 410);
        // The direction is chosen from the state the object itself reports, so the button needs no
        // flag of its own that could fall out of step.
        flip->addEventListener("performAction", [states](const zirvo::WidgetEvent&) {
            if (states->state == "open")
                states->changeState("open", "closed");
            else
                states->changeState("closed", "open");
        });
        caption(p, "StateTransform", 200, 450);

        auto toast = put(p, pushButton("Show a toast"), 200, 510);
        toast->addEventListener("performAction", [this](const zirvo::WidgetEvent&) {
            // Counted before the choice, so odd presses show the short text and even ones the long
            // one: the first press says "Saved", the second ends with "toast 2".
            ++toasts_;
            zirvo::Toast::show(toasts_ % 2 ? "Saved"
                                           : "A longer message wraps onto more lines once it is "
                                             "wider than four fifths of the screen, toast " +
                                                 std::to_string(toasts_));
        });

        // Prefix, character and suffix together give the frame names that GlyphSheet writes,
        // "glyph_7.png" for 7. The characters must match those passed in overlayResources(). Each
        // frame has 6 pixels of padding on either side for its halo, and the negative spacing
        // draws neighbours closer again.
        auto font = zirvo::BitmapFont::create({.characters = "0123456789x",
                                               .prefix = "glyph_",
                                               .suffix = ".png",
                                               .fontHeight = 90,
                                               .characterSpacing = -8});
        score_ = put(p, zirvo::BitmapText::create(font), 680, 230);
        score_->setText("0");
        auto add = put(p, pushButton("Add 125"), 600, 360);
        add->addEventListener("performAction", [this](const zirvo::WidgetEvent&) {
            points_ += 125;
            score_->setText(std::to_string(points_));
        });
        auto align = put(p, pushButton("Alignment"), 780, 360);
        align->addEventListener("performAction", [this](const zirvo::WidgetEvent&) {
            static const char* order[] = {zirvo::TextAlignment::Left, zirvo::TextAlignment::Right,
                                          zirvo::TextAlignment::Center};
            // Steps through the order array and wraps after its third entry. The index starts at
            // 2, Center, so the first press gives (2 + 1) % 3 = 0, which is Left.
            alignment_ = (alignment_ + 1) % 3;
            score_->setAlignment(order[alignment_]);
            say(std::string("BitmapText: ") + order[alignment_]);
        });
        // Drawn at the same point as the score, so it shows how the text lies around its origin as
        // the alignment changes.
        auto mark = engine::Line::create({{0, -60}, {0, 60}}, 1);
        mark->stroke = {1, 1, 1, 0.3f};
        put(p, mark, 680, 230);
        caption(p, "BitmapText (the line marks its origin)", 680, 420);
    }

    void listsPage(engine::Group& p) {
        auto first = zirvo::ListView::create({.viewableHeight = 400, .gap = 8});
        auto window1 = put(p, engine::Container::create(380, 400), 250, 330);
        window1->insert(first);
        // The window's origin is its centre, so -200, half of its height of 400, brings the list's
        // start to the top edge. Thirty rows of 50 with gaps of 8 need 1732, far more than the
        // window shows.
        first->y = -200;
        for (int i = 1; i <= 30; ++i)
            first->addItem(
                plate(i % 2 ? kIdle : kTeal, 340, 50, "Row " + std::to_string(i), 14, 20));
        caption(p, "ListView: drag and fling", 250, 548);

        auto header = plate(kLit, 360, 44, "Pull down to refresh", 14, 18);
        second_ = zirvo::ListViewBackup::ListView::create(
            {.viewableHeight = 400, .gap = 8, .header = header, .createTextLoad = true});
        auto window2 = put(p, engine::Container::create(440, 400), 720, 330);
        window2->insert(second_);
        second_->y = -200 + 26;
        // second_ has to be set before this loop, since addNews() adds its rows through that
        // member.
        for (int i = 1; i <= 12; ++i)
            addNews();
        second_->addEventListener("releaseUpdate", [this](const zirvo::WidgetEvent&) {
            say("ListViewBackup: refreshing");
            // Plays the part of a slow download: 1500 ms after the pull one more row is added, and
            // only then is isLoading cleared. The list is reached through a member because this
            // runs long after the page was built.
            zirvo::timer::performWithDelay(1500, [this] {
                addNews();
                second_->isLoading = false;
                say("ListViewBackup: a new row came in");
            });
        });
        caption(p, "ListViewBackup: pull the top down", 720, 548);
    }

    void dialogsPage(engine::Group& p) {
        // Makes a dialog callback that carries its own label. The label and the maker itself are
        // captured by value, because the button listeners and dialogs run after this method has
        // returned and its locals are gone.
        auto answer = [this](const std::string& which) {
            return [this, which](const DialogEvent& e) {
                say(which + ": button " + std::to_string(e.index));
            };
        };
        const float x = 480;
        auto plain = put(p, pushButton("A short dialog", 260), x, 150);
        plain->addEventListener("performAction", [answer](const zirvo::WidgetEvent&) {
            legacy::Dialog::show("Saved", "Your song is in your song book now.", {"OK"},
                                 answer("Short dialog"));
        });
        auto wide = put(p, pushButton("A dialog that widens", 260), x, 230);
        wide->addEventListener("performAction", [answer](const zirvo::WidgetEvent&) {
            legacy::Dialog::show(
                "Buy song",
                "Would you like to buy this song? It costs 20 zirvo and stays in your song "
                "book for good: play it at every difficulty, climb its leaderboard, share your "
                "best score with your friends and earn the stars of all three levels.",
                {"NO", "YES"}, answer("Wide dialog"));
        });
        auto kept = put(p, pushButton("A retained dialog", 260), x, 310);
        kept->addEventListener("performAction", [answer](const zirvo::WidgetEvent&) {
            legacy::Dialog::show("Quit", "The back key (Escape) leaves this one up.",
                                 {"Later", "No", "Quit"}, answer("Retained dialog"), {}, true);
        });
        auto wait = put(p, pushButton("Wait two seconds", 260), x, 390);
        // The indicator is shown at once and taken down by the timer 2000 ms later; the two calls
        // belong together, as nothing else on this page hides it.
        wait->addEventListener("performAction", [this](const zirvo::WidgetEvent&) {
            legacy::Dialog::showActivityIndicator("Loading...");
            zirvo::timer::performWithDelay(2000, [this] {
                legacy::Dialog::hideActivityIndicator();
                say("ActivityIndicator: done");
            });
        });
        caption(p, "The dialog copy: its dialogs and its wait indicator", x, 470);
    }

    // Rows 1 to 12 fill the list through addItem(); from the 13th on, which is the first one a
    // refresh brings, addItemWithRemove() is used instead. The counter goes up first, so numbering
    // starts at "Item 1" and the colours alternate with it.
    void addNews() {
        ++news_;
        auto row =
            plate(news_ % 2 ? kIdle : kTeal, 400, 50, "Item " + std::to_string(news_), 14, 20);
        if (news_ > 12)
            second_->addItemWithRemove(row);
        else
            second_->addItem(row);
    }

    // The page number as given on the command line, counted from 1 and not yet clamped; create()
    // does that.
    int firstPage_;
    std::vector<engine::GroupPtr> pages_;
    std::shared_ptr<engine::Text> status_;
    std::shared_ptr<ChordRow> chords_;
    std::shared_ptr<zirvo::BitmapText> score_;
    std::shared_ptr<zirvo::ListViewBackup::ListView> second_;
    int points_ = 0, alignment_ = 2, toasts_ = 0, news_ = 0;
};

// The resource folder as the game has it, plus the gallery's glyph atlas:
// a temporary folder of links to the real entries.
std::optional<fs::path> overlayResources() {
    const fs::path real = engine::Directories::resource();
    // mkdtemp() replaces the six X in place with a unique ending, so it needs a writable string,
    // and it returns null when the folder cannot be made.
    std::string pattern = (fs::temp_directory_path() / "keylark-gallery-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::nullopt;
    const fs::path dir = pattern;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(real, ec)) {
        // A link to the whole gfx folder would send the new glyph files into the real one. So gfx
        // is made as a folder of its own below, and its entries are linked one by one.
        if (e.path().filename() == "gfx") continue;
        fs::create_symlink(e.path(), dir / e.path().filename(), ec);
    }
    fs::create_directories(dir / "gfx", ec);
    for (const auto& e : fs::directory_iterator(real / "gfx", ec))
        fs::create_symlink(e.path(), dir / "gfx" / e.path().filename(), ec);
    if (!glyphsheet::write(dir, "glyphs", "0123456789x", kGlyphFont, 64, {255, 214, 120, 255})) {
        std::cerr << "aux_gallery: cannot draw the glyphs from " << kGlyphFont << "\n";
        return std::nullopt;
    }
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    int page = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--page" && i + 1 < argc) {
            // atoi() gives 0 for text that is not a number, and the scene turns that into page 1.
            // A --page without a value fails the test above and ends in the usage message with
            // code 2.
            page = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: aux_gallery [--page N]\n";
            return 2;
        }
    }
    // The overlay is built from the current resource folder and then takes its place. Both happen
    // before the app starts, so the atlases loaded later are looked up in the overlay.
    auto resources = overlayResources();
    if (!resources) return 1;
    engine::Directories::setResource(*resources);
    // Stays 1 if the app cannot be created; otherwise the result of run() replaces it.
    int code = 1;
    {
        // The app lives in this inner block so that it is gone before the temporary resource
        // folder is deleted below.
        auto app = engine::App::create({.title = "Keylark aux gallery",
                                        .contentWidth = 960,
                                        .contentHeight = 640,
                                        .fixContentAtStart = true});
        if (app) {
            app->input().setMultitouch(true);
            zirvo::ZirvoUtils::load(app->contentWidth(), app->contentHeight());
            zirvo::ListViewBackup::load();
            legacy::loadDialogMessage();
            Application::get();
            setTouchBlocker(std::make_unique<TouchBlocker>(app->stage().top()));
            // The key listener keeps a reference to this local router, so it has to stay in a
            // scope that lasts until run() has returned.
            BackKeyRouter router;
            app->input().addKeyListener(
                [&router](engine::KeyEvent& key) { return router.handle(key); });
            // Both atlases must be loaded before the scene is entered, because its pages fetch
            // sprites and build the bitmap font while they are created.
            zirvo::TextureManager::loadAtlas("compressable1", true);
            zirvo::TextureManager::loadAtlas("glyphs");
            app->scenes().registerScene(kScene,
                                        [page] { return std::make_shared<AuxGallery>(page); });
            app->scenes().gotoScene(kScene);
            code = app->run();
            // Dialogs, touch blocker and utilities are taken down while the app still exists; the
            // blocker, for one, was built on the app's stage.
            legacy::Dialog::reset();
            setTouchBlocker(nullptr);
            zirvo::ZirvoUtils::reset();
        }
    }
    std::error_code ec;
    // Removes the links themselves and does not follow them, so the real resources stay untouched.
    // The error code keeps a failed clean-up from throwing and changing the exit code.
    fs::remove_all(*resources, ec);
    return code;
}
