// The board controller: builds the board, handles taps, removes groups,
// refills and resets the board, and runs the match clock and score ticker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/rules.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

class Keo;

/// Runs one match on the board screen. The match start adds it to its own
/// scene object when the countdown ends and then sets, in this order,
/// Target, Keo1, Keo2, txtTimer, txtScore, PanelGameOver and PanelPause
/// (then PauseControl), all through AddTo:
///
///     GameControll::AddTo(object(), references);  // on creation runs in here
///
/// The board is built before its first frame step. The references are
/// borrowed from the board screen and must outlive the controller (they are
/// objects of the same screen); any of them may be null in tests, which then
/// skips what it would show.
///
/// Every board constant and rule is that of play mode 2: 9 rows by 7 columns
/// (GameData::MaxRow rows), candies scaled by GameData::KeoScale.
class GameControll : public platform::Component {
public:
    // --- static values (set again by every controller's on-creation step) --------
    /// Gap between neighbouring cells, world units.
    static inline float Spacing = board::rules::kBoardGeometry.spacing;
    /// Candy speed, world units per second of scaled time.
    static inline std::int32_t speedCandyFall = 9;
    /// Resting x of column 0 and resting y of row 0, world units.
    static inline float startPointX = board::rules::kBoardGeometry.startX;
    static inline float startPointY = board::rules::kBoardGeometry.startY;
    /// The match is over (read by the results panel).
    static inline bool isGameOver = false;
    /// The match is paused (read and cleared by the pause panel).
    static inline bool isPause = false;

    // --- screen references, set by the match start right after creation ---------
    platform::SceneObject* Target = nullptr;  ///< score mission's target display (has a text element)
    platform::SceneObject* Keo1 = nullptr;    ///< collection display of the first kind (image + child text)
    platform::SceneObject* Keo2 = nullptr;    ///< collection display of the second kind
    platform::TextElement* txtTimer = nullptr;
    platform::TextElement* txtScore = nullptr;
    platform::SceneObject* PanelGameOver = nullptr;
    platform::SceneObject* PanelPause = nullptr;
    /// The on-screen pause control (optional, set after the seven above):
    /// shown while the match runs, for phones without a back key.
    platform::SceneObject* PauseControl = nullptr;

    /// The screen references above, as the board screen holds them.
    struct References {
        platform::SceneObject* Target = nullptr;
        platform::SceneObject* Keo1 = nullptr;
        platform::SceneObject* Keo2 = nullptr;
        platform::TextElement* txtTimer = nullptr;
        platform::TextElement* txtScore = nullptr;
        platform::SceneObject* PanelGameOver = nullptr;
        platform::SceneObject* PanelPause = nullptr;
        platform::SceneObject* PauseControl = nullptr;
    };
    /// Adds a controller to `host` (its on-creation step runs at once) and
    /// hands it the references in the order above.
    static GameControll& AddTo(platform::SceneObject& host, const References& references);

    void OnCreate() override;
    void Start() override;
    void Update() override;

    /// The pause control was pressed: at its next frame step a running match
    /// reacts as to the back key. Ignored while paused or after the end.
    void PressPause() { pausePressed_ = true; }

    /// Destroys every candy of the grid at once and builds the board again;
    /// the clock, the scores and the collection counts are untouched.
    void restart();

    // --- read-only view (state dumps, tests, tools) --------------------------------
    /// Points of removals that the score ticker has not yet moved into
    /// GameData::Score.
    static std::int32_t pendingScore() { return Score; }
    /// Seconds left on the match clock.
    std::int32_t timeplayValue() const { return timeplay; }
    /// Whether taps are accepted now.
    bool clickValue() const { return click; }
    /// Rows and columns of the grid (0 before the board is built).
    int rows() const { return Keos.rows; }
    int columns() const { return Keos.columns; }
    /// The candy in cell (row, column), or null when the cell is empty, the
    /// candy is gone, or the cell lies outside the grid. Borrowed: valid
    /// until the candy is destroyed; do not keep it across frames.
    platform::SceneObject* cell(int row, int column) const;
    /// The resting position of cell (row, column) in world units: where its
    /// candy settles. Measured from the cell's candy, or, for an empty cell,
    /// from a candy of the standard size.
    platform::Vec3 RestingPosition(int row, int column) const;
    /// The board as the player sees it once every candy rests in its cell and
    /// none is being removed or leaving in a reset: each cell's kind is the
    /// place of its candy's picture in kCandyKinds (kCandyKinds.size() for
    /// any other picture). Nothing while a candy is missing, moving, growing
    /// or leaving, and before the board is built.
    std::optional<board::rules::KindGrid> SettledKinds() const;
    /// The board's start point and spacing as the rules take them.
    static board::rules::Geometry geometry() { return {startPointX, startPointY, Spacing}; }

    /// Resets in a row after which a board without a group of three is left
    /// as it is (only a board that no candy set can fill reaches it).
    static constexpr int kMaxResetsInARow = 5;

private:
    /// The board: cell [row, column] refers to its candy, or is empty. Owns
    /// nothing; the references read null once a candy is destroyed.
    struct Grid {
        int rows = 0;
        int columns = 0;
        std::vector<platform::ObjectRef> cells;
        void Reset(int rowCount, int columnCount);
        platform::ObjectRef& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns + column)]; }
        const platform::ObjectRef& at(int row, int column) const {
            return cells[static_cast<std::size_t>(row * columns + column)];
        }
    };

    static inline std::int32_t Row = 9;
    static inline std::int32_t Column = 7;
    static inline std::string checkKeoType;  // one of the controller's declared fields; no operation uses it
    static inline std::int32_t Score = 0;    // the pending score

    Grid Keos;
    std::vector<platform::SceneObject*> listKeos;
    std::vector<platform::SceneObject*> checkList;
    float time_Score_plus = 0;
    bool click = false;
    float time_Eat_Keo = 0;
    std::int32_t timeplay = 0;
    std::int32_t oldTime = 0;
    std::int32_t newTime = 0;
    bool temp = true;
    int resetsInARow_ = 0;  // board resets since the last refill after a removal
    bool pausePressed_ = false;

    // Board build (before the first frame and by restart).
    void BuildBoard();
    /// Where a candy made by FillBoard first appears (the board's rules).
    using SpawnPosition = platform::Vec3 (*)(const board::rules::Geometry&, platform::Vec2 size, int r, int c);
    /// Empties the grid and fills rows 0 to 8 with new candies placed by
    /// `spawn`, stopping early when there is no candy template.
    void FillBoard(SpawnPosition spawn);
    /// The pick size of a candy of the standard scale.
    static platform::Vec2 StandardCandySize();
    /// Makes one candy for (r, c) from a random template, without placing
    /// it; null when no candy template exists.
    platform::SceneObject* SetUpKeo(int r, int c);
    platform::SceneObject* newKeo(int row, int column);

    // Taps and removal.
    void HandleTap();
    /// The candy of the cell whose box holds the world point, or null.
    platform::SceneObject* CandyOfCellAt(platform::Vec2 world) const;
    void checkKeo(platform::SceneObject* keo, int x, int y, std::string_view type);
    /// Adds to `group` the candies of `type` joined to (x, y) through any of
    /// the eight neighbours that are not yet marked by `mark`, marking them.
    void FillGroup(platform::SceneObject* keo, int x, int y, std::string_view type,
                   std::vector<platform::SceneObject*>& group, bool Keo::*mark);
    void WhenCheckSuccess();
    void UpDateCollection();
    platform::Routine ReturnClick(float time);

    // Refill and reset.
    platform::Routine UpdateKeo(float time);
    void updateKeo_Column(Grid& keos, int x, int y);
    void CheckAfterUpdateList();
    void CheckNull(platform::SceneObject* keo, int x, int y, std::string_view type);
    void removeCheckNull();
    platform::Routine resetList();

    // Clock, score and mission displays.
    platform::Routine UpDateTimePlay();
    /// The match is over: the results panel shows alone (the pause panel and
    /// control go); once per match the end is logged and an advert chosen.
    void ShowMatchEnd();
    platform::Routine setOldTime();
    platform::Routine loadMission();
    void ChooseEndOfMatchAdvert();
    void SetCollectionText(platform::SceneObject* display, std::int32_t count, std::size_t entry);
};
