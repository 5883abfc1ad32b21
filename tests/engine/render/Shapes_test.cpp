// Every kind of display object drawn, checked by probing pixels.
#include <functional>

#include "RenderFixture.h"

namespace rendertest {
namespace {

using namespace engine;

// One object to draw and the pixels it should give. make is a function because picture paths such
// as halves exist only once the fixture's SetUp has run, which is also why it receives the
// fixture.
struct Case {
    std::string name;
    std::function<ObjectPtr(const RenderTest&)> make;
    std::vector<Probe> probes;
};

class ShapesTest : public RenderTest {
  protected:
    // The stage is emptied before each case, so a case sees only its own object on the black
    // background. The name goes into the failure message to tell the cases apart.
    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            stage->removeAllChildren();
            stage->insert(c.make(*this));
            render();
            expectProbes(c.probes, c.name);
        }
    }
};

template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> o, float x, float y) {
    o->x = x;
    o->y = y;
    return o;
}

std::shared_ptr<Rect> rect(float w, float h, Color c, float radius = 0) {
    auto r = Rect::create(w, h, radius);
    r->fill = c;
    return r;
}

// Centres the image in the 200 x 200 window; at 100 x 100 it covers 50..150 both ways.
std::shared_ptr<Image> image(const std::string& file, float w, float h) {
    return placed(Image::create(file, w, h), 100, 100);
}

TEST_F(ShapesTest, EachKindDrawsInsideItsShapeAndNothingOutside) {
    runCases({
        {"rect",
         [](const RenderTest&) {
             return placed(rect(100, 50, {1, 0, 0, 1}), 100, 100);
         },
         {{100, 100, kRed}, {55, 80, kRed}, {100, 130, kBlack}, {45, 100, kBlack}}},
        {"rounded rect",
         [](const RenderTest&) {
             // The corner's arc has its centre at (80,80). The probe at (53,53) is about 38 away
             // from it, beyond the radius of 30, so it must be black although it lies within the
             // square.
             return placed(rect(100, 100, {0, 1, 0, 1}, 30), 100, 100);
         },
         {{100, 100, kGreen}, {52, 100, kGreen}, {53, 53, kBlack}, {147, 147, kBlack}}},
        {"circle",
         [](const RenderTest&) {
             // (70,70) is about 42 from the centre, outside the radius of 40 but inside the
             // bounding square, so a square drawn in place of the circle would be caught.
             auto c = placed(Circle::create(40), 100, 100);
             c->fill = {0, 0, 1, 1};
             return c;
         },
         {{100, 100, kBlue}, {100, 63, kBlue}, {135, 100, kBlue}, {70, 70, kBlack}}},
        {"line",
         [](const RenderTest&) {
             // A width of 6 covers rows 17..23 along the top, so row 26 is clear. The probe at
             // (100,100) shows that the bend is not filled in.
             auto l = Line::create({{20, 20}, {180, 20}, {180, 180}}, 6);
             l->stroke = {1, 1, 1, 1};
             return l;
         },
         {{100, 20, kWhite}, {180, 100, kWhite}, {100, 26, kBlack}, {100, 100, kBlack}}},
        {"image",
         [](const RenderTest& t) { return image(t.halves, 100, 100); },
         {{60, 100, kRed}, {140, 100, kBlue}, {160, 100, kBlack}}},
        {"image with a source rectangle",
         [](const RenderTest& t) {
             auto i = image(t.halves, 100, 100);
             // Columns 10..20 of the picture are its blue half, stretched here over the whole
             // image, so no red may appear on the left.
             i->sourceRect = RectF{10, 0, 10, 20};
             return i;
         },
         {{60, 100, kBlue}, {140, 100, kBlue}}},
        {"sprite frame 2",
         [](const RenderTest& t) {
             auto s = std::make_shared<ImageSheet>(
                 t.sheet, 40, 20, std::vector<RectF>{{0, 0, 20, 20}, {20, 0, 20, 20}});
             auto sp = placed(Sprite::create(s, 2), 100, 100);
             // The 20 pixel frame grows to 80 and spans 60..140, which puts 65 and 135 just
             // inside.
             sp->xScale = sp->yScale = 4;
             return sp;
         },
         {{100, 100, kGreen}, {65, 65, kGreen}, {135, 135, kGreen}, {45, 100, kBlack}}},
    });
}

TEST_F(ShapesTest, TransformsPlaceWhatIsDrawn) {
    runCases({
        {"rotated a quarter turn",
         [](const RenderTest&) {
             auto r = placed(rect(160, 10, {1, 1, 1, 1}), 100, 100);
             r->rotation = 90;
             return r;
         },
         {{100, 30, kWhite}, {100, 170, kWhite}, {30, 100, kBlack}}},
        {"rotated 45 degrees",
         [](const RenderTest&) {
             auto r = placed(rect(200, 10, {1, 1, 1, 1}), 100, 100);
             // Positive angles turn clockwise with y pointing down, so the bar runs from top left
             // to bottom right; turned the other way it would cover (150,50).
             r->rotation = 45;
             return r;
         },
         {{150, 150, kWhite}, {50, 50, kWhite}, {150, 50, kBlack}}},
        {"mirrored",
         [](const RenderTest& t) {
             auto i = image(t.halves, 100, 100);
             i->xScale = -1;
             return i;
         },
         {{60, 100, kBlue}, {140, 100, kRed}}},
        {"anchored at its top-left corner",
         [](const RenderTest&) {
             auto r = placed(rect(40, 40, {1, 1, 1, 1}), 10, 10);
             // With the anchor at 0 the rect spans 10..50. Centred on (10,10) it would end at 30
             // and miss the probe at (48,48).
             r->anchorX = r->anchorY = 0;
             return r;
         },
         {{20, 20, kWhite}, {48, 48, kWhite}, {5, 5, kBlack}, {55, 55, kBlack}}},
        {"inside a rotated, moved group",
         [](const RenderTest&) {
             auto g = placed(Group::create(), 50, 50);
             g->rotation = 90;  // clockwise: the group's +x points down
             // The offset (50,0) turns into (0,50) and is added to the group's (50,50), giving
             // (50,100). Without the rotation the rect would be at (100,50), the black probe.
             g->insert(placed(rect(20, 20, {1, 1, 1, 1}), 50, 0));
             return g;
         },
         {{50, 100, kWhite}, {100, 50, kBlack}}},
    });
}

TEST_F(ShapesTest, ColourTintAlphaBlendAndGradient) {
    runCases({
        {"tinted image",
         [](const RenderTest& t) {
             auto i = image(t.white, 100, 100);
             // The fill multiplies the picture's colour, so white times green leaves green.
             i->fill = {0, 1, 0, 1};
             return i;
         },
         {{100, 100, kGreen}}},
        {"half alpha",
         [](const RenderTest&) {
             auto r = placed(rect(100, 100, {1, 1, 1, 1}), 100, 100);
             r->alpha = 0.5f;
             return r;
         },
         {{100, 100, {128, 128, 128, 255}}}},
        {"group alpha multiplies",
         [](const RenderTest&) {
             auto g = Group::create();
             g->alpha = 0.5f;
             auto r = placed(rect(100, 100, {1, 1, 1, 1}), 100, 100);
             // The two alphas multiply to 0.25, and 0.25 of 255 is about 64.
             r->alpha = 0.5f;
             g->insert(r);
             return g;
         },
         {{100, 100, {64, 64, 64, 255}}}},
        {"additive over normal",
         [](const RenderTest&) {
             auto g = Group::create();
             g->insert(placed(rect(100, 100, {1, 0, 0, 1}), 80, 100));
             // The rects span 30..130 and 70..170. At x = 100 they overlap and red plus green
             // makes yellow; 40 and 160 see one rect each.
             auto add = placed(rect(100, 100, {0, 1, 0, 1}), 120, 100);
             add->blendMode = BlendMode::Add;
             g->insert(add);
             return g;
         },
         {{100, 100, {255, 255, 0, 255}}, {40, 100, kRed}, {160, 100, kGreen}}},
        {"additive inherited from the group",
         [](const RenderTest&) {
             auto g = Group::create();
             g->insert(placed(rect(100, 100, {1, 0, 0, 1}), 80, 100));
             auto sub = Group::create();
             // Only the group is set to Add. The blue rect keeps its own setting, so magenta
             // appears only if the mode is passed down.
             sub->blendMode = BlendMode::Add;
             sub->insert(placed(rect(100, 100, {0, 0, 1, 1}), 120, 100));
             g->insert(sub);
             return g;
         },
         {{100, 100, {255, 0, 255, 255}}}},
        {"vertical gradient",
         [](const RenderTest&) {
             auto r = placed(rect(100, 100, {1, 1, 1, 1}), 100, 100);
             r->gradient = Gradient{{1, 0, 0, 1}, {0, 0, 1, 1}};
             return r;
         },
         // Rows 51 and 149 of a rect spanning rows 50..150.
         {{100, 51, {252, 0, 3, 255}},
          {100, 100, {128, 0, 128, 255}},
          {100, 149, {3, 0, 252, 255}}}},
        {"stroked rect",
         [](const RenderTest&) {
             auto r = placed(rect(100, 100, {1, 0, 0, 1}), 100, 100);
             r->stroke = {1, 1, 1, 1};
             // The stroke is centred on the edge: 3 pixels to each side of x = 50 gives 47..53, so
             // 45 is still background and 56 is already fill.
             r->strokeWidth = 6;
             return r;
         },
         {{100, 100, kRed},
          {50, 100, kWhite},
          {100, 149, kWhite},
          {45, 100, kBlack},
          {56, 100, kRed}}},
        {"stroked circle",
         [](const RenderTest&) {
             auto c = placed(Circle::create(40), 100, 100);
             c->fill = {0, 0, 1, 1};
             c->stroke = {1, 1, 1, 1};
             // The ring reaches from 37 to 43 pixels from the centre, so the probe 46 pixels out
             // is black.
             c->strokeWidth = 6;
             return c;
         },
         {{100, 100, kBlue}, {140, 100, kWhite}, {100, 60, kWhite}, {146, 100, kBlack}}},
        {"rect filled with an image and tinted",
         [](const RenderTest& t) {
             auto r = placed(rect(100, 100, {1, 1, 1, 1}), 100, 100);
             r->fillImage = t.halves;
             return r;
         },
         {{60, 100, kRed}, {140, 100, kBlue}}},
        {"circle filled with an image",
         [](const RenderTest& t) {
             auto c = placed(Circle::create(50), 100, 100);
             // The picture is stretched over the circle's square and cut to its outline: (55,55)
             // is about 64 from the centre, beyond the radius of 50.
             c->fillImage = t.halves;
             c->fill = {1, 1, 1, 1};
             return c;
         },
         {{70, 100, kRed}, {130, 100, kBlue}, {55, 55, kBlack}}},
    });
}

// Each case would paint (100,100) if its one hiding condition were ignored. The missing file
// belongs here too: it must leave the background alone and not fall back to a plain white quad.
TEST_F(ShapesTest, HiddenObjectsDrawNothing) {
    runCases({
        {"invisible",
         [](const RenderTest&) {
             auto r = placed(rect(100, 100, {1, 1, 1, 1}), 100, 100);
             r->isVisible = false;
             return r;
         },
         {{100, 100, kBlack}}},
        {"alpha 0",
         [](const RenderTest&) {
             auto r = placed(rect(100, 100, {1, 1, 1, 1}), 100, 100);
             r->alpha = 0;
             return r;
         },
         {{100, 100, kBlack}}},
        {"inside an invisible group",
         [](const RenderTest&) {
             auto g = Group::create();
             // The rect itself stays visible, so the black probe shows that hiding a group hides
             // what is in it.
             g->isVisible = false;
             g->insert(placed(rect(100, 100, {1, 1, 1, 1}), 100, 100));
             return g;
         },
         {{100, 100, kBlack}}},
        {"scaled to zero",
         [](const RenderTest&) {
             auto r = placed(rect(100, 100, {1, 1, 1, 1}), 100, 100);
             // A zero scale on one axis is enough, as it flattens the rect to no area.
             r->yScale = 0;
             return r;
         },
         {{100, 100, kBlack}}},
        {"image of a missing file",
         [](const RenderTest& t) { return image(t.white + ".missing", 100, 100); },
         {{100, 100, kBlack}}},
    });
}

}  // namespace
}  // namespace rendertest
