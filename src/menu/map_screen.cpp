// Layout of the map screen. Object names follow the fields that refer to
// them, so that dumps read like the design and scripts can press by name.
//
//   SoundController, Admanager2   run-long singletons (a later copy removes itself)
//   Main Camera
//   MainMenu                       the controller; never hidden
//   ReadTXT                        logs the number grid of the text resource "New"
//   loading                        world object: LoadingCanvas (behind the world) + circling pieces
//   Canvas                         Menu, worldMap, Quit
//   Overlay                        Shop, LeaderboardView, SettingsPanel, panelGray; carries the Shop component
//   HelpCanvas                     HelpCard (the main menu's help button, and the settings' How to play)
//   ScreenShotCanvas               panelScreenshot (the main menu's camera button captures)
#include "menu/map_screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "ads/admanager2.h"
#include "engine/drawing.h"
#include "engine/scene_builder.h"
#include "engine/services.h"
#include "menu/buy_controll.h"
#include "menu/global_board_view.h"
#include "menu/item_loading.h"
#include "menu/leaderboard_view.h"
#include "menu/level_controll.h"
#include "menu/level_show.h"
#include "menu/main_menu.h"
#include "menu/map_layout.h"
#include "menu/mission_view_down.h"
#include "menu/my_board.h"
#include "menu/read_txt.h"
#include "menu/settings_panel.h"
#include "menu/shop.h"
#include "menu/shop_info.h"
#include "platform/adverts.h"
#include "screen_parts/help_card.h"
#include "screen_parts/shake.h"
#include "screen_parts/small_components.h"
#include "share/screenshot_panel.h"
#include "sound/sound_controller.h"
#include "state/online_board.h"

using namespace platform;
using namespace platform::build;

namespace {

constexpr Color kInk{0.36f, 0.16f, 0.42f, 1};      // dark violet text on cream panels
constexpr Color kGold{1.0f, 0.88f, 0.36f, 1};      // titles
constexpr Color kWarning{0.86f, 0.16f, 0.22f, 1};  // the booster message line
constexpr float kMapTop = 76;                      // height of the world map's top bar
constexpr float kCardFont = 16;                    // the level cards' texts

/// An element placed by its centre in its parent's own frame (pixels, y up).
SceneObject& Local(Scene& scene, SceneObject& parent, std::string name, Vec2 centre, Vec2 size) {
    auto& o = scene.CreateObject(std::move(name), &parent);
    o.rectSize = size;
    o.localPosition = {centre.x, centre.y, 0};
    return o;
}

/// An element placed by its rectangle inside a parent of size `box`
/// (pixels, origin at the parent's top left, y down).
SceneObject& Within(Scene& scene, SceneObject& parent, std::string name, Vec2 box, Rect r) {
    return Local(scene, parent, std::move(name), {r.x + r.w / 2 - box.x / 2, box.y / 2 - (r.y + r.h / 2)}, {r.w, r.h});
}

TextElement& AddText(SceneObject& o, std::string text, float size, Color color, float outline,
                     TextAlign align = TextAlign::Center) {
    auto& t = o.AddComponent<TextElement>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.outline = outline;
    t.align = align;
    return t;
}

ImageElement& AddImage(SceneObject& o, std::string picture, Color color = Color::White()) {
    auto& img = o.AddComponent<ImageElement>();
    img.picture = {std::move(picture)};
    img.color = color;
    return img;
}

TextElement& OutlinedText(Scene& scene, SceneObject& parent, std::string name, Rect r, std::string text, float size,
                          float outline, Color color = Color::White(), TextAlign align = TextAlign::Center) {
    auto& t = Text(scene, parent, std::move(name), r, std::move(text), size, color, align);
    t.outline = outline;
    return t;
}

/// A full-screen dark veil that keeps presses from the views below.
void Veil(Scene& scene, SceneObject& parent, std::string name, float alpha) {
    auto& veil = Image(scene, parent, std::move(name), kReferenceFrame.rect(), "", Color::Black(alpha));
    veil.blocksPointer = true;
    veil.object().AddComponent<FillsScreen>();
}

// --- loading view ----------------------------------------------------------------
SceneObject& BuildLoading(Scene& scene) {
    // A world object, so that the circling pieces (world drawers) hide with it.
    auto& loading = scene.CreateObject("loading");
    auto& canvas = CanvasRoot(scene, "LoadingCanvas", -1);
    canvas.SetParent(&loading);
    Image(scene, canvas, "loading_bg", kReferenceFrame.rect(), "loading_bg").object().AddComponent<FillsScreen>();
    OutlinedText(scene, canvas, "title", {0, 190, kReferenceFrame.width, 100}, "Keo Burst", 60, 4, kGold);
    OutlinedText(scene, canvas, "txtLoading", {0, 500, kReferenceFrame.width, 44}, "Loading...", 28, 2);

    // Three pieces in a row, each circling 0.2 units below where it starts
    // (the circles' centres lie on the screen's middle line).
    for (int i = 0; i < 3; ++i) {
        auto& piece = scene.CreateObject("loading_piece", &loading);
        piece.localPosition = {0.7f * static_cast<float>(i - 1), 0.2f, 0};
        auto& drawer = piece.AddComponent<PictureDrawer>();
        drawer.picture = {"loading_piece"};
        drawer.size = {0.22f, 0.22f};
        drawer.drawingOrder = 1;
        piece.AddComponent<ItemLoading>();
    }
    return loading;
}

// --- main menu ---------------------------------------------------------------------
struct MenuParts {
    SceneObject* view = nullptr;
    SceneObject* play = nullptr;
    Button* goMap = nullptr;
    Button* soundClick = nullptr;
    SceneObject* sound = nullptr;
    TextElement* gold = nullptr;
    Button* leaderboard = nullptr;
    Button* screenShot = nullptr;
    Button* video = nullptr;
    Button* help = nullptr;
    Button* settings = nullptr;
};

MenuParts BuildMenu(Scene& scene, SceneObject& canvas, bool videoButton) {
    MenuParts m;
    m.view = &Element(scene, canvas, "Menu", kReferenceFrame.rect());
    SceneObject& v = *m.view;
    Image(scene, v, "bg_menu", kReferenceFrame.rect(), "bg_menu").object().AddComponent<FillsScreen>();
    Image(scene, v, "logo", {30, 96, 420, 160}, "logo");
    OutlinedText(scene, v, "title", {100, 146, 280, 65}, "Keo Burst", 44, 3);

    Image(scene, v, "GoldPlate", {16, 18, 176, 58}, "btn_wide");
    Image(scene, v, "coin", {24, 24, 46, 46}, "coin");
    m.gold = &OutlinedText(scene, v, "txtMyGold", {76, 18, 108, 58}, "0", 30, 2, Color::White(), TextAlign::Left);
    // How to play and the settings, across from the gold.
    m.help = &ImageButton(scene, v, "Help", {336, 16, 60, 60}, "btn_help");
    m.settings = &ImageButton(scene, v, "Settings", {404, 16, 60, 60}, "btn_settings");

    m.goMap = &ImageButton(scene, v, "GoMap", {120, 392, 240, 100}, "btn_play");
    m.play = &m.goMap->object();
    OutlinedText(scene, v, "txtPlay", {0, 500, kReferenceFrame.width, 40}, "Tap to play", 24, 2);

    // A centred row of round buttons above the bottom strip; the video
    // channel's only when the settings name one. The sound switch's face is
    // its child `Sound`, which MainMenu swaps.
    const float step = videoButton ? 112 : 140;
    const float left = videoButton ? 28 : 56;
    auto slot = [&](int i) { return Rect{left + step * static_cast<float>(i), 636, 88, 88}; };
    auto& sw = Element(scene, v, "soundClick", slot(0));
    m.soundClick = &sw.AddComponent<Button>();
    m.sound = &Image(scene, sw, "Sound", slot(0), "sound_on").object();
    m.leaderboard = &ImageButton(scene, v, "Leaderboard", slot(1), "leaderboard");
    m.screenShot = &ImageButton(scene, v, "ScreenShot", slot(2), "camera");
    if (videoButton) m.video = &ImageButton(scene, v, "YoutubeBtn", slot(3), "video");
    return m;
}

struct QuitParts {
    SceneObject* view = nullptr;
    Button* yes = nullptr;
    Button* no = nullptr;
};

QuitParts BuildQuit(Scene& scene, SceneObject& canvas) {
    QuitParts q;
    q.view = &Element(scene, canvas, "Quit", kReferenceFrame.rect());
    Veil(scene, *q.view, "QuitDim", 0.55f);
    Image(scene, *q.view, "QuitPanel", {40, 270, 400, 260}, "panel_small");
    OutlinedText(scene, *q.view, "txtQuit", {40, 286, 400, 50}, "Quit the game?", 30, 2.5f);
    q.yes = &ImageButton(scene, *q.view, "yes", {104, 372, 100, 100}, "btn_yes");
    q.no = &ImageButton(scene, *q.view, "no", {276, 372, 100, 100}, "btn_no");
    return q;
}

// --- world map ---------------------------------------------------------------------
/// Converts a point of the map picture (origin top left, y down) to the
/// content's own frame (origin at its centre, y up).
Vec2 ContentPoint(Vec2 p) { return {p.x - map_layout::kContentWidth / 2, map_layout::kContentHeight / 2 - p.y}; }

struct LevelLooks {
    Picture dua{"Dua"}, dau{"Dau"}, hanh{"Hanh"}, tao{"Tao"}, ot{"Ot"}, ngo{"Ngo"};
    // A locked level: a grey plate with a padlock in place of the play badge.
    Picture playOn{"play_on"}, playOff{"lock"}, plateLocked{"level_node_locked"};
};

/// A candy icon of the level card with its count text as a child.
ImageElement& CardIcon(Scene& scene, SceneObject& card, std::string name, Rect icon, Rect count) {
    auto& o = Within(scene, card, std::move(name), map_layout::kCardSize, icon);
    auto& img = AddImage(o, "");
    // The count's rectangle is given in the card's frame; place it relative to the icon.
    Vec2 iconCentre{icon.x + icon.w / 2, icon.y + icon.h / 2};
    Vec2 countCentre{count.x + count.w / 2, count.y + count.h / 2};
    auto& c =
        Local(scene, o, "Count", {countCentre.x - iconCentre.x, iconCentre.y - countCentre.y}, {count.w, count.h});
    AddText(c, "0", kCardFont, kInk, 0, TextAlign::Left).bold = false;
    o.SetActive(false);
    return img;
}

/// A slow swell of the plate: the next level to play.
AnimationClip PulseClip() {
    AnimationClip pulse;
    pulse.duration = 1.4f;
    pulse.loop = true;
    pulse.scale = {{0, {1, 1, 1}}, {0.7f, {1.12f, 1.12f, 1}}, {1.4f, {1, 1, 1}}};
    return pulse;
}

void BuildLevelButton(Scene& scene, SceneObject& content, const LevelDef& def, Vec2 point, Vec2 cardAt,
                      SceneObject& shop, const LevelLooks& looks) {
    auto& o = Local(scene, content, "Level" + std::to_string(def.level), ContentPoint(point),
                    {map_layout::kNodeSize, map_layout::kNodeSize});
    o.AddComponent<Button>();

    auto& level = o.AddComponent<LevelControll>();
    level.Level = def.level;
    level.MissionType = def.mission;
    level.TargetScore = def.target;
    level.Collection = def.collect;
    level.panelShop = &shop;
    level.TimePlay = def.time;

    auto& card = o.AddComponent<LevelShow>();
    card.dua = looks.dua;
    card.dau = looks.dau;
    card.hanh = looks.hanh;
    card.tao = looks.tao;
    card.ot = looks.ot;
    card.ngo = looks.ngo;
    card.playOn = looks.playOn;
    card.playOff = looks.playOff;

    // The plate is a child of its own, so that it can pulse without the card.
    auto& plate = Local(scene, o, "Plate", {0, 0}, {map_layout::kNodeSize, map_layout::kNodeSize});
    card.plate = &AddImage(plate, "level_node_open");
    card.plateLocked = looks.plateLocked;
    card.pulse = &plate.AddComponent<Animator>();
    card.pulse->states["Pulse"] = PulseClip();

    // The number sits up and to the left on the plate, the play badge down and to the right.
    // Both keep their own colours on a locked level's greyed button, so the
    // number stays legible and the padlock gold.
    auto& number = Local(scene, o, "txtLevel", {-9, 15}, {46, 32});
    card.txtLevel = &AddText(number, std::to_string(def.level), 24, Color::White(), 2.5f);
    number.AddComponent<KeepsOwnLook>();
    auto& badge = Local(scene, o, "play", {13, -13}, {28, 28});
    card.play = &AddImage(badge, "play_on");
    badge.AddComponent<KeepsOwnLook>();
    // Over the plate of a locked level: a tap there answers (a shake, a click
    // and the level to complete first) instead of doing nothing.
    auto& lockedTap = Local(scene, o, "LockedTap", {0, 0}, {map_layout::kNodeSize, map_layout::kNodeSize});
    card.lockedTap = &lockedTap.AddComponent<Button>();
    lockedTap.SetActive(false);
    o.AddComponent<Shake>();

    // The card beside the plate: the target, then the best score. It stays
    // opaque and readable on a locked level's greyed button.
    auto& info = Local(scene, o, "Card", {cardAt.x - point.x, point.y - cardAt.y}, map_layout::kCardSize);
    info.AddComponent<KeepsOwnLook>();
    // A pointer where the line to the plate leaves the card, so every card
    // shows whose it is; drawn first, the card's border covers its root.
    const Vec2 toPlate{point.x - cardAt.x, cardAt.y - point.y};  // in the card's frame (y up)
    const float length = std::max(std::hypot(toPlate.x, toPlate.y), 1.0f);
    const Vec2 dir = toPlate * (1 / length);
    const float toEdge = std::min(map_layout::kCardSize.x / 2 / std::max(std::fabs(dir.x), 1e-3f),
                                  map_layout::kCardSize.y / 2 / std::max(std::fabs(dir.y), 1e-3f));
    auto& tail = Local(scene, info, "Tail", dir * (toEdge + 6), {18, 18});
    tail.localRotation = std::atan2(dir.y, dir.x) * 180 / std::numbers::pi_v<float>;
    AddImage(tail, "card_tail");
    auto& face = Local(scene, info, "Face", {0, 0}, map_layout::kCardSize);
    card.cardFace = &AddImage(face, "panel");
    const Vec2 box = map_layout::kCardSize;
    // Its texts in the regular face, which keeps "Target:" inside the card.
    auto& target = Within(scene, info, "txtTarget", box, {2, 9, 64, 38});
    card.txtTarget = &AddText(target, "Target:\n0", kCardFont, kInk, 0);
    card.txtTarget->bold = false;
    target.SetActive(false);
    card.keo0 = &CardIcon(scene, info, "keo0", {4, 12, 30, 30}, {35, 12, 31, 30});
    card.keo1 = &CardIcon(scene, info, "keo1", {4, 9, 19, 19}, {25, 9, 41, 19});
    card.keo2 = &CardIcon(scene, info, "keo2", {4, 28, 19, 19}, {25, 28, 41, 19});
    AddImage(Within(scene, info, "star", box, {4, 48, 15, 15}), "star");
    AddText(Within(scene, info, "High", box, {21, 46, 45, 19}), "-", kCardFont, kInk, 0, TextAlign::Left).bold = false;
    auto& done = Within(scene, info, "Done", box, {46, -5, 22, 22});
    AddImage(done, "check");
    done.SetActive(false);
    card.done = &done;
}

struct MapParts {
    SceneObject* view = nullptr;
    Button* back = nullptr;  ///< to the main menu, as the back key
    ScrollBar* scrollbar = nullptr;
    ScrollView* scrollView = nullptr;
    SceneObject* content = nullptr;
};

MapParts BuildWorldMap(Scene& scene, SceneObject& canvas) {
    MapParts m;
    m.view = &Element(scene, canvas, "worldMap", kReferenceFrame.rect());
    SceneObject& v = *m.view;

    // The map ends above the bottom band, where the banner advert appears,
    // so that no level button ever lies under it.
    const float mapBottom = kReferenceFrame.height - kBannerBandHeight;
    // Around the frame on a screen of another shape: the map's meadow (its
    // picture is the whole scrolling map, too tall to stand behind a frame).
    Image(scene, v, "MapBackdrop", kReferenceFrame.rect(), "", {0.5f, 0.84f, 0.35f, 1})
        .object()
        .AddComponent<FillsScreen>();
    auto& viewport = Element(scene, v, "MapView", {0, kMapTop, kReferenceFrame.width, mapBottom - kMapTop});
    m.scrollView = &viewport.AddComponent<ScrollView>();
    m.content = &scene.CreateObject("MapContent", &viewport);
    m.content->rectSize = {map_layout::kContentWidth, map_layout::kContentHeight};
    m.scrollView->content = m.content;
    const Vec2 whole{map_layout::kContentWidth, map_layout::kContentHeight};
    AddImage(Within(scene, *m.content, "bg_map", whole, {0, 0, whole.x, whole.y}), "bg_map");
    AddImage(Within(scene, *m.content, "map_path", whole, {0, 0, whole.x, whole.y}), "map_path");

    Image(scene, v, "MapBar", {0, 0, kReferenceFrame.width, kMapTop + 8}, "hud_bar");
    OutlinedText(scene, v, "txtWorldMap", {0, 6, kReferenceFrame.width, kMapTop - 12}, "World Map", 34, 3, kGold);

    Image(scene, v, "BannerBand", {0, mapBottom - 4, kReferenceFrame.width, kBannerBandHeight + 4}, "hud_bar");
    auto& bar = Element(scene, v, "Scrollbar", {470, kMapTop + 6, 6, mapBottom - kMapTop - 12});
    m.scrollbar = &bar.AddComponent<ScrollBar>();
    m.scrollbar->view = m.scrollView;

    // A phone without a back key goes back to the main menu from the title
    // bar's left end. The arrow sits at its right end, clear of every card,
    // and scrolls on to the next level to play. Both take a thumb's press
    // over more than their pictures.
    m.back = &ImageButton(scene, v, "MapBack", {14, 10, 54, 54}, "btn_home");
    m.back->touchSize = {60, 60};
    auto& arrow = ImageButton(scene, v, "MissionViewDown", {416, 10, 54, 54}, "arrow_down");
    arrow.touchSize = {60, 60};
    auto& hint = arrow.object().AddComponent<MissionViewDown>();
    hint.scrollbar = m.scrollbar;
    hint.down = arrow.object().GetComponent<ImageElement>();
    hint.view = m.scrollView;
    arrow.AddPressHandler([&hint] { hint.ScrollToNextLevel(); });
    return m;
}

// --- shop panel ----------------------------------------------------------------------
struct ShopParts {
    SceneObject* view = nullptr;
    Button* playButton = nullptr;
};

void BuildBooster(Scene& scene, SceneObject& shop, std::string name, float x, bool isX2, int seconds, int price,
                  TextElement& info) {
    const std::string face = isX2 ? "booster_x2" : "booster_time";
    auto& button = ImageButton(scene, shop, name, {x, 362, 112, 112}, face + "_on");
    if (!isX2) {
        OutlinedText(scene, button.object(), name + "Label", {x - 2, 432, 74, 40}, "+" + std::to_string(seconds) + "s",
                     24, 3);
    }
    auto& coin = Image(scene, shop, name + "Coin", {x + 20, 480, 28, 28}, "coin");
    auto& txtPrice = Text(scene, shop, name + "Price", {x + 52, 476, 56, 36}, "0", 24, kInk, TextAlign::Left);
    txtPrice.object().name = "txtPrice";
    SceneObject* takenNote = nullptr;
    if (!isX2) {
        takenNote = &Text(scene, shop, name + "Taken", {x - 10, 474, 132, 40}, "1 per match", 18, kInk).object();
        takenNote->SetActive(false);
    }

    // Bought: a check on the booster's corner.
    auto& mark = Image(scene, button.object(), name + "Bought", {x + 78, 354, 40, 40}, "check");
    mark.object().AddComponent<KeepsOwnLook>();  // bright on the greyed, closed button
    mark.object().SetActive(false);

    auto& buy = button.object().AddComponent<BuyControll>();
    buy.isX2 = isX2;
    buy.time = seconds;
    buy.buy = button.object().GetComponent<ImageElement>();
    buy.buyOn = {face + "_on"};
    buy.buyOff = {face + "_off"};
    buy.price = price;
    buy.txtPrice = &txtPrice;
    buy.info = &info;
    buy.boughtMark = &mark.object();
    buy.takenNote = takenNote;
    buy.priceCoin = &coin.object();
    buy.priceColor = kInk;
    buy.tooDearColor = kWarning;
}

ShopParts BuildShop(Scene& scene, SceneObject& overlay) {
    ShopParts s;
    s.view = &Element(scene, overlay, "Shop", kReferenceFrame.rect());
    SceneObject& v = *s.view;
    Veil(scene, v, "ShopDim", 0.55f);
    Image(scene, v, "ShopPanel", {30, 108, 420, 584}, "panel");

    auto& summary = v.AddComponent<ShopInfo>();
    summary.txtLevel = &OutlinedText(scene, v, "txtShopLevel", {30, 128, 420, 76}, "Level", 38, 3);
    auto& close = ImageButton(scene, v, "close", {398, 92, 60, 60}, "btn_close");
    close.AddPressHandler([view = s.view] { view->SetActive(false); });

    // What the chosen level asks for, and how long it lasts.
    auto& scoreRow = Element(scene, v, "ShopScore", {100, 222, 280, 48});
    Image(scene, scoreRow, "target", {104, 224, 44, 44}, "target");
    summary.scoreRow = &scoreRow;
    summary.txtTarget = &Text(scene, scoreRow, "txtShopTarget", {156, 222, 220, 48}, "0", 30, kInk, TextAlign::Left);
    auto shopKind = [&](std::string name, float x) -> ImageElement& {
        auto& icon = Image(scene, v, name, {x, 222, 48, 48}, "");
        Text(scene, icon.object(), name + "Count", {x + 52, 222, 80, 48}, "x0", 28, kInk, TextAlign::Left);
        return icon;
    };
    summary.keo1 = &shopKind("ShopKeo1", 104);
    summary.keo2 = &shopKind("ShopKeo2", 250);
    Image(scene, v, "clock", {106, 278, 40, 40}, "clock");
    summary.txtTime = &Text(scene, v, "txtShopTime", {156, 276, 220, 44}, "0 s", 26, kInk, TextAlign::Left);

    Text(scene, v, "txtBoosters", {30, 326, 420, 32}, "Boosters", 24, kInk);
    // The balance the boosters are bought from.
    Image(scene, v, "ShopCoin", {346, 326, 28, 28}, "coin");
    summary.txtGold = &Text(scene, v, "txtShopGold", {378, 324, 64, 32}, "0", 24, kInk, TextAlign::Left);
    auto& info = Text(scene, v, "info", {30, 516, 420, 32}, "", 21, kWarning);
    BuildBooster(scene, v, "BoosterX2", 52, true, 0, 3, info);
    BuildBooster(scene, v, "BoosterTime10", 184, false, 10, 2, info);
    BuildBooster(scene, v, "BoosterTime20", 316, false, 20, 4, info);

    s.playButton = &ImageButton(scene, v, "playButton", {120, 566, 240, 100}, "btn_play");
    return s;
}

// --- leaderboard panel ---------------------------------------------------------------
struct BoardParts {
    LeaderboardView* view = nullptr;
    Button* post = nullptr;  ///< reports again from the panel
    GlobalBoardView* global = nullptr;
};

/// The global board, in place of the one on this device when the game has a
/// leaderboard server: the top 10, the player's neighbours, the nickname and
/// its entry.
GlobalBoardView& BuildGlobalBoard(Scene& scene, SceneObject& root) {
    auto& global = root.AddComponent<GlobalBoardView>();
    auto& part = Element(scene, root, "GlobalBoard", {30, 210, 420, 462});
    global.globalPart = &part;
    Text(scene, part, "txtGlobalTitle", {50, 234, 380, 24}, "Highest level completed, all players", 18, kInk);
    global.status = &Text(scene, part, "txtGlobalStatus", {50, 258, 380, 24}, "", 18, kInk);
    const Color head{kInk.r, kInk.g, kInk.b, 0.7f};
    Text(scene, part, "headGlobalRank", {58, 282, 56, 20}, "Rank", 14, head, TextAlign::Left);
    Text(scene, part, "headGlobalPlayer", {118, 282, 220, 20}, "Player", 14, head, TextAlign::Left);
    Text(scene, part, "headGlobalLevel", {346, 282, 74, 20}, "Level", 14, head, TextAlign::Right);
    auto row = [&](const std::string& name, float y) {
        auto& r = Element(scene, part, name, {54, y, 372, 21});
        r.AddComponent<ImageElement>().color = {0.42f, 0.2f, 0.5f, 0.08f};
        Text(scene, r, "Rank", {58, y, 56, 21}, "", 16, kInk, TextAlign::Left);
        Text(scene, r, "Player", {118, y, 220, 21}, "", 17, kInk, TextAlign::Left);
        Text(scene, r, "Level", {346, y, 74, 21}, "", 17, kInk, TextAlign::Right);
        return &r;
    };
    for (int i = 0; i < 10; ++i) global.rows.push_back(row("GlobalRow" + std::to_string(i + 1), 304 + 21.0f * i));
    global.aroundHead = &Text(scene, part, "txtAroundYou", {50, 516, 380, 20}, "Around you", 15, head).object();
    for (int i = 0; i < 3; ++i) global.aroundRows.push_back(row("AroundRow" + std::to_string(i + 1), 537 + 21.0f * i));
    global.name = &Text(scene, part, "txtNickname", {50, 604, 236, 62}, "", 19, kInk, TextAlign::Left);
    // At least 59 reference px each way, as every control.
    global.rename = &ImageButton(scene, part, "RenameButton", {292, 604, 140, 62}, "btn_wide", "Rename", 22);

    // The entry stands over the rows on a plate of its own while it is open.
    auto& entryRoot = Element(scene, part, "NicknameEntry", {30, 210, 420, 462});
    Image(scene, entryRoot, "NicknamePlate", {44, 232, 392, 420}, "panel");
    OutlinedText(scene, entryRoot, "txtNicknameTitle", {60, 258, 360, 40}, "Your name on the board", 26, 2,
                 Color::White());
    Image(scene, entryRoot, "NicknameFieldBox", {64, 312, 352, 64}, "", {1, 1, 1, 0.92f});
    auto& entry = entryRoot.AddComponent<NicknameEntry>();
    entry.field = &Text(scene, entryRoot, "NicknameField", {76, 312, 332, 64}, "", 26, kInk, TextAlign::Left);
    entry.message = &Text(scene, entryRoot, "txtNicknameMessage", {60, 386, 360, 54}, "", 17, kInk);
    ImageButton(scene, entryRoot, "NicknameSave", {76, 456, 150, 64}, "btn_wide", "Save", 24).AddPressHandler([&entry] {
        entry.Save();
    });
    ImageButton(scene, entryRoot, "NicknameCancel", {254, 456, 150, 64}, "btn_wide", "Cancel", 24)
        .AddPressHandler([&entry] { entry.Close(); });
    entryRoot.AddComponent<Cover>().onBack = [&entry] { entry.Close(); };
    entryRoot.SetActive(false);
    global.entry = &entry;
    global.rename->AddPressHandler([&entry] {
        if (OnlineBoard::instance) entry.Open(OnlineBoard::instance->nickname());
    });
    part.SetActive(false);
    return global;
}

BoardParts BuildLeaderboardView(Scene& scene, SceneObject& overlay, const std::string& board) {
    constexpr int kRows = 5;
    auto& root = Element(scene, overlay, "LeaderboardView", kReferenceFrame.rect());
    Veil(scene, root, "LeaderboardDim", 0.55f);
    Image(scene, root, "LeaderboardPanel", {30, 128, 420, 544}, "panel");
    OutlinedText(scene, root, "txtLeaderboard", {30, 146, 420, 64}, "Leaderboard", 38, 3);
    auto& view = root.AddComponent<LeaderboardView>();
    view.leaderboard = board;
    ImageButton(scene, root, "LeaderboardClose", {398, 112, 60, 60}, "btn_close").AddPressHandler([&view] {
        view.Close();
    });
    root.AddComponent<Cover>().onBack = [&view] { view.Close(); };

    // The board on this device; the global board takes its place when there is one.
    auto& local = Element(scene, root, "LocalBoard", {30, 210, 420, 462});
    Text(scene, local, "txtBoardTitle", {50, 232, 380, 30}, "Highest level completed", 22, kInk);
    view.status = &Text(scene, local, "txtSignedIn", {50, 260, 380, 26}, "", 17, kInk);
    // Column heads over the rows: player, level, when reported.
    const Color head{kInk.r, kInk.g, kInk.b, 0.7f};
    Text(scene, local, "headPlayer", {66, 292, 140, 22}, "Player", 16, head, TextAlign::Left);
    Text(scene, local, "headLevel", {206, 292, 70, 22}, "Level", 16, head);
    Text(scene, local, "headWhen", {290, 292, 130, 22}, "Reported", 16, head, TextAlign::Right);
    for (int i = 0; i < kRows; ++i) {
        const float y = 318 + 52.0f * static_cast<float>(i);
        auto& row = Element(scene, local, "Row" + std::to_string(i + 1), {54, y, 372, 46});
        row.AddComponent<ImageElement>().color = {0.42f, 0.2f, 0.5f, i % 2 == 0 ? 0.12f : 0.05f};
        Text(scene, row, "Player", {66, y, 140, 46}, "", 21, kInk, TextAlign::Left);
        Text(scene, row, "Level", {206, y, 70, 46}, "", 24, kInk);
        Text(scene, row, "When", {290, y, 130, 46}, "", 16, kInk, TextAlign::Right);
        view.rows.push_back(&row);
    }
    view.empty = &Text(scene, local, "txtNoEntries", {50, 330, 380, 120},
                       "No level reported yet.\nPress Report to post\nyour highest level.", 21, kInk);

    auto& post = ImageButton(scene, local, "LeaderboardPost", {120, 598, 240, 64}, "btn_wide", "Report", 26);
    GlobalBoardView& global = BuildGlobalBoard(scene, root);
    global.local = &local;
    return {&view, &post, &global};
}

std::vector<LevelDef> ReadLevelSet(Scene& scene) {
    Services& services = scene.services();
    std::string error;
    auto text = services.texts.Load("levels", &error);
    if (!text) {
        services.log.Error("level set \"levels\" could not be read (" + error + "); the world map has no levels");
        return {};
    }
    auto levels = ParseLevelSet(*text, &error);
    if (!levels) {
        services.log.Error("level set \"levels\": " + error + "; the world map has no levels");
        return {};
    }
    return std::move(*levels);
}

/// The "Get ready!" veil over the overlay, and the Shop control that waits
/// behind it once play is pressed.
SceneObject& BuildGetReady(Scene& scene, SceneObject& overlay, const ShopParts& shop) {
    auto& gray = Image(scene, overlay, "panelGray", kReferenceFrame.rect(), "", {0.2f, 0.17f, 0.3f, 0.62f});
    gray.blocksPointer = true;
    gray.object().AddComponent<FillsScreen>();
    OutlinedText(scene, gray.object(), "txtGetReady", {0, 370, kReferenceFrame.width, 60}, "Get ready!", 40, 3, kGold);
    // On the overlay's root rather than the shop panel: the back key may hide
    // the panel while play waits, and that must not end the wait.
    auto& shopControl = overlay.AddComponent<Shop>();
    shopControl.playButton = shop.playButton;
    shopControl.panelGray = &gray.object();
    return gray.object();
}

/// The level buttons on the world map, level 1 at the top, and their cards.
void BuildLevelButtons(Scene& scene, const MapScreenOptions& options, const MapParts& map, const ShopParts& shop) {
    const std::vector<LevelDef> levels = options.levels ? *options.levels : ReadLevelSet(scene);
    const std::vector<Vec2> points = map_layout::LevelPoints(static_cast<int>(levels.size()));
    const std::vector<Vec2> cards = map_layout::CardCentres(points);
    const LevelLooks looks;
    for (std::size_t i = 0; i < levels.size(); ++i)
        BuildLevelButton(scene, *map.content, levels[i], points[i], cards[i], *shop.view, looks);
    // The results panel marks the game as beaten when this level is completed.
    if (!levels.empty()) GameData::FinalLevel = levels.back().level;
    map.scrollView->Refresh();
}

/// What the menu controller shows, hides and switches, and the presses it takes.
struct MenuViews {
    SceneObject& loading;
    const MenuParts& menu;
    const MapParts& map;
    const QuitParts& quit;
    const ShopParts& shop;
    SceneObject& gray;
};

void WireMenu(MainMenu& menu, const MenuViews& v) {
    menu.loading = &v.loading;
    menu.worldMap = v.map.view;
    menu.scrollbar = v.map.scrollbar;
    menu.Menu = v.menu.view;
    menu.Shop = v.shop.view;
    menu.Play = v.menu.play;
    menu.Quit = v.quit.view;
    menu.yes = v.quit.yes;
    menu.no = v.quit.no;
    menu.Sound = v.menu.sound;
    menu.soundOn = {"sound_on"};
    menu.soundOff = {"sound_off"};
    menu.txtMyGold = v.menu.gold;
    menu.panelGray = &v.gray;
    v.menu.goMap->AddPressHandler([&menu] { menu.GoMap(); });
    v.map.back->AddPressHandler([&menu] { menu.MapBack(); });
    v.menu.soundClick->AddPressHandler([&menu] { menu.soundClick(); });
}

/// The main menu's other buttons: the leaderboard, the camera, help,
/// settings and the video channel, each with the panel it opens.
void WireMenuButtons(Scene& scene, const MapScreenOptions& options, MainMenu& menu, const MenuParts& menuView,
                     const BoardParts& board, SceneObject& overlay) {
    // The leaderboard button signs in and reports, then shows the panel; the
    // panel's own button reports again once the player is signed in.
    auto& myBoard = menuView.leaderboard->object().AddComponent<MyBoard>();
    myBoard.leaderboard = options.leaderboardId;
    menuView.leaderboard->AddPressHandler([&myBoard, view = board.view, global = board.global] {
        myBoard.UpLeaderBoad();
        view->Open();
        global->Open();
    });
    board.post->AddPressHandler([&myBoard] { myBoard.UpLeaderBoad(); });

    BuildScreenShotPanel(scene, menuView.screenShot->object());

    HelpCard& help = BuildHelpCard(scene);
    menuView.help->AddPressHandler([&help] { help.Open(); });
    SettingsPanel& settings = BuildSettingsPanel(scene, overlay, menu, help, scene.services().app.version);
    menuView.settings->AddPressHandler([&settings] { settings.Open(); });

    if (menuView.video) {
        auto& channel = menuView.video->object().AddComponent<YtChannelBtn>();
        channel.YoutubeLink = options.videoChannelUrl;
        menuView.video->AddPressHandler([&channel] { channel.YoutubeBtn(); });
    }
}

}  // namespace

void BuildMapScreen(Scene& scene) { BuildMapScreenWith(scene, MapScreenOptions{}); }

void BuildMapScreenWith(Scene& scene, const MapScreenOptions& options) {
    SoundController::CreateObject(scene);
    Admanager2::CreateObject(scene);
    if (!options.leaderboardUrl.empty()) OnlineBoard::CreateObject(scene, options.leaderboardUrl);

    auto& camera = scene.CreateObject("Main Camera");
    camera.localPosition = {0, 0, -10};
    camera.AddComponent<Camera>().orthographicSize = 2.5f;

    // The controller comes before the level buttons: it copies the test flag
    // that their cards read when they are created.
    auto& menu = scene.CreateObject("MainMenu").AddComponent<MainMenu>();
    menu.TestModel = options.testModel;

    SceneObject& loading = BuildLoading(scene);
    scene.CreateObject("ReadTXT").AddComponent<ReadTXT>();

    auto& canvas = CanvasRoot(scene, "Canvas", 0);
    const MenuParts menuView = BuildMenu(scene, canvas, !options.videoChannelUrl.empty());
    const MapParts map = BuildWorldMap(scene, canvas);
    const QuitParts quit = BuildQuit(scene, canvas);

    auto& overlay = CanvasRoot(scene, "Overlay", 1);
    const ShopParts shop = BuildShop(scene, overlay);
    const BoardParts board = BuildLeaderboardView(scene, overlay, options.leaderboardId);
    SceneObject& gray = BuildGetReady(scene, overlay, shop);
    BuildLevelButtons(scene, options, map, shop);

    WireMenu(menu, {loading, menuView, map, quit, shop, gray});
    WireMenuButtons(scene, options, menu, menuView, board, overlay);
    camera.AddComponent<FixScreen>();

    // The scene's starting state: only the loading view is shown.
    menuView.view->SetActive(false);
    map.view->SetActive(false);
    quit.view->SetActive(false);
    shop.view->SetActive(false);
    gray.SetActive(false);
    board.view->object().SetActive(false);
}
