// The board screen of the scenarios and the operations that drive it.
#include "board/testing/board_scenarios.h"

#include <cassert>
#include <cmath>

#include "ads/admanager2.h"
#include "board/board_templates.h"
#include "engine/drawing.h"
#include "engine/ui.h"
#include "sound/sound_controller.h"
#include "state/level_def.h"

namespace board::testing {

namespace {

// The single table behind both lookups, so a kind added here works in each direction. Its letters
// must stay unique and must not be '?' or '.', which Layout() and Kinds() use for an untouched,
// unknown or empty cell.
constexpr struct {
    char letter;
    std::string_view kind;
} kLetters[] = {{'D', "Dau"}, {'U', "Dua"}, {'O', "Ot"}, {'T', "Tao"}, {'H', "Hanh"}, {'N', "Ngo"}};

// Builds the picture on the display itself and the text on a child named "Text". The scene owns
// both, so the returned reference is only borrowed.
platform::SceneObject& CollectionDisplay(platform::Scene& scene, const char* name, platform::SceneObject* canvas) {
    auto& display = scene.CreateObject(name, canvas);
    display.rectSize = {60, 60};
    display.AddComponent<platform::ImageElement>();
    auto& text = scene.CreateObject("Text", &display);
    text.rectSize = {90, 40};
    text.AddComponent<platform::TextElement>();
    return display;
}

}  // namespace

std::vector<std::string> DeadRows() {
    std::vector<std::string> rows;
    // Even rows alternate D and U, odd rows O and H. Side neighbours therefore differ within a
    // row, and vertical or diagonal neighbours come from two rows with no letter in common.
    for (int r = 8; r >= 0; --r) rows.push_back(r % 2 == 0 ? "DUDUDUD" : "OHOHOHO");
    return rows;
}

std::string_view KindOfLetter(char letter) {
    for (const auto& l : kLetters)
        if (l.letter == letter) return l.kind;
    return {};
}

char LetterOfKind(std::string_view kind) {
    for (const auto& l : kLetters)
        if (l.kind == kind) return l.letter;
    return '?';
}

// The base class is initialised before settings_, so secondsOfDay is read while the parameter is
// still intact and only then is it moved from.
BoardHarness::BoardHarness(MatchSettings settings)
    : MemoryServices({.secondsOfDay = settings.secondsOfDay}), settings_(std::move(settings)) {
    services.audio = &countingAudio;
    services.random.Seed(settings_.seed);
    services.log.SetKeepLines(true);
    services.log.SetQuiet(true);
    RegisterEffectTemplates(services.templates);
    if (settings_.candies == MatchSettings::Candies::Standard) {
        RegisterCandyTemplates(services.templates);
    } else {
        // No two candies match, so every board is dead until told otherwise.
        services.templates.Register("Prefabs/KEO/Odd", [this, made = 0](platform::SceneObject& root) mutable {
            // uniformPicture is read on each run of this builder, so a test can change it midway.
            // The counter advances only while it is empty, giving Odd0, Odd1 and so on without
            // gaps.
            BuildCandy(root, uniformPicture.empty() ? "Odd" + std::to_string(made++) : uniformPicture);
        });
    }
    // GameData is process-wide, so values left by earlier code are dropped before the engine and
    // its objects exist.
    GameData::ResetForTests();
    engine = std::make_unique<platform::Engine>(services, nullptr);

    platform::Scene& s = engine->scene();
    SoundController::CreateObject(s);
    Admanager2::CreateObject(s);
    camera = &s.CreateObject("Main Camera");
    camera->AddComponent<platform::Camera>();

    auto& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    target = &s.CreateObject("Target", &canvas);
    target->AddComponent<platform::TextElement>();
    keo1 = &CollectionDisplay(s, "Keo1", &canvas);
    keo2 = &CollectionDisplay(s, "Keo2", &canvas);
    timer = &s.CreateObject("Timer", &canvas).AddComponent<platform::TextElement>();
    score = &s.CreateObject("txtScore", &canvas).AddComponent<platform::TextElement>();
    panelGameOver = &s.CreateObject("PanelGameOver", &canvas);
    panelGameOver->SetActive(false);
    panelPause = &s.CreateObject("PanelPause", &canvas);
    panelPause->SetActive(false);
    host = &s.CreateObject("MainGame");

    // The match start hides the mission displays until the board shows them.
    target->SetActive(false);
    keo1->SetActive(false);
    keo2->SetActive(false);
    Step();  // the sound controller makes its sources
}

BoardHarness::~BoardHarness() {
    // Members would otherwise be destroyed after this body; the explicit reset takes the engine
    // down before GameData is cleared.
    engine.reset();
    GameData::ResetForTests();
}

// GameData has to be complete before the controller is added, so the level is applied first.
// GameData::Level is read but not set here, which lets a test choose it beforehand.
GameControll& BoardHarness::StartMatch() {
    assert(!board_ && "one match per harness");
    GameData::Score = 0;
    GameData::NumKeo1 = 0;
    GameData::NumKeo2 = 0;
    GameData::AllLoadData();
    GameData::TypePlay = 2;
    GameData::BaseScore = settings_.baseScore;
    GameData::MaxRow = 9;
    // What a level button would have chosen (the level number is the one
    // the test put into GameData).
    const LevelDef level{.level = GameData::Level,
                         .mission = settings_.mission,
                         .target = settings_.targetScore,
                         .collect = std::make_shared<std::vector<GameData::Collection>>(settings_.collect),
                         .time = settings_.timePlay};
    ApplyLevel(level);
    ApplyLevelPictures(level);

    board_ = &GameControll::AddTo(*host, {.Target = target,
                                          .Keo1 = keo1,
                                          .Keo2 = keo2,
                                          .txtTimer = timer,
                                          .txtScore = score,
                                          .PanelGameOver = panelGameOver,
                                          .PanelPause = panelPause,
                                          .PauseControl = nullptr});
    Step();
    return *board_;
}

void BoardHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine->Step(kFrame);
}

// Rounding absorbs the float error of the division, which could otherwise lose a frame. Half a
// second gives 30 frames; 0.008 s is 0.48 of a frame and runs none.
void BoardHarness::StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / kFrame))); }

// Needs StartMatch() first, since board_ is used unchecked. Empty cells are skipped and no frame
// is run.
void BoardHarness::Settle() {
    for (int r = 0; r < board_->rows(); ++r)
        for (int c = 0; c < board_->columns(); ++c)
            if (platform::SceneObject* candy = board_->cell(r, c)) candy->SetPosition(board_->RestingPosition(r, c));
}

void BoardHarness::Layout(std::initializer_list<std::string_view> topRowFirst) {
    Layout(std::vector<std::string>(topRowFirst.begin(), topRowFirst.end()));
}

void BoardHarness::Layout(const std::vector<std::string>& topRowFirst) {
    // The last line always lands on row 0, so a short table covers only the bottom of the board:
    // three lines fill rows 2, 1 and 0.
    int r = static_cast<int>(topRowFirst.size()) - 1;
    for (std::string_view line : topRowFirst) {
        for (int c = 0; c < static_cast<int>(line.size()); ++c) {
            const char letter = line[static_cast<std::size_t>(c)];
            if (letter == '?') continue;
            std::string_view kind = KindOfLetter(letter);
            assert(!kind.empty() && "a layout letter names a kind");
            Retype(r, c, kind);
        }
        --r;
    }
}

// The candy object stays in place and only its kind changes. The three values are set together so
// that matching, collecting and drawing agree. A cell without a candy is left alone.
void BoardHarness::Retype(int row, int column, std::string_view kind) {
    Keo* keo = KeoAt(row, column);
    if (!keo) return;
    keo->type = std::string(kind);
    keo->NameCollection = GameData::getKeoCollection(kind);
    if (keo->drawer()) keo->drawer()->picture = {std::string(kind)};
}

// Aims at where the cell's candy comes to rest, not where it is now. Call Settle() first when
// candies may still be falling.
void BoardHarness::Tap(int row, int column) { TapPixel(PixelOf(board_->RestingPosition(row, column))); }

void BoardHarness::TapPixel(platform::Vec2 pixel) {
    // The input is set before the step because that frame is the one meant to handle it.
    services.input.pointerDown = true;
    services.input.pointerPosition = pixel;
    Step();
}

void BoardHarness::PressBack() {
    services.input.backPressed = true;
    Step();
}

platform::Vec2 BoardHarness::PixelOf(platform::Vec3 world) const {
    return camera->GetComponent<platform::Camera>()->WorldToScreen(world);
}

// Null before StartMatch() too, which makes Retype() do nothing then.
Keo* BoardHarness::KeoAt(int row, int column) const {
    platform::SceneObject* candy = board_ ? board_->cell(row, column) : nullptr;
    return candy ? candy->GetComponent<Keo>() : nullptr;
}

std::vector<std::string> BoardHarness::Kinds() const {
    std::vector<std::string> out;
    for (int r = board_->rows() - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < board_->columns(); ++c) {
            Keo* keo = KeoAt(r, c);
            // The letter comes from the matching kind, not the picture; a kind outside the table
            // shows as '?', which Layout() would skip.
            line += keo ? LetterOfKind(keo->type) : '.';
        }
        out.push_back(std::move(line));
    }
    return out;
}

bool BoardHarness::Logged(std::string_view fragment) const {
    // Finds lines only because the constructor told the log to keep them.
    for (const auto& line : services.log.Lines())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

int BoardHarness::CountObjects(std::string_view name) const {
    int n = 0;
    for (platform::SceneObject* o : scene().AllObjects())
        if (o->name == name) ++n;
    return n;
}

}  // namespace board::testing
