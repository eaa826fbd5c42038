// Headless frames checked at probe pixels: placement, order, colour, clipping.
#include <SDL_image.h>

#include <algorithm>

#include "backends/sdl/sdl_backend.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// Channels are at 0 or 255, so solid shapes in these colours can be compared with no tolerance,
// and a blended edge pixel shows up as a failure.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};

// Canvas positions count from the centre with y up, while frame pixels count from the top left
// with y down. The centre therefore lands at x 240 + 40 = 280 and y 400 - 100 = 300.
TEST_F(RenderTest, ImageElementFillsItsRectangleAndNothingElse) {
    Open();
    AddCamera();
    SceneObject& canvas = AddCanvas();
    // 100 x 60 reference pixels, centred 40 px right of and 100 px above the centre.
    AddImage(canvas, {40, 100}, {100, 60}, {1, 0, 0, 1});
    RgbImage frame = Frame();
    ASSERT_EQ(frame.width, kReferenceFrame.width);
    ASSERT_EQ(frame.height, kReferenceFrame.height);
    // The rectangle spans x 230..329 and y 270..329 of the frame.
    EXPECT_TRUE(HasColor(frame, 280, 300, kRed));
    EXPECT_TRUE(HasBox(frame, 230, 270, 329, 329, kRed, kBlack));
}

TEST_F(RenderTest, HalfTransparentWhiteOverBlackIsMidGrey) {
    Open();
    AddCamera(4, Color::Black());
    AddImage(AddCanvas(), {0, 0}, {200, 200}, {1, 1, 1, 0.5f});
    // Half of 255 is 127.5, which may round either way; the tolerance takes that up.
    EXPECT_TRUE(HasColor(Frame(), 240, 400, {128, 128, 128}, 2));
}

TEST_F(RenderTest, CameraBackgroundFillsTheWholeFrameAtReferenceSize) {
    Open();
    AddCamera(4, {0.2f, 0.4f, 0.6f, 1});
    RgbImage frame = Frame();
    // The background's channels times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    const Rgb bg{51, 102, 153};
    for (auto [x, y] : {std::pair{0, 0}, {479, 0}, {0, 799}, {479, 799}, {240, 400}}) {
        EXPECT_TRUE(HasColor(frame, x, y, bg, 1)) << "no letterbox expected at 480x800";
    }
}

// An output size and the rectangle the 480 x 800 frame should take in it. The smaller of the two
// ratios sets the scale: 1080 x 1920 gives 2.25 across and 2.4 down, so the frame is 1080 x 1800
// and (1920 - 1800) / 2 = 60 rows are left above it.
struct LetterboxCase {
    int width, height;
    int frameX, frameY, frameW, frameH;
    // GoogleTest finds this through the argument's type and prints the size in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const LetterboxCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }
};

class LetterboxTest : public RenderTest, public ::testing::WithParamInterface<LetterboxCase> {};

// Checks opposite corners of the frame, the bar pixel directly beside it, and a square at the
// centre whose size shows that the contents scale along with the frame.
TEST_P(LetterboxTest, FrameKeepsItsAspectBetweenDarkBars) {
    const LetterboxCase c = GetParam();
    Open(c.width, c.height);
    AddCamera(4, {0.2f, 0.4f, 0.6f, 1});
    // A red square of 40 reference pixels at the frame's centre.
    AddImage(AddCanvas(), {0, 0}, {40, 40}, {1, 0, 0, 1});
    RgbImage frame = Frame();
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    const Rgb bar{SdlRenderer::kBarColor.r, SdlRenderer::kBarColor.g, SdlRenderer::kBarColor.b};
    const Rgb bg{51, 102, 153};
    EXPECT_TRUE(HasColor(frame, c.frameX, c.frameY, bg, 1));
    EXPECT_TRUE(HasColor(frame, c.frameX + c.frameW - 1, c.frameY + c.frameH - 1, bg, 1));
    // Probed only when there is a bar on this side; with frameX 0 the probe would be at x -1,
    // which HasColor reports as a failure.
    if (c.frameX > 0) {
        EXPECT_TRUE(HasColor(frame, c.frameX - 1, c.height / 2, bar, 0));
    }
    if (c.frameY > 0) {
        EXPECT_TRUE(HasColor(frame, c.width / 2, c.frameY - 1, bar, 0));
    }
    // The square scales with the frame.
    const float scale = c.frameW / 480.0f;
    const int cx = c.frameX + c.frameW / 2, cy = c.frameY + c.frameH / 2;
    // Half the square's side in output pixels. At 1080 x 1920 it is 20 * 2.25 = 45 around (540,
    // 960), so the square spans x 495..584.
    const int half = static_cast<int>(20 * scale);
    EXPECT_TRUE(HasColor(frame, cx, cy, kRed, 0));
    // The probes keep a pixel's distance from the edges, so rounding at odd scales does not
    // matter: in the 1080 x 1920 case x 496 must be red and x 586 must be background.
    EXPECT_TRUE(HasColor(frame, cx - half + 1, cy - half + 1, kRed, 0));
    EXPECT_TRUE(HasColor(frame, cx + half + 1, cy, bg, 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxTest,
                         ::testing::Values(LetterboxCase{960, 800, 240, 0, 480, 800},       // bars left and right
                                           LetterboxCase{480, 1000, 0, 100, 480, 800},      // bars above and below
                                           LetterboxCase{960, 1600, 0, 0, 960, 1600},       // twice the size
                                           LetterboxCase{1080, 1920, 0, 60, 1080, 1800}));  // a phone

// A screen's background and its veils go on around the frame; nothing else
// leaves it.
TEST_F(RenderTest, ElementsThatFillTheScreenCoverTheOutputAroundTheFrame) {
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> probes;  // around the frame
    };
    // The direction of the split matches the bars under test, so the two bars of a layout should
    // come out in different colours and a swapped or repeated picture is noticed.
    WritePicture("split_lr", SplitSvg("#ff0000", "#0000ff", false));
    WritePicture("split_tb", SplitSvg("#ff0000", "#0000ff", true));
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    // Both layouts run in one test, each with a backend and engine of its own; the TearDown at the
    // end of the loop makes room for the next Open.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "bars left and right" : "bars above and below");
        Open(wide ? 960 : 480, wide ? 800 : 1000);
        AddCamera(4, {0.2f, 0.4f, 0.6f, 1});
        SceneObject& canvas = AddCanvas();
        AddImage(canvas, {0, 0}, {480, 800}, Color::White(), wide ? "split_lr" : "split_tb")
            .object()
            .AddComponent<FillsScreen>();
        // A small square that does not fill the screen stays in the frame.
        AddImage(canvas, {-230, 390}, {20, 20}, {0, 1, 0, 1});
        RgbImage frame = Frame();
        if (wide) {
            // The frame spans x 240..719: beside it the picture is mirrored,
            // so red meets red at its left edge and blue meets blue at its
            // right (a copy side by side would put blue beside the red).
            EXPECT_TRUE(HasColor(frame, 250, 400, red));
            // Mirrored about the frame's left edge, x 230 shows what x 249 shows. The bar is 240
            // pixels wide, just the width of the red half, so it is red right out to x 10.
            EXPECT_TRUE(HasColor(frame, 230, 400, red));
            EXPECT_TRUE(HasColor(frame, 10, 400, red));
            EXPECT_TRUE(HasColor(frame, 710, 400, blue));
            EXPECT_TRUE(HasColor(frame, 730, 400, blue));
            EXPECT_TRUE(HasColor(frame, 950, 400, blue));
            EXPECT_TRUE(HasColor(frame, 235, 5, red)) << "the square is clipped to the frame";
        } else {
            // The frame spans y 100..899: the picture scaled to cover the
            // whole output, red above and blue below.
            EXPECT_TRUE(HasColor(frame, 240, 50, red));
            // Scaled to cover, the picture still changes colour at the middle of the output, y
            // 500, so both bars are of one colour.
            EXPECT_TRUE(HasColor(frame, 10, 2, red));
            EXPECT_TRUE(HasColor(frame, 240, 950, blue));
            EXPECT_TRUE(HasColor(frame, 470, 997, blue));
            EXPECT_TRUE(HasColor(frame, 5, 95, red)) << "the square is clipped to the frame";
        }
        // The square's centre is (10, 10) in the frame, so it fills the frame's top left 20 x 20
        // pixels: from (240, 0) with side bars and from (0, 100) with bars above and below. The
        // probes just outside that corner had to stay red.
        EXPECT_TRUE(HasColor(frame, wide ? 245 : 5, wide ? 5 : 105, {0, 255, 0}));

        // A veil that fills the screen dims the bars as it dims the frame.
        auto& veil = AddImage(canvas, {0, 0}, {480, 800}, Color::Black(0.5f));
        // Without this component the veil would end at the frame and the bars would keep their
        // full brightness.
        veil.object().AddComponent<FillsScreen>();
        frame = Frame();
        // Half-transparent black halves 255 to about 128. This probe lies in the right or the
        // bottom bar.
        EXPECT_TRUE(HasColor(frame, wide ? 950 : 240, wide ? 400 : 950, {0, 0, 128}, 2));
        EXPECT_TRUE(HasColor(frame, wide ? 250 : 240, wide ? 400 : 50, {128, 0, 0}, 2));
        // Hidden, it leaves the bars bright again.
        veil.object().SetActive(false);
        EXPECT_TRUE(HasColor(Frame(), wide ? 950 : 240, wide ? 400 : 950, blue));
        // Called by hand so the engine goes before the backend whose services it uses. GoogleTest
        // calls it once more after the test, when both pointers are already null and resetting
        // them does nothing.
        TearDown();
    }
}

// Saves a captured frame, loads it back through SDL_image and compares all pixels, which ties the
// other tests' captures to what a saved file would show.
TEST_F(RenderTest, CaptureMatchesTheSavedPng) {
    Open();
    AddCamera(4, {0.2f, 0.4f, 0.6f, 1});
    AddImage(AddCanvas(), {-100, 200}, {50, 50}, {1, 0.5f, 0, 1});
    RgbImage frame = Frame();
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(SavePng(frame, path));
    // A finished save leaves no temporary file beside the picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    SdlPtr<SDL_Surface> loaded(IMG_Load(path.c_str()));
    ASSERT_TRUE(loaded) << IMG_GetError();
    ASSERT_EQ(loaded->w, frame.width);
    ASSERT_EQ(loaded->h, frame.height);
    // The loader may return another pixel layout, so both sides are brought to three bytes per
    // pixel in the order red, green, blue.
    SdlPtr<SDL_Surface> rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0));
    ASSERT_TRUE(rgb);
    for (int y = 0; y < rgb->h; ++y) {
        // SDL may pad its rows, so they are stepped by pitch, while the captured image packs its
        // rows at width * 3 bytes. Comparing the two as single blocks would fail on the padding.
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
        ASSERT_TRUE(std::equal(row, row + frame.width * 3, frame.pixels.begin() + y * frame.width * 3)) << "row " << y;
    }
}

TEST_F(RenderTest, SavePngRefusesAnEmptyImageOrAMissingFolder) {
    RgbImage empty;
    EXPECT_FALSE(SavePng(empty, (dir_ / "empty.png").string()));
    RgbImage one{1, 1, {1, 2, 3}};
    EXPECT_FALSE(SavePng(one, (dir_ / "no" / "such" / "folder.png").string()));
    // The same pixel saves well into an existing folder, so the refusal above was due to the
    // missing folder and not to the image.
    EXPECT_TRUE(SavePng(one, (dir_ / "one.png").string()));
}

TEST_F(RenderTest, PictureDrawerIsPlacedByTheCameraAndDrawnUnscaled) {
    Open();
    WritePicture("Blue", SolidSvg("#0000ff"));
    AddCamera(4);  // 8 world units over 800 pixels: 100 pixels per unit
    // World y points up, so -0.5 units puts the centre 50 pixels below the middle of the frame.
    // The drawn size comes from the drawer, 1 unit or 100 pixels, and not from the 10 x 10 of the
    // SVG.
    AddSprite("Blue", {1, -0.5f});
    RgbImage frame = Frame();
    // Centre at (340, 450); the square spans x 290..389, y 400..499.
    EXPECT_TRUE(HasColor(frame, 340, 450, kBlue, 0));
    EXPECT_TRUE(HasBox(frame, 290, 400, 389, 499, kBlue, kBlack)) << "edges land on whole pixels";
}

TEST_F(RenderTest, PictureDrawerFollowsCameraAndScale) {
    Open();
    WritePicture("Blue", SolidSvg("#0000ff"));
    Camera& camera = AddCamera(4);
    camera.object().localPosition = {-1, 0, -10};
    PictureDrawer& d = AddSprite("Blue", {0, 0}, {1, 1});
    // The object's scale multiplies the drawer's size on each axis separately: 1 * 0.5 * 100 = 50
    // pixels wide and 1 * 2 * 100 = 200 pixels tall.
    d.object().localScale = {0.5f, 2, 1};
    RgbImage frame = Frame();
    // The camera looks 1 unit left, so the sprite sits 100 px right of the
    // centre: 50 px wide (315..364), 200 px tall (300..499).
    EXPECT_TRUE(HasBox(frame, 315, 300, 364, 499, kBlue, kBlack));
}

TEST_F(RenderTest, DrawingOrderThenCreationOrderDecideWhatIsOnTop) {
    Open();
    WritePicture("Red", SolidSvg("#ff0000"));
    WritePicture("Green", SolidSvg("#00ff00"));
    WritePicture("Blue", SolidSvg("#0000ff"));
    AddCamera(4);
    // Created before the green one it overlaps, so by creation order alone it would be hidden;
    // being on top proves that the drawing order is looked at first.
    AddSprite("Red", {-1, 0}, {1, 1}, 1);  // higher order: on top of green
    AddSprite("Green", {-1, 0}, {1, 1}, 0);
    AddSprite("Green", {1, 0}, {1, 1}, 0);  // same order: the later one (blue) on top
    AddSprite("Blue", {1, 0}, {1, 1}, 0);
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, 140, 400, kRed, 0));
    EXPECT_TRUE(HasColor(frame, 340, 400, kBlue, 0));
}

TEST_F(RenderTest, CanvasesBehindAndInFrontOfTheWorld) {
    Open();
    WritePicture("Blue", SolidSvg("#0000ff"));
    AddCamera(4);
    AddSprite("Blue", {0, 0}, {2, 2});                       // 200 px square at the centre
    // The canvases are created in the order 5, -1, 0, so a renderer that went by creation would
    // fail. A negative order goes behind the world's sprites; 0 and above go in front.
    AddImage(AddCanvas(5), {0, 0}, {40, 40}, {1, 0, 0, 1});  // drawn last
    AddImage(AddCanvas(-1), {0, 0}, {kReferenceFrame.width, kReferenceFrame.height}, {0, 1, 0, 1});  // drawn first
    AddImage(AddCanvas(0), {0, 0}, {80, 80}, {1, 1, 1, 1});  // between world and order 5
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, 20, 20, kGreen, 0));
    // The probes step inwards through the nested squares: x 150 is in the sprite (140..339) but
    // left of the white square (200..279), and x 210 is in the white square but left of the red
    // one (220..259).
    EXPECT_TRUE(HasColor(frame, 240 - 90, 400, kBlue, 0));
    EXPECT_TRUE(HasColor(frame, 240 - 30, 400, kWhite, 0));
    EXPECT_TRUE(HasColor(frame, 240, 400, kRed, 0));
}

TEST_F(RenderTest, HiddenObjectsAndDisabledDrawersAreNotDrawn) {
    Open();
    WritePicture("Blue", SolidSvg("#0000ff"));
    AddCamera(4);
    // Three ways to hide something are covered: an inactive object, a disabled component and,
    // further down, an inactive parent whose child is itself still active.
    AddSprite("Blue", {-1, 0}).object().SetActive(false);
    AddSprite("Blue", {1, 0}).enabled = false;
    SceneObject& canvas = AddCanvas();
    SceneObject& panel = scene().CreateObject("Panel", &canvas);
    AddImage(panel, {0, 200}, {40, 40}, {1, 0, 0, 1});
    panel.SetActive(false);
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, 140, 400, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 340, 400, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 240, 200, kBlack, 0));
}

TEST_F(RenderTest, PngPictureIsScaledToItsDrawnSize) {
    Open();
    // 2 x 1 pixels: red | green.
    ASSERT_TRUE(SavePng(RgbImage{2, 1, {255, 0, 0, 0, 255, 0}}, (dir_ / "pictures" / "Flag.png").string()));
    AddCamera(4);
    AddSprite("Flag", {0, 0}, {2, 1});  // 200 x 100 pixels
    RgbImage frame = Frame();
    // Stretched to 100 pixels each, the two source pixels have their centres near x 190 and 290.
    // The probes lie beyond those, where smooth scaling has no second colour to mix in; near x 240
    // the result would depend on the filter.
    EXPECT_TRUE(HasColor(frame, 160, 400, kRed, 2));
    EXPECT_TRUE(HasColor(frame, 320, 400, kGreen, 2));
    EXPECT_TRUE(HasColor(frame, 240, 460, kBlack, 0));
}

TEST_F(RenderTest, OpaqueBackgroundPictureKeepsItsGradient) {
    // (The SVG rasteriser reads bare gradient coordinates as user units, so
    // bounding-box gradients give theirs in percent.)
    Open();
    WritePicture("Sky",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 480 800\"><defs>"
                 "<linearGradient id=\"g\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">"
                 "<stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"1\" stop-color=\"#0000ff\"/>"
                 "</linearGradient></defs><rect width=\"480\" height=\"800\" fill=\"url(#g)\"/></svg>");
    AddCamera(4);
    SceneObject& back = AddCanvas(-1);
    // A white tint multiplies the picture's colours by one, so the gradient must arrive unchanged.
    AddImage(back, {0, 0}, {kReferenceFrame.width, kReferenceFrame.height}, Color::White(), "Sky");
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, 10, 0, kRed, 3));
    // Halfway down, both colours contribute half of 255, hence 128 in red and blue. Cutting the
    // gradient to a few steps or losing precision would show here.
    EXPECT_TRUE(HasColor(frame, 10, 400, {128, 0, 128}, 3));
    EXPECT_TRUE(HasColor(frame, 10, 799, kBlue, 3));
}

TEST_F(RenderTest, PictureTintMultipliesColourAndAlpha) {
    Open();
    WritePicture("White", SolidSvg("#ffffff"));
    AddCamera(4, Color::Black());
    AddSprite("White", {0, 0}).color = {1, 0.5f, 0, 0.5f};
    // Tint and alpha both apply: red 255 * 1 * 0.5 is about 128, green 255 * 0.5 * 0.5 is about
    // 64, and blue is 0. The black background adds nothing.
    EXPECT_TRUE(HasColor(Frame(), 240, 400, {128, 64, 0}, 2));
}

TEST_F(RenderTest, NegativeScaleFlipsAndRotationTurnsCounterClockwise) {
    Open();
    WritePicture("LeftRed", SplitSvg("#ff0000", "#0000ff", false));  // left red, right blue
    WritePicture("TopRed", SplitSvg("#ff0000", "#0000ff", true));    // top red, bottom blue
    AddCamera(4);
    // The unflipped sprite is the reference for its mirrored neighbour. The four centres fall at
    // (140, 200), (340, 200), (140, 600) and (340, 600), and the probes sit 25 pixels off them, in
    // the middle of a half.
    AddSprite("LeftRed", {-1, 2}, {1, 1});
    AddSprite("LeftRed", {1, 2}, {1, 1}).object().localScale = {-1, 1, 1};
    AddSprite("TopRed", {-1, -2}, {1, 1}).object().localScale = {1, -1, 1};
    AddSprite("TopRed", {1, -2}, {1, 1}).object().localRotation = 90;  // top turns to the left
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, 140 - 25, 200, kRed, 0));
    EXPECT_TRUE(HasColor(frame, 140 + 25, 200, kBlue, 0));
    EXPECT_TRUE(HasColor(frame, 340 - 25, 200, kBlue, 0));
    EXPECT_TRUE(HasColor(frame, 340 + 25, 200, kRed, 0));
    EXPECT_TRUE(HasColor(frame, 140, 600 - 25, kBlue, 0));
    EXPECT_TRUE(HasColor(frame, 140, 600 + 25, kRed, 0));
    // The turned sprite gets a looser tolerance than the flipped ones, which must match exactly.
    EXPECT_TRUE(HasColor(frame, 340 - 25, 600, kRed, 4));
    EXPECT_TRUE(HasColor(frame, 340 + 25, 600, kBlue, 4));
}

// A fill setting with the last pixel that must still be painted and a neighbour that must not be,
// so a fill that is off by one pixel fails.
struct FillCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    FillMethod method;
    float amount;
    bool picture;
    Vec2 inside;  // reference pixels, origin top left
    Vec2 outside;
    friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }
};

class FillTest : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

// Runs the same fill on a plain rectangle or on a picture. Both are solid red, so the expected
// colours do not depend on which is drawn.
TEST_P(FillTest, DrawsOnlyTheFilledPart) {
    const FillCase c = GetParam();
    Open();
    WritePicture("Red", SolidSvg("#ff0000"));
    AddCamera(4);
    // A 200 x 100 image at the centre: x 140..339, y 350..449.
    ImageElement& image = AddImage(AddCanvas(), {0, 0}, {200, 100}, {1, 0, 0, 1}, c.picture ? "Red" : "");
    image.fillMethod = c.method;
    image.fillAmount = c.amount;
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, static_cast<int>(c.inside.x), static_cast<int>(c.inside.y), kRed, 0));
    EXPECT_TRUE(HasColor(frame, static_cast<int>(c.outside.x), static_cast<int>(c.outside.y), kBlack, 0));
}

// A horizontal fill grows from the left: 0.25 of 200 is 50 pixels, x 140..189. A vertical one
// grows from the bottom: 0.5 of 100 is 50 rows, y 400..449, so row 399 stays empty. An amount of 3
// stops at the full width, x 339.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillTest,
    ::testing::Values(FillCase{"HorizontalRect", FillMethod::Horizontal, 0.25f, false, {189, 400}, {190, 400}},
                      FillCase{"HorizontalPicture", FillMethod::Horizontal, 0.25f, true, {189, 400}, {190, 400}},
                      FillCase{"VerticalRect", FillMethod::Vertical, 0.5f, false, {240, 400}, {240, 399}},
                      FillCase{"VerticalPicture", FillMethod::Vertical, 0.5f, true, {240, 400}, {240, 399}},
                      FillCase{"FullIgnoresAmountWithoutMethod", FillMethod::None, 0.1f, true, {339, 449}, {340, 449}},
                      FillCase{"OverOneCountsAsOne", FillMethod::Horizontal, 3.0f, false, {339, 400}, {340, 400}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RenderTest, ZeroFillDrawsNothing) {
    Open();
    WritePicture("Red", SolidSvg("#ff0000"));
    AddCamera(4);
    SceneObject& canvas = AddCanvas();
    AddImage(canvas, {-100, 0}, {100, 100}, {1, 0, 0, 1}, "Red").fillMethod = FillMethod::Vertical;
    AddImage(canvas, {100, 0}, {100, 100}, {1, 0, 0, 1}).fillMethod = FillMethod::Horizontal;
    // All children of this canvas were made by AddImage, so the component is there for each of
    // them.
    for (auto* o : canvas.children()) o->GetComponent<ImageElement>()->fillAmount = 0;
    RgbImage frame = Frame();
    // The probes lie where a fill would begin, on the bottom row of the vertical one and near the
    // left edge of the horizontal one, so even a sliver would be seen.
    EXPECT_TRUE(HasColor(frame, 140, 449, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 291, 400, kBlack, 0));
}

TEST_F(RenderTest, ScrollViewClipsItsChildrenAndNestedClipsIntersect) {
    Open();
    AddCamera(4);
    SceneObject& canvas = AddCanvas();
    // Outer viewport 200 x 200 at the centre (x 140..339, y 300..499).
    SceneObject& outer = scene().CreateObject("Outer", &canvas);
    outer.rectSize = {200, 200};
    outer.AddComponent<ScrollView>();
    AddImage(outer, {0, 0}, {400, 400}, {1, 0, 0, 1});
    // Inner viewport overhangs the outer one to the right (x 290..389).
    SceneObject& inner = scene().CreateObject("Inner", &outer);
    inner.localPosition = {100, 0, 0};
    inner.rectSize = {100, 100};
    inner.AddComponent<ScrollView>();
    // Larger than both viewports, so what is visible of it is decided by clipping alone: the inner
    // viewport's x 290..389 cut by the outer one's 140..339 leaves 290..339.
    AddImage(inner, {0, 0}, {300, 300}, {0, 0, 1, 1});
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, 150, 310, kRed, 0));
    EXPECT_TRUE(HasColor(frame, 139, 400, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 240, 299, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 240, 500, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 300, 400, kBlue, 0));
    EXPECT_TRUE(HasColor(frame, 339, 400, kBlue, 0));
    EXPECT_TRUE(HasColor(frame, 345, 400, kBlack, 0)) << "the inner clip stays inside the outer one";
    EXPECT_TRUE(HasColor(frame, 300, 340, kRed, 0)) << "above the inner viewport";
    // Elements after the scroll view are not clipped.
    AddImage(canvas, {200, 350}, {20, 20}, {0, 1, 0, 1});
    // Position (200, 350) is (440, 50) in the frame, well outside the outer viewport. A clip left
    // in force after the scroll view would hide it.
    EXPECT_TRUE(HasColor(Frame(), 440, 50, kGreen, 0));
}

TEST_F(RenderTest, HeldButtonIsDarkerAndPushedIn) {
    Open();
    AddCamera(4);
    SceneObject& canvas = AddCanvas();
    ImageElement& image = AddImage(canvas, {0, 0}, {200, 100}, {1, 1, 1, 1});
    image.object().AddComponent<Button>();
    AddImage(image.object(), {0, 0}, {20, 20}, {0, 1, 0, 1});
    RgbImage before = Frame();
    // One pixel in from the corner of x 140..339, y 350..449. The same spot turns black once the
    // button shrinks and white again after the release.
    EXPECT_TRUE(HasColor(before, 141, 351, kWhite, 0));

    services_.input.pointerPosition = {240, 400};
    services_.input.pointerDown = true;
    services_.input.pointerHeld = true;
    RgbImage held = Frame();
    // The held button's brightness factor with rounding: 255 * 0.78 is 198.9, so 199.
    const int dark = static_cast<int>(255 * 0.78f + 0.5f);
    // Taken beside the green child, which covers x 230..249 when not pressed.
    EXPECT_TRUE(HasColor(held, 200, 400, {dark, dark, dark}, 1));
    EXPECT_TRUE(HasColor(held, 141, 351, kBlack, 0)) << "scaled about its centre";
    EXPECT_TRUE(HasColor(held, 240, 400, {0, dark, 0}, 1)) << "children share the feedback";

    // Letting go must bring back the full size in the very next frame.
    services_.input.pointerUp = true;
    services_.input.pointerHeld = false;
    EXPECT_TRUE(HasColor(Frame(), 141, 351, kWhite, 0));
}

TEST_F(RenderTest, ButtonThatCannotBePressedIsGreyAndFaded) {
    Open();
    WritePicture("Red", SolidSvg("#ff0000"));
    AddCamera(4);
    ImageElement& image = AddImage(AddCanvas(), {-100, 0}, {100, 100}, {1, 1, 1, 1}, "Red");
    image.object().AddComponent<Button>().interactable = false;
    // The parent of the first image is the canvas, so both buttons share it. One gets its red from
    // the picture and the other from its colour, and the two must turn equally grey.
    ImageElement& rect = AddImage(*image.object().parent(), {100, 0}, {100, 100}, {1, 0, 0, 1});
    rect.object().AddComponent<Button>().interactable = false;
    RgbImage frame = Frame();
    // Red at luminance 0.3, at 55 % alpha over black.
    const int grey = static_cast<int>(255 * 0.3f * 0.55f + 0.5f);
    // The expected value is 255 * 0.3 * 0.55 = 42 after rounding; the tolerance leaves room for
    // rounding in the separate steps of tinting and blending.
    EXPECT_TRUE(HasColor(frame, 140, 400, {grey, grey, grey}, 3)) << "picture";
    EXPECT_TRUE(HasColor(frame, 340, 400, {grey, grey, grey}, 3)) << "plain rectangle";
}

TEST_F(RenderTest, TextureElementShowsItsImageAndFollowsReplacements) {
    Open();
    AddCamera(4);
    // Fully transparent, so the anchor supplies the rectangle but no colour of its own, and what
    // the probes see comes from the texture.
    ImageElement& anchor = AddImage(AddCanvas(), {0, 0}, {100, 100}, {0, 0, 0, 0});
    auto& element = anchor.object().AddComponent<TextureElement>();
    auto image = std::make_shared<RgbImage>(RgbImage{2, 1, {255, 0, 0, 0, 0, 255}});  // red | blue
    element.SetTexture(image);
    RgbImage frame = Frame();
    EXPECT_TRUE(HasColor(frame, 200, 400, kRed, 2));
    EXPECT_TRUE(HasColor(frame, 280, 400, kBlue, 2));
    // The new image differs in size as well as colour. It is probed where the old one was red, so
    // a texture kept from before would be noticed.
    element.SetTexture(std::make_shared<RgbImage>(RgbImage{1, 1, {0, 255, 0}}));
    EXPECT_TRUE(HasColor(Frame(), 200, 400, kGreen, 0));
}

TEST_F(RenderTest, MissingPictureDrawsNothingAndIsLoggedOnce) {
    Open();
    AddCamera(4);
    AddSprite("NoSuchPicture", {0, 0});
    // A sprite and a canvas element ask for the same missing name over three frames, so one log
    // line shows that the failure is remembered across both kinds of drawing and from frame to
    // frame.
    AddImage(AddCanvas(), {0, 200}, {50, 50}, {1, 1, 1, 1}, "NoSuchPicture");
    RgbImage frame;
    for (int i = 0; i < 3; ++i) frame = Frame();
    EXPECT_TRUE(HasColor(frame, 240, 400, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 240, 200, kBlack, 0));
    auto count = std::count_if(logLines().begin(), logLines().end(),
                               [](const std::string& l) { return l.find("NoSuchPicture") != std::string::npos; });
    EXPECT_EQ(count, 1);
}

TEST_F(RenderTest, BrokenPicturesAreLoggedOnceAndNotDrawn) {
    Open();
    WritePicture("NotSvg", "this is not an svg document");
    WritePicture("Cut", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" hei");
    // Written directly because WritePicture would add the .svg ending.
    std::ofstream(dir_ / "pictures" / "BadPng.png") << "not a png";
    AddCamera(4);
    AddSprite("NotSvg", {-1, 0});
    AddSprite("Cut", {1, 0});
    AddSprite("BadPng", {0, 2});
    RgbImage frame;
    for (int i = 0; i < 3; ++i) frame = Frame();
    EXPECT_TRUE(HasColor(frame, 140, 400, kBlack, 0));
    EXPECT_TRUE(HasColor(frame, 240, 200, kBlack, 0));
    // These two fail in different decoders, and each must be reported once although three frames
    // ask for it.
    for (const char* name : {"NotSvg", "BadPng"}) {
        auto count = std::count_if(logLines().begin(), logLines().end(),
                                   [&](const std::string& l) { return l.find(name) != std::string::npos; });
        EXPECT_EQ(count, 1) << name;
    }
}

TEST_F(RenderTest, PicturesAreRasterisedAtTheirDrawnOutputSize) {
    Open(960, 1600);  // twice the reference size, like a high-DPI window
    WritePicture("Blue", SolidSvg("#0000ff"));
    AddCamera(4);
    AddSprite("Blue", {0, 0});  // 100 reference pixels: 200 output pixels
    RgbImage frame = Frame();
    // The 200 pixel square sits around (480, 800). Exact edges with no tolerance would be unlikely
    // from a 100 pixel raster stretched to double size.
    EXPECT_TRUE(HasBox(frame, 380, 700, 579, 899, kBlue, kBlack));
    EXPECT_EQ(renderer().pictureRasterCount(), 1u);
    // The second frame needs the same size, so the count must not move.
    Frame();
    EXPECT_EQ(renderer().pictureRasterCount(), 1u) << "a steady size is rasterised once";
}

// A picture whose size changes all the time is drawn from stretched rasters of nearby sizes;
// rasterising it anew for each frame would be costly. Both the saving during growth and the sharp
// result at rest are checked.
TEST_F(RenderTest, GrowingPictureDoesNotRasteriseEveryFrame) {
    Open();
    WritePicture("Blue", SolidSvg("#0000ff"));
    AddCamera(4);
    PictureDrawer& d = AddSprite("Blue", {0, 0});
    const int frames = 120;
    for (int i = 0; i < frames; ++i) {
        const float s = 0.2f + 1.5f * i / frames;  // 20 px up to 170 px
        d.object().localScale = {s, s, 1};
        RgbImage frame = Frame();
        ASSERT_TRUE(HasColor(frame, 240, 400, kBlue, 0)) << "frame " << i;
    }
    // Fewer than a third of the 120 frames may make a raster. The bound is loose so that the
    // choice of intermediate sizes can change without breaking the test.
    EXPECT_LT(renderer().pictureRasterCount(), 40u);
    // Once it rests, it gets a raster of its own size again (after half a
    // second at that size): 170 px, x 155..324.
    d.object().localScale = {1.7f, 1.7f, 1};
    // 40 frames at 1/60 s are about 0.67 s, enough to pass the half second of rest.
    for (int i = 0; i < 40; ++i) Frame();
    const auto rasters = renderer().pictureRasterCount();
    RgbImage rest = Frame();
    EXPECT_EQ(renderer().pictureRasterCount(), rasters);
    // 170 pixels around x 240 give 155..324. Matching edges without tolerance show that the
    // picture is no longer a stretched one.
    EXPECT_TRUE(HasSpan(rest, 155, 324, 400, kBlue, kBlack));
}

TEST_F(RenderTest, PictureComingToRestBetweenRasterSizesIsRedrawnUntilItHasItsOwn) {
    Open();
    WritePicture("Blue", SolidSvg("#0000ff"));
    AddCamera(4);
    PictureDrawer& d = AddSprite("Blue", {0, 0});  // 100 px
    Frame();
    d.object().localScale = {1.3f, 1.3f, 1};  // 130 px, drawn from the 100 px raster at first
    Frame();
    // The new size is stretched from the first raster for now, so the count stays at one.
    EXPECT_EQ(renderer().pictureRasterCount(), 1u);
    // Nothing moves, yet frames are drawn until the picture has its own raster.
    const auto drawn = engine_->framesDrawn();
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(renderer().pictureRasterCount(), 2u);
    const auto settled = engine_->framesDrawn();
    // Half a second at 60 frames per second is about 30 frames. The bounds of 20 and 40 leave room
    // on both sides, yet catch drawing that stops too early or goes on for the whole second.
    EXPECT_GT(settled, drawn + 20);
    EXPECT_LT(settled, drawn + 40);
    for (int i = 0; i < 60; ++i) Frame();
    // Another second of steps draws nothing, so a scene at rest costs no rendering. If a settled
    // picture kept asking for redraws, this count would go on rising.
    EXPECT_EQ(engine_->framesDrawn(), settled) << "still frames are drawn once it rests";
    RgbImage rest = Frame();  // 130 px: x 175..304
    EXPECT_TRUE(HasSpan(rest, 175, 304, 400, kBlue, kBlack));
}

// Counts bright and dark pixels in a band near the bottom, because the exact place of each letter
// depends on the font. The mid-grey background falls into neither count.
TEST_F(RenderTest, ToastIsADarkPillWithWhiteTextNearTheBottom) {
    Open();
    AddCamera(4, {0.5f, 0.5f, 0.5f, 1});
    services_.toasts.Show("Ad not loaded,Try Again!", 1.0f);
    RgbImage frame = Frame();
    int white = 0, dark = 0;
    for (int x = 60; x < 420; ++x) {
        for (int y = 670; y < 710; ++y) {
            Rgb p = PixelAt(frame, x, y);
            if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
            if (p.r < 50 && p.g < 50 && p.b < 60) ++dark;
        }
    }
    EXPECT_GT(white, 100) << "the text";
    EXPECT_GT(dark, 1000) << "the pill";
    EXPECT_TRUE(HasColor(frame, 240, 400, {128, 128, 128}, 1)) << "only near the bottom";
    // 70 frames are about 1.17 s, past the toast's one second; the middle of the band must then
    // show the background again.
    for (int i = 0; i < 70; ++i) frame = Frame();
    EXPECT_TRUE(HasColor(frame, 240, 690, {128, 128, 128}, 1)) << "gone after its time";
}

}  // namespace
}  // namespace render_test
