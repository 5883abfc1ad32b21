/*
 * Builds the bar at the top of a scene: a dimmed strip with an optional title, back button and gem
 * balance. Parts not asked for stay null. Positions count from the bar's middle, and sizes are
 * scaled by the device scale. The bar does not navigate; it sends "goBack" to its listeners.
 */
#include "frame/TopBar.h"

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/TextureManager.h"
#include "frame/Application.h"

std::shared_ptr<TopBar> TopBar::create(const TopBarParams& params) {
    const float ds = zirvo::kit::deviceScale();
    auto& app = Application::get();
    const float w = app.config.contentWidth;
    auto t = std::make_shared<TopBar>();
    t->x = zirvo::kit::contentWidth() / 2;
    t->y = 40 * ds;

    t->bar = engine::Rect::create(w, kHeight * ds);
    t->bar->fill = {0, 0, 0, 0.3f};
    t->insert(t->bar);

    if (params.title) {
        t->title = engine::Text::create(*params.title, app.appFont.medium, 25 * ds);
        t->title->fill = {1, 1, 1, 1};
        t->insert(t->title);
    }

    if (params.showBackButton) {
        auto face = engine::Group::create();
        auto arrow = zirvo::TextureManager::getSprite("btn_back.png");
        auto text = engine::Text::create("Back", app.appFont.regular, 22 * ds);
        text->fill = {1, 1, 1, 1};
        face->insert(arrow);
        face->insert(text);
        alignRelative(*arrow, *text, 20 * ds);
        t->backButton = zirvo::ActionZoomButton::create({.normal = face});
        t->insert(t->backButton);
        // Set once the button exists, as its width is needed: with w 640, scale 1 and a button 100
        // wide, x is -320 + 50 + 20 = -250.
        t->backButton->x = -w / 2 + t->backButton->contentBounds().width() / 2 + 20 * ds;
        // The bar owns the button and the button its listener, so a shared pointer here would form
        // a cycle and the bar would never be freed.
        std::weak_ptr<TopBar> weak = t;
        t->backButton->addEventListener("performAction", [weak](const zirvo::WidgetEvent&) {
            if (auto bar = weak.lock()) bar->dispatchEvent({.name = "goBack"});
        });
    }

    if (params.showZirvo) {
        t->zirvo = engine::Group::create();
        auto plate = engine::Rect::create(130 * ds, 36 * ds, 18 * ds);
        plate->fill = {0, 0, 0, 0.5f};
        t->zirvo->insert(plate);
        auto gem = zirvo::TextureManager::getObject("icon_zirvo_big.png", std::nullopt, 48 * ds);
        // Half the plate's width of 130, which puts the gem at its left end.
        gem->x = -65 * ds;
        t->zirvo->insert(gem);
        t->zirvoText = engine::Text::create(app.getZirvoForDisplay(), app.appFont.regular, 20 * ds);
        t->zirvoText->fill = {1, 1, 1, 1};
        t->zirvo->insert(t->zirvoText);
        t->insert(t->zirvo);
        // Measured after all parts are in, since the gem and text count towards the width.
        t->zirvo->x = w / 2 - t->zirvo->contentBounds().width() / 2 - 20 * ds;
    }

    zirvo::Edges top{.top = 0};
    alignWithOrigin(*t, top);
    return t;
}

// The text is set once at creation, so this must be called after the balance changes. It does
// nothing on a bar without the gem display.
void TopBar::updateZirvoValue() {
    if (zirvoText) zirvoText->setText(Application::get().getZirvoForDisplay());
}
