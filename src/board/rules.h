// The board's rules as small functions over plain data: the group search, the
// score of a group, the refill order, the dead-board scan and the positions.
//
// The board controller runs the same templates over its grid of candies; the
// plain-data wrappers below drive them over a grid of kinds for tests, tools
// and benchmarks, so both see exactly one implementation of each rule.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace board::rules {

/// A cell of the board: row 0 is the bottom row, column 0 the left column.
struct Cell {
    int row = 0;
    int column = 0;
    friend constexpr bool operator==(Cell, Cell) = default;
};

/// The eight neighbours as (row, column) offsets, in the order the group
/// search visits them: above, below, right, left, below right, below left,
/// above right, above left.
inline constexpr Cell kNeighbours[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}};

/// Depth-first flood fill over the eight neighbours, starting with `start` in
/// (row, column). `take(item, r, c)` decides whether the item of a cell joins
/// the group (it is not empty, has the kind searched for and is not marked
/// yet); when it returns true it has also marked and recorded it. `cellAt(r,
/// c)` gives the item of a cell inside the grid. Neighbours outside the grid
/// (0 <= r < rows, 0 <= c < columns) are skipped. Each call finishes its whole
/// recursion before the next neighbour is tried, so items are recorded in the
/// pre-order of the search. Returns how many items were taken.
template <class Item, class CellAt, class Take>
int FloodFill8(int rows, int columns, Item start, int row, int column, const CellAt& cellAt, const Take& take) {
    if (!take(start, row, column)) return 0;
    int taken = 1;
    for (Cell d : kNeighbours) {
        const int r = row + d.row;
        const int c = column + d.column;
        if (r >= 0 && r < rows && c >= 0 && c < columns)
            taken += FloodFill8(rows, columns, cellAt(r, c), r, c, cellAt, take);
    }
    return taken;
}

/// The dead-board scan: visits rows scanRows - 1 down to 0 and, within each,
/// columns columns - 1 down to 0, calling `search(r, c)`, which runs one group
/// search from that cell and returns the size of the group it found (0 for an
/// empty or already marked cell). Stops at the first group of three or more
/// and returns the cell it started from; nothing when there is none. Marks
/// left by smaller groups stay set during the scan (the caller clears them
/// afterwards), so each cell starts at most one search.
template <class Search>
std::optional<Cell> FindFirstMove(int scanRows, int columns, const Search& search) {
    for (int a = scanRows - 1; a >= 0; --a)
        for (int i = columns - 1; i >= 0; --i)
            if (search(a, i) >= 3) return Cell{a, i};
    return std::nullopt;
}

/// The refill's visit: rows rows - 1 down to 0 and, within each, columns
/// columns - 1 down to 0; `fill(r, c)` is called for each cell that
/// `isEmpty(r, c)` reports empty at the moment it is reached.
template <class IsEmpty, class Fill>
void VisitGapsTopDown(int rows, int columns, const IsEmpty& isEmpty, const Fill& fill) {
    for (int i = rows - 1; i >= 0; --i)
        for (int j = columns - 1; j >= 0; --j)
            if (isEmpty(i, j)) fill(i, j);
}

/// Closes the gap at (row, column): while the cell above holds a candy it is
/// moved down one cell (`move(fromRow, toRow, column)`, which leaves the cell
/// above still referring to it), and the cell reached at last gets a new
/// candy (`make(row, column)`).
template <class Holds, class Move, class Make>
void CloseGap(int rows, int row, int column, const Holds& holds, const Move& move, const Make& make) {
    int x = row;
    while (x < rows - 1 && holds(x + 1, column)) {
        move(x + 1, x, column);
        ++x;
    }
    make(x, column);
}

// --- plain data -------------------------------------------------------------------

/// A board of small whole numbers, one per cell (a kind, or an identity), with
/// kEmpty for an empty cell. Stored row by row from the bottom.
struct KindGrid {
    static constexpr int kEmpty = -1;

    KindGrid() = default;
    /// A grid of `rows` by `columns`, every cell empty.
    KindGrid(int rows, int columns);
    /// A grid drawn as text, top row first, one character per cell; '.' is an
    /// empty cell and every other character is its own kind. All rows must
    /// have the same length.
    static KindGrid FromRows(const std::vector<std::string>& topRowFirst);

    int rows = 0;
    int columns = 0;
    std::vector<int> cells;

    int at(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
    int& at(int row, int column) { return cells[static_cast<std::size_t>(row * columns + column)]; }
    /// The grid as text again, top row first (kinds shown as characters).
    std::vector<std::string> ToRows() const;
};

/// Marks of a group search, one per cell of a grid of the same shape.
using Marks = std::vector<std::uint8_t>;

/// The group of the kind of `start` connected to it through the eight
/// neighbours, in the order the search reaches it (start first). Cells marked
/// in `marks` are skipped and every cell taken is marked; `marks` is resized
/// to the grid when it is empty. An empty start cell gives no group.
std::vector<Cell> FindGroup(const KindGrid& grid, Cell start, Marks& marks);

/// The largest group of three or more of `grid`, in search order; on a tie
/// the one whose first cell comes first scanning from the bottom row up, left
/// to right. Empty when the grid has no group of three.
std::vector<Cell> LargestGroup(const KindGrid& grid);

/// Points for removing a group of `n` candies at `baseScore` points each:
/// baseScore x n for 3 to 5, baseScore x (n + 2 x (n mod 6)) for 6 or more
/// (so a group of 12 is worth less than one of 11), 0 for fewer than 3.
std::int32_t GroupScore(std::int32_t baseScore, int n);

/// Whether a group of `n` is a combo (its candies fly into the tapped one).
constexpr bool IsCombo(int n) { return n >= 6; }

/// Outcome of the dead-board scan over a grid of kinds.
struct MoveScan {
    /// A group of three or more exists.
    bool hasMove = false;
    /// The cell whose search found it (when hasMove).
    Cell from;
    /// That group, in search order (when hasMove).
    std::vector<Cell> group;
    /// Searches that took at least one cell, the last one included.
    int searches = 0;
};

/// The dead-board scan over every row of `grid`, with the board's marking
/// behaviour; no marks remain afterwards.
MoveScan FindMove(const KindGrid& grid);

/// One step of a refill, in the order the board performs them.
struct RefillStep {
    enum Kind { Move, Make };
    Kind kind = Move;
    int column = 0;
    int fromRow = 0;  ///< the cell the candy leaves (Move only)
    int toRow = 0;    ///< the cell it now belongs to, or where a new one is made
    int id = 0;       ///< the candy moved or made
    friend bool operator==(const RefillStep&, const RefillStep&) = default;
};

/// Refills `grid` of candy identities (KindGrid::kEmpty for the removed
/// ones) as the board does after a removal, and returns the steps in order.
/// New candies get the identities firstNewId, firstNewId + 1, ... in the order
/// they are made. On return `grid` holds the final arrangement.
std::vector<RefillStep> PlanRefill(KindGrid& grid, int firstNewId);

// --- positions --------------------------------------------------------------------

/// Where the board sits: the resting position of cell (0, 0) and the gap
/// between neighbouring cells, in world units.
struct Geometry {
    float startX = -1.073f;
    float startY = -1.376f;
    float spacing = 0.085f;
};
/// The board of every match.
inline constexpr Geometry kBoardGeometry{};

// Each position below is in world units for a candy whose pick shape measures
// `size` (width, height at the candy's scale) in cell (r, c). Every step is a
// single-precision operation in the order the rule is written; r·r and c·c are
// whole-number products. z is always 0.

/// Where the candy settles: ((X0 + w·c) + S·c, (Y0 + h·r) + S·r).
platform::Vec3 RestingPosition(const Geometry& g, platform::Vec2 size, int r, int c);
/// A cell of the board by row and column.
struct CellIndex {
    int row = 0;
    int column = 0;
    bool operator==(const CellIndex&) const = default;
};

/// The cell of a rows × columns board whose box holds the world point `p`:
/// the box is a resting candy's pick box (`size`) widened by half the spacing
/// on every side, so the boxes tile the board without gaps (a point on a
/// shared edge belongs to the cell above or to the right). Nothing outside the
/// board.
std::optional<CellIndex> CellAt(const Geometry& g, platform::Vec2 size, int rows, int columns, platform::Vec2 p);

/// First placement when the board is built: ((X0 + w·c) + S·(c·c),
/// ((Y0 + h·r) + 2·(S·(r·r))) + 5, plus h·0.5 when c is odd).
platform::Vec3 BuildSpawnPosition(const Geometry& g, platform::Vec2 size, int r, int c);
/// First placement of a refill candy: ((X0 + w·c) + S·c, (Y0 + h·r) + S·(r·r)).
platform::Vec3 RefillSpawnPosition(const Geometry& g, platform::Vec2 size, int r, int c);
/// First placement after a board reset: (X0 + w·c, Y0 + h·r).
platform::Vec3 ResetSpawnPosition(const Geometry& g, platform::Vec2 size, int r, int c);

}  // namespace board::rules
