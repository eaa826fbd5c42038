// Scenario builders for the board: a logic-only engine (no renderer, simulated
// wall clock, counted audio, memory store and display, fake HTTP, fixed seed, 1/60 s
// frames) with a board screen and a match on a board laid out from a table of
// kinds. Shared by the board's tests, its benchmarks and tools.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/game_controll.h"
#include "board/keo.h"
#include "board/testing/counting_audio.h"
#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "state/game_data.h"

namespace board::testing {

/// The fixed frame time of every scenario, seconds.
inline constexpr float kFrame = 1.0f / 60.0f;

/// The kind named by a letter of a layout table: D Dau, U Dua, O Ot, T Tao,
/// H Hanh, N Ngo; empty for any other letter.
std::string_view KindOfLetter(char letter);
/// The letter of a kind name, '?' for a kind that has none.
char LetterOfKind(std::string_view kind);

/// Nine rows of seven (top row first) where no two neighbours, corners
/// included, share a kind; only Tao (T) and Ngo (N) are missing from it, so
/// groups of those can be drawn in anywhere.
std::vector<std::string> DeadRows();

/// How a scenario's match is set up (what a level button and the match start
/// would have put into GameData).
struct MatchSettings {
    std::int32_t timePlay = 60;  ///< GameData::TimePlay, boosters included
    std::int32_t baseScore = 10;
    GameData::MISSIONTYPE mission = GameData::SCORE;
    std::int32_t targetScore = 500;
    std::vector<GameData::Collection> collect{};  ///< targets of a collection mission
    std::uint64_t seed = 20240601;
    double secondsOfDay = 12 * 3600.0;  ///< the local wall clock at the start
    /// Which candy templates lie under "Prefabs/KEO" (the four removal
    /// effects are always there).
    enum class Candies {
        Standard,      ///< the game's six
        AllDifferent,  ///< one template whose every copy has a picture of its own
    };
    Candies candies = Candies::Standard;
};

/// One board screen with its controller, on in-memory services whose audio
/// counts the clips started. Resets GameData on construction and
/// destruction; only one harness may live at a time (the game's state is
/// process-wide).
class BoardHarness : public platform::MemoryServices {
public:
    explicit BoardHarness(MatchSettings settings = {});
    ~BoardHarness();
    BoardHarness(const BoardHarness&) = delete;
    BoardHarness& operator=(const BoardHarness&) = delete;

    /// Copies the settings into GameData as the match start does, adds the
    /// board controller to the "MainGame" object, hands it the seven screen
    /// references in the match start's order, and steps one frame (the board
    /// is built before it).
    GameControll& StartMatch();
    /// The controller (after StartMatch).
    GameControll& board() const { return *board_; }

    /// Runs `frames` frame steps of kFrame each.
    void Step(int frames = 1);
    /// Runs as many frames as make up `seconds` (rounded to whole frames).
    void StepSeconds(float seconds);
    /// Puts every candy of the grid at its resting position at once.
    void Settle();
    /// Gives the candies of the grid the kinds drawn, top row first, one
    /// letter per column (see KindOfLetter); '?' leaves a cell as it is.
    void Layout(std::initializer_list<std::string_view> topRowFirst);
    void Layout(const std::vector<std::string>& topRowFirst);
    /// Gives the candy of a cell another kind (picture, matching kind and
    /// collection kind), as if it had been made from that kind's template.
    void Retype(int row, int column, std::string_view kind);
    /// A pointer press over the resting position of a cell, handled in one
    /// frame step.
    void Tap(int row, int column);
    /// A pointer press at a reference pixel (origin top left), one frame step.
    void TapPixel(platform::Vec2 pixel);
    /// The back key, handled in one frame step.
    void PressBack();
    /// The reference pixel over a world point.
    platform::Vec2 PixelOf(platform::Vec3 world) const;

    /// The candy component of a cell's candy, or null.
    Keo* KeoAt(int row, int column) const;
    /// The grid as a table of letters, top row first ('.' for an empty cell).
    std::vector<std::string> Kinds() const;
    /// Times a clip ("eat", "combo", "clear", ...) was started.
    int Plays(std::string_view clip) const { return countingAudio.PlayCount(clip); }
    /// Whether a kept log line contains `fragment`.
    bool Logged(std::string_view fragment) const;
    /// Live objects with this name.
    int CountObjects(std::string_view name) const;

    platform::Scene& scene() const { return engine->scene(); }

    /// With Candies::AllDifferent: when not empty, every candy made from now
    /// on shows this picture instead of one of its own.
    std::string uniformPicture;

    /// The audio device `services` leads to.
    CountingAudio countingAudio;
    std::unique_ptr<platform::Engine> engine;

    // The board screen's objects (owned by the scene).
    platform::SceneObject* camera = nullptr;
    platform::SceneObject* host = nullptr;  ///< "MainGame", which gets the controller
    platform::SceneObject* target = nullptr;
    platform::SceneObject* keo1 = nullptr;
    platform::SceneObject* keo2 = nullptr;
    platform::TextElement* timer = nullptr;
    platform::TextElement* score = nullptr;
    platform::SceneObject* panelGameOver = nullptr;
    platform::SceneObject* panelPause = nullptr;

private:
    MatchSettings settings_;
    GameControll* board_ = nullptr;
};

}  // namespace board::testing
