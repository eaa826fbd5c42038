// Text elements: placement, alignment, lines, outline, and rendering only on change.
#include <algorithm>

#include "render_fixture.h"

namespace render_test {
namespace {

/// The bounding box of the pixels brighter than `threshold` in any channel.
struct Ink {
    // The box starts inside out, so the first pixel found sets all four edges through min and max.
    // Without ink it stays that way, which is why tests ask any() before they use the edges.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int count = 0;
    bool any() const { return count > 0; }
};

// A pixel counts when its strongest channel is at or above the threshold, so this needs light text
// on a dark background. The edges are inclusive: a height is y1 - y0 + 1.
Ink FindInk(const RgbImage& image, int threshold = 128) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Rgb p = PixelAt(image, x, y);
            if (std::max({p.r, p.g, p.b}) < threshold) continue;
            ++ink.count;
            ink.x0 = std::min(ink.x0, x);
            ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x);
            ink.y1 = std::max(ink.y1, y);
        }
    }
    return ink;
}

class TextTest : public RenderTest {
protected:
    /// A text element over a 400 x 100 rectangle at the centre (x 40..439, y 350..449).
    TextElement& AddText(std::string text, TextAlign align = TextAlign::Center, float size = 28) {
        // The first text makes the canvas and later ones share it. A test that opens a second
        // engine has to set canvas_ to null first, or the new text would be parented to an object
        // of the old scene.
        if (!canvas_) canvas_ = &AddCanvas();
        SceneObject& o = scene().CreateObject("Text", canvas_);
        o.rectSize = {400, 100};
        auto& t = o.AddComponent<TextElement>();
        t.text = std::move(text);
        t.align = align;
        t.fontSize = size;
        return t;
    }
    SceneObject* canvas_ = nullptr;
};

struct AlignCase {
    const char* name;
    TextAlign align;
    friend void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one TextTest already has.
class TextAlignTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, InkSitsInsideTheRectangleOnItsSide) {
    Open();
    AddCamera(4);
    AddText("Score 1234", GetParam().align);
    Ink ink = FindInk(Frame());
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.x0, 40);
    EXPECT_LE(ink.x1, 439);
    // Vertically centred: the caps sit around the middle line.
    EXPECT_GE(ink.y0, 370);
    EXPECT_LE(ink.y1, 430);
    // The rectangle covers y 350..449, so its middle is 400. The tolerance leaves room for the
    // font's own placement of capitals and digits on the line.
    EXPECT_LT(std::abs((ink.y0 + ink.y1) / 2 - 400), 6);
    switch (GetParam().align) {
        // Each side is checked with a margin of ten pixels: left-aligned ink starts in x 40..49,
        // right-aligned ink ends in 430..439, and centred ink has its middle within two pixels of
        // 240.
        case TextAlign::Left:
            EXPECT_LT(ink.x0, 50);
            break;
        case TextAlign::Right:
            EXPECT_GT(ink.x1, 429);
            break;
        case TextAlign::Center:
            EXPECT_LT(std::abs((ink.x0 + ink.x1) / 2 - 240), 3);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Aligns, TextAlignTest,
                         ::testing::Values(AlignCase{"Left", TextAlign::Left}, AlignCase{"Center", TextAlign::Center},
                                           AlignCase{"Right", TextAlign::Right}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TextTest, FontSizeIsInReferencePixelsAndScalesWithTheOutput) {
    Open();
    AddCamera(4);
    // H has a flat top and bottom and nothing below the baseline, so the height of the ink is the
    // cap height: 40 x 0.73 is about 29 pixels.
    AddText("HHHH", TextAlign::Center, 40);
    Ink small = FindInk(Frame());
    engine_.reset();
    backend_.reset();
    // The canvas belonged to the scene that has just gone. Cleared, it makes AddText create one in
    // the new scene.
    canvas_ = nullptr;
    Open(960, 1600);
    AddCamera(4);
    AddText("HHHH", TextAlign::Center, 40);
    Ink large = FindInk(Frame());
    ASSERT_TRUE(small.any() && large.any());
    // Cap height of DejaVu Sans is about 0.73 em.
    EXPECT_NEAR(small.y1 - small.y0 + 1, 29, 2);
    EXPECT_NEAR(large.y1 - large.y0 + 1, 2 * (small.y1 - small.y0 + 1), 2) << "rendered at output size, not scaled";
}

TEST_F(TextTest, LinesBreakAtNewlinesAndStayCentredAsABlock) {
    Open();
    AddCamera(4);
    TextElement& t = AddText("ONE");
    Ink one = FindInk(Frame());
    t.text = "ONE\nTWO\nSIX";
    Ink three = FindInk(Frame());
    ASSERT_TRUE(one.any() && three.any());
    // Capitals only, so this is the bare letter height without line spacing. Three lines must then
    // span more than three times as much, because the gaps between them are added.
    const int line = one.y1 - one.y0 + 1;
    EXPECT_GT(three.y1 - three.y0 + 1, 3 * line) << "three lines, with gaps";
    // The middle of the block may move by at most three pixels when two lines are added, so the
    // text has to grow upwards and downwards alike.
    EXPECT_LT(std::abs((three.y0 + three.y1) / 2 - (one.y0 + one.y1) / 2), 4);
}

// Texts from the network in other scripts, fitted to their box by the font's
// own widths, at the reference size and at twice it: the ink stays inside.
TEST_F(TextTest, WrappedTextsOfOtherScriptsStayInsideTheirBox) {
    const std::string texts[] = {
        "Phi\u00ean b\u1ea3n m\u1edbi \u0111\u00e3 c\u00f3 v\u1edbi nhi\u1ec1u t\u00ednh n\u0103ng th\u00fa "
        "v\u1ecb, h\u00e3y t\u1ea3i ngay b\u00e2y gi\u1edd!",
        "\u65b0\u3057\u3044\u30d0\u30fc\u30b8\u30e7\u30f3\u304c\u3067\u304d\u307e\u3057\u305f\u3002"
        "\u4eca\u3059\u3050\u30c0\u30a6\u30f3\u30ed\u30fc\u30c9\u3057\u3066\u304f\u3060\u3055\u3044\uff01",
        "Supercalifragilisticexpialidociously long words from elsewhere",
    };
    for (int scale : {1, 2}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::Message() << text << " at " << scale << "x");
            engine_.reset();
            backend_.reset();
            canvas_ = nullptr;
            // Output size and expected edges grow together while the font size stays 22: the box
            // covers x 40..439 at 1x and 80..879 at 2x.
            Open(480 * scale, 800 * scale);
            AddCamera(4);
            TextElement& t = AddText("", TextAlign::Center, 22);
            // WrapText takes the element itself, so the element is made first, empty but with its
            // font size and rectangle set, and gets the wrapped text afterwards.
            t.text = WrapText(text, t, 3);
            // U+FFFD is Unicode's replacement character. Finding it would mean that a character
            // was lost in wrapping, for example by a cut inside its UTF-8 bytes.
            EXPECT_EQ(t.text.find("\uFFFD"), std::string::npos);
            Ink ink = FindInk(Frame());
            ASSERT_TRUE(ink.any());
            EXPECT_GE(ink.x0, 40 * scale);
            EXPECT_LE(ink.x1, 440 * scale - 1);
        }
    }
}

TEST_F(TextTest, ColourAndOutline) {
    Open();
    // Mid-grey passes neither the red nor the black test below, so both counts come from the text
    // alone.
    AddCamera(4, {0.5f, 0.5f, 0.5f, 1});
    TextElement& t = AddText("MMMM", TextAlign::Center, 48);
    t.color = {1, 0, 0, 1};
    t.outline = 3;
    t.outlineColor = {0, 0, 0, 1};
    RgbImage frame = Frame();
    int red = 0, black = 0;
    for (int y = 350; y < 450; ++y) {
        for (int x = 40; x < 440; ++x) {
            Rgb p = PixelAt(frame, x, y);
            if (p.r > 240 && p.g < 15 && p.b < 15) ++red;
            if (p.r < 15 && p.g < 15 && p.b < 15) ++black;
        }
    }
    EXPECT_GT(red, 300);
    EXPECT_GT(black, 300) << "the outline";
    // Anti-aliased edges blend fill into outline without dark halos inside the glyphs.
}

TEST_F(TextTest, RenderedOnceWhileUnchangedAndAgainWhenChanged) {
    Open();
    AddCamera(4);
    TextElement& t = AddText("Level 1");
    Frame();
    Frame();
    Frame();
    // The counter runs on through the whole test, so each later expectation is the earlier value
    // plus the renderings caused since. Here three frames share one rendering.
    EXPECT_EQ(renderer().textRenderCount(), 1u);
    t.color = {0, 1, 0, 0.5f};  // no outline: colour is a tint, no new rendering
    Frame();
    EXPECT_EQ(renderer().textRenderCount(), 1u);
    t.text = "Level 2";
    Frame();
    EXPECT_EQ(renderer().textRenderCount(), 2u);
    t.fontSize = 30;
    Frame();
    EXPECT_EQ(renderer().textRenderCount(), 3u);
}

TEST_F(TextTest, BlocksOfDestroyedOrHiddenElementsAreFreed) {
    Open();
    AddCamera(4);
    TextElement& a = AddText("A");
    TextElement& b = AddText("B");
    Frame();
    EXPECT_EQ(renderer().textBlockCount(), 2u);
    // The object goes together with its component, so `a` must not be used from here on. The other
    // text is only hidden, and the next frame has to drop the blocks of both.
    scene().Destroy(&a.object());
    b.object().SetActive(false);
    Frame();
    EXPECT_EQ(renderer().textBlockCount(), 0u);
    // The block was freed while the text was hidden, so showing it again has to render it anew.
    b.object().SetActive(true);
    Ink ink = FindInk(Frame());
    EXPECT_TRUE(ink.any());
}

TEST_F(TextTest, EmptyTextAndEmptyLinesDrawNothingAndDoNotFail) {
    Open();
    AddCamera(4);
    AddText("");
    // Two newlines make three lines, all of them empty, which is a different path from a text with
    // no characters.
    AddText("\n\n");
    EXPECT_FALSE(FindInk(Frame()).any());
}

// The browser draws its first screens with a cut of the fonts and switches to
// the whole fonts once their files have downloaded: here the stand-in is the
// regular weight, so the switch shows as bolder, wider text.
TEST_F(TextTest, AStandInFontGivesWayToTheFontWhenItsFileArrivesAndTheStillFrameIsDrawnAgain) {
    namespace fs = std::filesystem;
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
    fs::create_directories(dir_ / "first");
    fs::copy_file(dejavu / "DejaVuSans.ttf", dir_ / "first" / "Stand-Bold.ttf");
    interimFontPath_ = (dir_ / "first" / "Stand-Bold.ttf").string();
    fontPath_ = (dir_ / "later" / "DejaVuSans-Bold.ttf").string();
    Open();
    AddCamera(4);
    AddText("Score 1234");
    const Ink thin = FindInk(Frame());
    const float thinWidth = services_.text->Width("Score 1234", 28, true);
    ASSERT_TRUE(thin.any());
    engine_->Step(1.0f / 60);
    EXPECT_FALSE(engine_->frameDrawn()) << "a still frame is not drawn again while the font is on its way";

    fs::create_directories(dir_ / "later");
    // The copy is the only thing that happens between the two frames. No call announces the file,
    // so the running engine has to notice it by itself.
    fs::copy_file(dejavu / "DejaVuSans-Bold.ttf", dir_ / "later" / "DejaVuSans-Bold.ttf");
    const Ink bold = FindInk(Frame());
    EXPECT_TRUE(engine_->frameDrawn()) << "the still frame is drawn again with the font that came";
    // Integer arithmetic for at least a tenth more ink: with 1000 thin pixels the bold text needs
    // more than 1100.
    EXPECT_GT(bold.count, thin.count * 11 / 10);
    EXPECT_GT(bold.x1 - bold.x0, thin.x1 - thin.x0);
    // Measuring has to change font along with drawing, or texts would be wrapped by widths that no
    // longer match their glyphs.
    EXPECT_GT(services_.text->Width("Score 1234", 28, true), thinWidth);
    engine_->Step(1.0f / 60);
    EXPECT_FALSE(engine_->frameDrawn()) << "then it is still again";
}

TEST_F(TextTest, AFontThatIsThereFromTheStartNeedsNoStandIn) {
    interimFontPath_ = (dir_ / "missing-Bold.ttf").string();  // would fail to open if it were used
    Open();
    AddCamera(4);
    AddText("Score 1234");
    EXPECT_TRUE(FindInk(Frame()).any());
    EXPECT_GT(services_.text->Width("Score 1234", 28, true), 0);
}

}  // namespace
}  // namespace render_test
