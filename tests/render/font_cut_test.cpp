// The cut of the fonts that the web build draws its first screens with
// (cmake/font_cut.cmake): the same pixels as the whole fonts for every text
// it holds the characters of, and every character it promises.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Font {
    explicit Font(const std::string& path, int size, int outline) : font(TTF_OpenFont(path.c_str(), size)) {
        if (font) TTF_SetFontOutline(font, outline);
    }
    ~Font() {
        if (font) TTF_CloseFont(font);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    TTF_Font* font;
};

/// The line as SDL_ttf draws it (as the game does, blended), row by row; empty when it cannot.
std::vector<std::uint32_t> Pixels(TTF_Font* font, const std::string& text, int* w, int* h) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    std::vector<std::uint32_t> out;
    if (!s) return out;
    *w = s->w;
    *h = s->h;
    out.resize(static_cast<std::size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * s->w], static_cast<const char*>(s->pixels) + y * s->pitch,
                    static_cast<std::size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return out;
}

/// Every character the cut promises, as UTF-8 (the ranges of KEOBURST_FONT_CUT).
std::vector<char32_t> Promised() {
    std::vector<char32_t> out;
    for (auto [from, to] : {std::pair<char32_t, char32_t>{0x20, 0x7e},
                            {0xa0, 0x17f},
                            {0x2010, 0x2027},
                            {0x2030, 0x203a},
                            {0x20ac, 0x20ac},
                            {0x2122, 0x2122},
                            {0xfffd, 0xfffd}})
        for (char32_t c = from; c <= to; ++c) out.push_back(c);
    return out;
}

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xc0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        s += static_cast<char>(0xe0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
    }
    return s;
}

class FontCutTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
    std::string Whole() const { return std::string(KB_FONT_DIR) + "/" + GetParam(); }
    std::string Cut() const { return std::string(KB_FONT_CUT_DIR) + "/" + GetParam(); }
};

TEST_P(FontCutTest, DrawsTheGamesTextsPixelForPixelAsTheWholeFont) {
    std::string ascii;
    for (char c = ' '; c <= '~'; ++c) ascii += c;
    std::string latin;
    for (char32_t c = 0xa1; c <= 0x17f; ++c) latin += Utf8(c);
    // Pairs a kerning table would draw closer, and the game's kind of texts.
    const std::vector<std::string> texts = {
        ascii,
        latin,
        "AVATAR To Ty Wa We Yo LT P. V, f.",
        "Score 1234",
        "Level 12 - Target: 3500",
        "Watch a video",
        "\xe2\x80\x9cQuoted\xe2\x80\x9d \xe2\x80\x93 dash \xe2\x80\xa6 \xe2\x82\xac 5"};
    for (int size : {12, 20, 28, 41, 64}) {
        for (int outline : {0, 3}) {
            Font whole(Whole(), size, outline), cut(Cut(), size, outline);
            ASSERT_TRUE(whole.font && cut.font) << TTF_GetError();
            for (const std::string& text : texts) {
                int ww = 0, wh = 0, cw = 0, ch = 0;
                const auto a = Pixels(whole.font, text, &ww, &wh);
                const auto b = Pixels(cut.font, text, &cw, &ch);
                ASSERT_FALSE(a.empty());
                EXPECT_EQ(cw, ww) << "width at " << size << " px, outline " << outline << ": " << text;
                EXPECT_EQ(ch, wh) << "height at " << size << " px, outline " << outline << ": " << text;
                EXPECT_TRUE(a == b) << "pixels at " << size << " px, outline " << outline << ": " << text;
            }
        }
    }
}

TEST_P(FontCutTest, HoldsEveryCharacterItPromisesAndLeavesTheRestToTheWholeFont) {
    Font whole(Whole(), 20, 0), cut(Cut(), 20, 0);
    ASSERT_TRUE(whole.font && cut.font) << TTF_GetError();
    int missing = 0;
    for (char32_t c : Promised()) {
        if (!TTF_GlyphIsProvided32(whole.font, c)) continue;  // not in the whole font either
        if (!TTF_GlyphIsProvided32(cut.font, c)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " is missing from the cut";
            if (++missing > 10) break;
        }
    }
    // Cyrillic, Greek, arrows: in the whole font (names, adverts), not in the cut.
    for (char32_t c : {U'\u0416', U'\u03a9', U'\u2192'}) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(whole.font, c));
        EXPECT_FALSE(TTF_GlyphIsProvided32(cut.font, c));
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, FontCutTest, ::testing::Values("DejaVuSans-Bold.ttf", "DejaVuSans.ttf"),
                         [](const auto& weight) {
                             return std::string(
                                 std::string(weight.param).find("Bold") != std::string::npos ? "Bold" : "Regular");
                         });

}  // namespace
