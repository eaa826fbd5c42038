// Builds the benchmark board: background, 63 candies, 20 texts.
#include "candy_scene.h"

#include <fstream>

namespace render_bench {

using namespace platform;

namespace {

const char* const kCandies[] = {"Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo"};
const char* const kColors[] = {"#ff4f93", "#ffb000", "#ff3b30", "#5ac85a", "#a05adc", "#3aa0ff"};

}  // namespace

std::vector<std::string> WriteAssets(const std::filesystem::path& dir, const std::filesystem::path& gameAssets) {
    std::filesystem::create_directories(dir / "pictures");
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        const std::string name = kCandies[i];
        const auto real = gameAssets / "pictures" / (name + ".svg");
        const auto out = dir / "pictures" / (name + ".svg");
        std::error_code ec;
        if (!std::filesystem::exists(real) ||
            !std::filesystem::copy_file(real, out, std::filesystem::copy_options::overwrite_existing, ec)) {
            std::ofstream(out)
                << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                   "<circle cx=\"50\" cy=\"52\" r=\"44\" fill=\"#000\" opacity=\"0.2\"/>"
                   "<circle cx=\"50\" cy=\"48\" r=\"42\" fill=\""
                << kColors[i]
                << "\" stroke=\"#402040\" stroke-width=\"4\"/>"
                   "<ellipse cx=\"38\" cy=\"32\" rx=\"14\" ry=\"9\" fill=\"#fff\" opacity=\"0.6\"/></svg>";
        }
        names.push_back(name);
    }
    // Written on every run and left out of the returned names, so no candy cell can pick it.
    std::ofstream(dir / "pictures" / "Background.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 480 800\">"
           "<defs><linearGradient id=\"g\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">"
           "<stop offset=\"0\" stop-color=\"#3b2a6b\"/><stop offset=\"1\" "
           "stop-color=\"#1a1238\"/></linearGradient></defs>"
           "<rect width=\"480\" height=\"800\" fill=\"url(#g)\"/></svg>";
    return names;
}

// Needs at least one candy name, since the list's size is a divisor below. The returned pointers
// refer to objects created in the scene and must not outlive them.
CandyScene BuildCandyScene(Scene& scene, const std::vector<std::string>& candyNames) {
    CandyScene out;
    auto& camera = scene.CreateObject("Main Camera").AddComponent<Camera>();
    camera.orthographicSize = 5;  // 80 pixels per world unit

    SceneObject& back = scene.CreateObject("Background Canvas");
    back.AddComponent<Canvas>().order = -1;
    // The phone backdrop benchmark finds this object by its name to add FillsScreen, so a rename
    // must be made there too.
    SceneObject& bg = scene.CreateObject("Background", &back);
    bg.rectSize = {kReferenceFrame.width, kReferenceFrame.height};
    bg.AddComponent<ImageElement>().picture.name = "Background";

    // 7 columns x 9 rows, 0.6 units (48 px) apart; each candy 1.45 units at
    // scale 0.38: 44 px.
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 7; ++col) {
            SceneObject& o = scene.CreateObject("keo");
            o.tag = "keo";
            // Column 3 and row 4 are the middle of the grid, so x runs from -1.8 to 1.8 and y from
            // -2.7 to 2.1.
            o.localPosition = {(col - 3) * 0.6f, (row - 4) * 0.6f - 0.3f, 0};
            o.localScale = {0.38f, 0.38f, 1};
            auto& d = o.AddComponent<PictureDrawer>();
            // With six names the index reduces to row plus 3 for odd columns, modulo 6: row 0
            // gives 0, 3, 0, 3 and row 1 gives 1, 4, 1, 4. Side by side or stacked, neighbours
            // always differ.
            d.picture.name = candyNames[(row * 7 + col * 3) % candyNames.size()];
            d.size = {1.45f, 1.45f};
            d.drawingOrder = 1;
            // Row by row, so a candy sits at row * 7 + col; the growing benchmark steps by 7 to
            // take the first column.
            out.candies.push_back(&o);
        }
    }

    SceneObject& front = scene.CreateObject("Canvas");
    front.AddComponent<Canvas>().order = 0;
    // Appends to out.texts, so the order of the calls below fixes each text's index.
    auto addText = [&](std::string text, Vec2 at, Vec2 size, float font, float outline, TextAlign align) {
        SceneObject& o = scene.CreateObject("txt", &front);
        o.localPosition = {at.x, at.y, 0};
        o.rectSize = size;
        auto& t = o.AddComponent<TextElement>();
        t.text = std::move(text);
        t.fontSize = font;
        t.outline = outline;
        t.align = align;
        out.texts.push_back(&t);
    };
    addText("Score", {-150, 360}, {140, 30}, 20, 0, TextAlign::Left);
    addText("12840", {-150, 330}, {140, 36}, 30, 2, TextAlign::Left);
    addText("Time", {150, 360}, {140, 30}, 20, 0, TextAlign::Right);
    // This is texts[3], which the text-changing benchmark rewrites every frame; a text added
    // before it would shift that index.
    addText("01:27", {150, 330}, {140, 36}, 30, 2, TextAlign::Right);
    addText("Level 12", {0, 360}, {160, 36}, 26, 2, TextAlign::Center);
    addText("Target 15000", {0, 325}, {200, 30}, 18, 0, TextAlign::Center);
    for (int i = 0; i < 6; ++i) {
        addText("x" + std::to_string(10 + i * 3), {-175 + i * 70.0f, -300}, {60, 26}, 18, 1, TextAlign::Center);
    }
    for (int i = 0; i < 4; ++i) {
        addText("Booster " + std::to_string(i + 1), {-180 + i * 120.0f, -350}, {110, 24}, 14, 0, TextAlign::Center);
    }
    addText("Pause", {-190, -380}, {90, 24}, 16, 0, TextAlign::Center);
    addText("Gold 250", {190, -380}, {90, 24}, 16, 0, TextAlign::Center);
    addText("Great!\nCombo x6", {0, 240}, {300, 70}, 28, 3, TextAlign::Center);
    addText("Collect 20", {0, 290}, {200, 26}, 16, 0, TextAlign::Center);
    return out;
}

}  // namespace render_bench
