// Frames drawn only where they changed: the surface then holds exactly the
// pixels of a frame drawn whole, and a small change draws a small area.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/sdl_backend.h"
#include "render_fixture.h"

namespace render_test {
namespace {

/// A round candy with a soft gradient and anti-aliased edges.
const std::string kCandySvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\"><defs>"
    "<radialGradient id=\"g\" cx=\"35%\" cy=\"35%\" r=\"70%\"><stop offset=\"0\" stop-color=\"#ffe0f0\"/>"
    "<stop offset=\"1\" stop-color=\"#c01060\"/></radialGradient></defs>"
    "<circle cx=\"5\" cy=\"5\" r=\"4.6\" fill=\"url(#g)\"/></svg>";

/// A board of candies over a backdrop, a turned candy, a scaled PNG, a photo
/// (drawn scaled at fractional positions), a clock text, fills and a clipped
/// scroll view: every kind of drawing the renderer records.
class ChangedAreasTest : public RenderTest {
protected:
    // Opens a fresh engine, lays out the whole scene and keeps pointers to the parts the tests
    // change. The pointers last until the next TearDown. candies is appended to, so a caller that
    // builds a second time has to clear it first.
    void Build() {
        Open();
        WritePicture("Candy", kCandySvg);
        WritePicture("Stripe", SplitSvg("#20c020", "#f0f040", false));
        ASSERT_TRUE(SavePng(RgbImage{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255}},
                            (dir_ / "pictures" / "Flag.png").string()));
        AddCamera(4, {0.2f, 0.3f, 0.4f, 1});
        SceneObject& back = AddCanvas(-1);
        // Translucent, so what lies behind it shows. An area drawn again has to start from the
        // background, or the backdrop would be blended over its own earlier pixels.
        backdrop = &AddImage(back, {0, -20}, {420, 300}, {1, 1, 1, 0.25f});
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                // Stored row by row from the top left: candies[5] is the second in the second row,
                // candies[15] the one at the bottom right.
                candies.push_back(&AddSprite("Candy", {-1.5f + col, 0.9f - row * 0.9f}, {0.9f, 0.9f}));
            }
        }
        // Turned by 20 degrees, its box reaches down to about y = 1.24, while the top of
        // candies[0] below it is at 1.35. The boxes overlap, so a change to one also draws part of
        // the other.
        turned = &AddSprite("Stripe", {-1.5f, 1.75f}, {0.8f, 0.8f});
        turned->object().localRotation = 20;
        flag = &AddSprite("Flag", {1.3f, 1.9f}, {1.1f, 0.7f});
        flag->object().localPosition.x += 0.004f;                         // off the pixel grid
        overFlag = &AddSprite("Candy", {1.65f, 1.75f}, {0.3f, 0.3f}, 1);  // on the flag's corner

        SceneObject& canvas = AddCanvas();
        SceneObject& clockObject = scene().CreateObject("Clock", &canvas);
        clockObject.localPosition = {0, 350, 0};
        clockObject.rectSize = {200, 50};
        clock = &clockObject.AddComponent<TextElement>();
        clock->text = "00:59";
        clock->fontSize = 30;
        badge = &AddImage(canvas, {-180, -300}, {60, 40}, {0.9f, 0.5f, 0.1f, 1});
        // A fractional size and, with the 0.3 below, a fractional position, so the edges of the
        // photo fall between pixels.
        ImageElement& frameOfPhoto = AddImage(canvas, {150, -300}, {97.5f, 61.3f}, {0, 0, 0, 0});
        frameOfPhoto.object().localPosition.x += 0.3f;
        photo = &frameOfPhoto.object().AddComponent<TextureElement>();
        photo->SetTexture(std::make_shared<RgbImage>(RgbImage{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250}}));
        SceneObject& view = scene().CreateObject("View", &canvas);
        view.localPosition = {0, -310, 0};
        view.rectSize = {120, 60};
        view.AddComponent<ScrollView>();
        // Reaches past the 120x60 view on the left, top and bottom: x runs from -75 where the view
        // starts at -60. The clip must hold in a partly drawn frame too.
        scrolled = &AddImage(view, {-40, 0}, {70, 70}, {0.3f, 0.9f, 0.5f, 1});

        Frame();
        Frame();  // settled: the pictures have their own rasters
    }

    // Adds up the areas one by one, so a pixel in two rectangles counts twice.
    static long long Covered(const std::vector<SDL_Rect>& areas) {
        long long sum = 0;
        for (const SDL_Rect& r : areas) sum += static_cast<long long>(r.w) * r.h;
        return sum;
    }

    std::vector<PictureDrawer*> candies;
    PictureDrawer* turned = nullptr;
    PictureDrawer* flag = nullptr;
    PictureDrawer* overFlag = nullptr;
    TextElement* clock = nullptr;
    ImageElement* backdrop = nullptr;
    ImageElement* badge = nullptr;
    ImageElement* scrolled = nullptr;
    TextureElement* photo = nullptr;
};

// One case of the test below: apply alters the scene that Build has just made, and small says
// whether the area limit is checked.
struct Change {
    const char* name;
    std::function<void()> apply;
    bool small;  // draws well under a tenth of the frame
};

// Each change is drawn twice, first over the kept pixels of the frame before and then whole. The
// two captures must match in every byte, so an area chosen too small shows up as wrong pixels.
TEST_F(ChangedAreasTest, AFrameDrawnWhereItChangedEqualsTheWholeFrame) {
    // The functions capture the fixture, not the objects. They read the pointers when they run,
    // after Build has set them anew.
    const std::vector<Change> changes = {
        {"a candy turns", [this] { candies[5]->object().localRotation = 8; }, true},
        {"the turned candy turns on", [this] { turned->object().localRotation = 27; }, true},
        {"the turned candy's neighbour is tinted",
         [this] {
             candies[0]->color = {1, 0.6f, 0.6f, 1};
         },
         true},
        {"the clock ticks", [this] { clock->text = "00:58"; }, true},
        {"a candy is hidden", [this] { candies[6]->object().SetActive(false); }, true},
        {"a candy moves across another", [this] { candies[9]->object().localPosition.x += 0.63f; }, true},
        {"a candy fades and is tinted",
         [this] {
             candies[3]->color = {1, 0.5f, 0.5f, 0.6f};
         },
         true},
        {"the scaled picture moves a little", [this] { flag->object().localPosition.y += 0.013f; }, true},
        {"a candy over a corner of the scaled picture is tinted",
         [this] {
             overFlag->color = {0.6f, 0.6f, 1, 1};
         },
         true},
        {"an element moves over a corner of the photo",
         [this] {
             badge->object().localPosition = {110, -280, 0};
         },
         true},
        {"the photo is replaced",
         [this] {
             photo->SetTexture(std::make_shared<RgbImage>(RgbImage{1, 2, {10, 200, 30, 200, 30, 10}}));
         },
         true},
        {"a clipped element moves", [this] { scrolled->object().localPosition.x += 37; }, true},
        {"a fill changes colour",
         [this] {
             badge->color = {0.1f, 0.4f, 0.9f, 0.7f};
         },
         true},
        {"the backdrop behind the board fades", [this] { backdrop->color.a = 0.4f; }, false},
        {"the background colour changes",
         [this] {
             scene().mainCamera()->background = {0.3f, 0.3f, 0.3f, 1};
         },
         false},
        // Last: the toast stays up into the cases after it.
        {"the toast appears", [this] { services_.toasts.Show("Level 1", 2); }, true},
    };
    const long long frameArea = static_cast<long long>(kReferenceFrame.width) * kReferenceFrame.height;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each case starts from a fresh engine. TearDown runs here even before the first Build,
        // and the test framework calls it again at the end, so it has to stand repeated calls.
        TearDown();
        // The old pointers died with the engine, and Build only appends: without this, candies[5]
        // would still be the one from the first case.
        candies.clear();
        Build();
        change.apply();
        const RgbImage partial = Frame();
        ASSERT_TRUE(engine_->frameDrawn());
        const long long drawn = Covered(renderer().lastAreas());
        EXPECT_GT(drawn, 0);
        if (change.small) {
            EXPECT_LT(drawn, frameArea / 10);
        }
        // Nothing in the scene changes; this alone makes the next frame be drawn whole.
        renderer().Invalidate();
        const RgbImage whole = Frame();
        // Guards the comparison: had the second frame been partial as well, equal pixels would
        // prove nothing.
        ASSERT_EQ(Covered(renderer().lastAreas()), frameArea);
        ASSERT_EQ(partial.pixels.size(), whole.pixels.size());
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < whole.height; ++y) {
            for (int x = 0; x < whole.width; ++x) {
                // Three bytes a pixel, row after row: in an image 100 wide, pixel (2, 1) starts at
                // byte 306.
                const std::size_t i = (static_cast<std::size_t>(y) * whole.width + x) * 3;
                if (std::equal(whole.pixels.begin() + i, whole.pixels.begin() + i + 3, partial.pixels.begin() + i))
                    continue;
                // Counts each wrong pixel but keeps the place of the first only, so a failure
                // gives one message and not thousands.
                if (wrong++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels differ from the whole frame, the first at (" << firstX << ", " << firstY << ")";
    }
}

// Areas add up over several frames until TakeDrawnAreas hands them out and starts again from
// nothing. That way an owner that presents less often than it draws misses no change.
TEST_F(ChangedAreasTest, DrawnAreasGatherUntilTheOwnerTakesThem) {
    Build();
    // Throws away what the frames in Build gathered.
    renderer().TakeDrawnAreas();
    renderer().DrawAgain();
    EXPECT_TRUE(renderer().lastAreas().empty()) << "the same frame draws nothing";
    SdlRenderer::DrawnAreas none = renderer().TakeDrawnAreas();
    EXPECT_FALSE(none.whole);
    EXPECT_TRUE(none.rects.empty());

    // Two changes far apart, drawn in two frames before one presen
    clock->text = "00:58";
    Frame();
    // At the bottom right of the board, far from the clock at the top.
    candies[15]->color = {0.5f, 1, 0.5f, 1};
    Frame();
    SdlRenderer::DrawnAreas two = renderer().TakeDrawnAreas();
    EXPECT_FALSE(two.whole);
    // One box around both changes would cover most of the height between them, and the limit on
    // the next line would not hold.
    ASSERT_EQ(two.rects.size(), 2u) << "the clock and the candy are separate areas";
    EXPECT_LT(Covered(two.rects), kReferenceFrame.width * kReferenceFrame.height / 10);
    EXPECT_TRUE(renderer().TakeDrawnAreas().rects.empty()) << "taken once";

    renderer().Invalidate();
    Frame();
    EXPECT_TRUE(renderer().TakeDrawnAreas().whole);

    // A target that does not keep its pixels is drawn whole every frame.
    renderer().SetKeepsPixels(false);
    clock->text = "00:57";
    Frame();
    EXPECT_TRUE(renderer().TakeDrawnAreas().whole);
    // A second change, as the first frame after the switch could be whole for the switch alone.
    clock->text = "00:56";
    Frame();
    EXPECT_TRUE(renderer().TakeDrawnAreas().whole);
}

// One way of placing the copies: all six get this angle, size and flip, and differ only in place
// and tint.
struct TurnCase {
    const char* name;
    float angle;
    float size;  // world units
    bool flipped;
};

// Copies of one picture with the same turn can share the turned pixels. The test draws them once
// that way and once from six pictures with the same content, where nothing can be shared, and
// wants the same frame.
TEST_F(RenderTest, CopiesOfOnePictureTurnedAlikeLookAsIfEachWereTurnedAlone) {
    // The 45 degree case needs the largest box: a picture 0.6 wide takes about 0.85.
    const std::vector<TurnCase> cases = {{"a wiggle", 7.5f, 0.58f, false},
                                         {"the other way", -11.25f, 0.58f, false},
                                         {"a quarter turn", 90, 0.6f, false},
                                         {"half of that, the widest box", 45, 0.6f, false},
                                         {"flipped, not turned", 0, 0.6f, true},
                                         {"a larger candy, flipped", 31, 0.913f, true},
                                         {"a size between pixels", 3.3f, 0.5737f, false}};
    // Mostly off the pixel grid, so the copies land on different fractions of a pixel.
    const std::vector<Vec2> places = {{-1.5f, 1},      {-0.4137f, 1.0049f}, {0.6f, 0.98f},
                                      {-1.2f, -0.33f}, {0.255f, -0.5f},     {1.4f, -1.75f}};
    // Read by the same index as places, so both lists need the same length. White ones stand among
    // tinted and translucent ones, since a tint must not leak from one copy to the next.
    const std::vector<Color> tints = {{0.7f, 0.9f, 1, 0.5f}, Color::White(),        {0.7f, 0.9f, 1, 1},
                                      Color::White(),        {1, 0.4f, 0.4f, 0.8f}, Color::White()};
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn from one picture (one shared turn), then each from a picture of its own.
        RgbImage frames[2];
        std::uint64_t shared[2]{};
        // Pass 0 names each sprite Candy; pass 1 names them Candy0 to Candy5.
        for (int own = 0; own < 2; ++own) {
            TearDown();
            Open();
            AddCamera(4, {0.25f, 0.2f, 0.3f, 1});
            for (std::size_t i = 0; i < places.size(); ++i) {
                const std::string name = own ? "Candy" + std::to_string(i) : "Candy";
                WritePicture(name, kCandySvg);
                PictureDrawer& candy = AddSprite(name, places[i], {c.size, c.size});
                candy.color = tints[i];
                candy.object().localRotation = c.angle;
                if (c.flipped) candy.object().localScale = {-1, 1, 1};
            }
            Frame();
            renderer().Invalidate();
            frames[own] = Frame();  // drawn whole again, from the pictures' rasters
            ASSERT_TRUE(engine_->frameDrawn());
            // Read here because the next TearDown takes the renderer with it.
            shared[own] = renderer().sharedTurnCount();
        }
        // Without these two checks the pixels could also match because neither pass shared a turn,
        // or both did.
        EXPECT_GT(shared[0], 0u) << "the copies shared a turn";
        EXPECT_EQ(shared[1], 0u);
        // Compared inside EXPECT_TRUE so that a failure does not print the pixel lists.
        EXPECT_TRUE(frames[0].pixels == frames[1].pixels) << "the shared turn changed pixels";
    }
}

}  // namespace
}  // namespace render_test
