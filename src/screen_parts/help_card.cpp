// The help card's layout: the rules of a tap, a combo and the mission, each
// beside a small picture made of the game's own candies.
#include "screen_parts/help_card.h"

#include <string>

#include "engine/drawing.h"
#include "engine/scene_builder.h"
#include "engine/ui.h"
#include "sound/sound_controller.h"

using namespace platform;
using namespace platform::build;

namespace {

constexpr Color kInk{0.36f, 0.16f, 0.42f, 1};
constexpr Color kGold{1.0f, 0.88f, 0.36f, 1};
constexpr float kCell = 38;  // a candy of the small pictures

/// A candy of the small pictures, in the cell (column, row) from `origin`.
void Candy(Scene& scene, SceneObject& parent, const char* kind, Vec2 origin, int column, int row) {
    Image(scene, parent, "HelpCandy", {origin.x + column * kCell, origin.y + row * kCell, kCell - 2, kCell - 2}, kind);
}

}  // namespace

void HelpCard::Open(bool click) {
    if (click && SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
    object().SetActive(true);
}

void HelpCard::Close() {
    if (!shown()) return;
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
    object().SetActive(false);
    if (onClose) onClose();
}

HelpCard& BuildHelpCard(Scene& scene) {
    auto& canvas = CanvasRoot(scene, "HelpCanvas", 30);
    auto& root = Element(scene, canvas, "HelpCard", kReferenceFrame.rect());
    Image(scene, root, "HelpDim", kReferenceFrame.rect(), "", Color::Black(0.6f)).blocksPointer = true;
    Image(scene, root, "HelpPanel", {20, 80, 440, 640}, "panel");
    auto& title = Text(scene, root, "txtHelp", {20, 96, 440, 70}, "How to play", 38);
    title.outline = 3;
    title.color = kGold;

    // A tap takes the touching candies of its kind, a corner's too: three
    // strawberries, the last touching only by a corner, lit on a plate.
    const Vec2 grid{50, 214};
    Image(scene, root, "HelpGroup", {grid.x - 4, grid.y - 4, 3 * kCell + 6, 3 * kCell + 6}, "", {1, 1, 1, 0.55f});
    const char* kinds[3][3] = {{"Dau", "Dau", "Ot"}, {"Tao", "Hanh", "Dau"}, {"Ngo", "Ot", "Tao"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) Candy(scene, root, kinds[r][c], grid, c, r);
    // The lit group: the plate shows through the others dimmed.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::string(kinds[r][c]) != "Dau")
                Image(scene, root, "HelpShade", {grid.x + c * kCell, grid.y + r * kCell, kCell - 2, kCell - 2}, "",
                      {0.36f, 0.16f, 0.42f, 0.45f});
    // The fingertip on the first strawberry.
    Image(scene, root, "HelpTap", {grid.x - 3, grid.y, 64, 64}, "help_tap");
    Text(scene, root, "txtHelpTap", {186, 208, 248, 124},
         "Tap 3 or more touching\ncandies of one kind.\nSides and corners\nboth count.", 18, kInk, TextAlign::Left);

    // Six or more fly together into the tapped one.
    const Vec2 combo{50, 362};
    const int cells[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (const auto& cell : cells) Candy(scene, root, "Ot", combo, cell[0], cell[1]);
    auto& six =
        Text(scene, root, "txtHelpSix", {combo.x - 16, combo.y + 2 * kCell + 2, 3 * kCell + 32, 32}, "6+ = combo!", 18);
    six.outline = 2.5f;
    six.color = kGold;
    Text(scene, root, "txtHelpCombo", {186, 352, 248, 124},
         "6 or more make a\ncombo: they fly\ntogether for extra\npoints.", 18, kInk, TextAlign::Left);

    // The mission and the clock.
    Image(scene, root, "HelpTarget", {56, 510, 56, 56}, "target");
    Image(scene, root, "HelpClock", {114, 510, 56, 56}, "clock");
    Text(scene, root, "txtHelpMission", {186, 496, 248, 124},
         "Reach the target score\nor collect the candies\nshown before the\nclock runs out.", 18, kInk,
         TextAlign::Left);

    auto& close = Text(scene, root, "txtHelpClose", {20, 630, 440, 50}, "Tap anywhere to close", 22);
    close.outline = 2.5f;

    auto& card = root.AddComponent<HelpCard>();
    // Any tap on the card closes it: a button over all of it, drawn as nothing.
    Element(scene, root, "HelpClose", kReferenceFrame.rect()).AddComponent<Button>().AddPressHandler([&card] {
        card.Close();
    });
    root.AddComponent<Cover>().onBack = [&card] { card.Close(); };
    root.SetActive(false);
    return card;
}
