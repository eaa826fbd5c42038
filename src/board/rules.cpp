// The plain-data rules of the board.
#include "board/rules.h"

#include <cassert>
#include <cmath>
#include <string>

namespace board::rules {

// Cells are stored row by row and all start as kEmpty, so a grid of 0 rows or 0 columns simply
// holds no cells.
KindGrid::KindGrid(int rowCount, int columnCount)
    : rows(rowCount), columns(columnCount), cells(static_cast<std::size_t>(rowCount * columnCount), kEmpty) {}

// Row 0 is the bottom row, so the first line goes to the highest row: of three lines, the first
// fills row 2 and the last row 0. An empty list gives a 0 by 0 grid.
KindGrid KindGrid::FromRows(const std::vector<std::string>& topRowFirst) {
    const int rowCount = static_cast<int>(topRowFirst.size());
    const int columnCount = rowCount > 0 ? static_cast<int>(topRowFirst.begin()->size()) : 0;
    KindGrid grid(rowCount, columnCount);
    int r = rowCount - 1;
    for (std::string_view line : topRowFirst) {
        assert(static_cast<int>(line.size()) == columnCount && "every row of a drawn grid has the same length");
        // With asserts compiled out, a short line leaves its remaining cells empty and a long one
        // is cut at columnCount.
        for (int c = 0; c < columnCount && c < static_cast<int>(line.size()); ++c)
            grid.at(r, c) = line[static_cast<std::size_t>(c)] == '.'
                                ? kEmpty
                                : static_cast<unsigned char>(line[static_cast<std::size_t>(c)]);
        --r;
    }
    return grid;
}

// Each kind is narrowed to one char, so only grids whose kinds fit a char survive a round trip
// through FromRows.
std::vector<std::string> KindGrid::ToRows() const {
    std::vector<std::string> out;
    for (int r = rows - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < columns; ++c) line += at(r, c) == kEmpty ? '.' : static_cast<char>(at(r, c));
        out.push_back(std::move(line));
    }
    return out;
}

namespace {

int SearchFrom(const KindGrid& grid, Cell start, Marks& marks, std::vector<Cell>* out) {
    // Marks of the right size are kept, so cells taken by earlier searches stay taken; any other
    // size starts afresh.
    if (marks.size() != grid.cells.size()) marks.assign(grid.cells.size(), 0);
    const int kind = grid.at(start.row, start.column);
    auto cellAt = [&](int r, int c) { return Cell{r, c}; };
    auto take = [&](Cell cell, int r, int c) {
        const int k = grid.at(r, c);
        auto& mark = marks[static_cast<std::size_t>(r * grid.columns + c)];
        (void)cell;
        // An empty start takes nothing, since its kind equals kEmpty. Marking a cell as it is
        // taken keeps it from being counted twice.
        if (k == KindGrid::kEmpty || k != kind || mark) return false;
        mark = 1;
        if (out) out->push_back({r, c});
        return true;
    };
    return FloodFill8(grid.rows, grid.columns, start, start.row, start.column, cellAt, take);
}

}  // namespace

std::vector<Cell> FindGroup(const KindGrid& grid, Cell start, Marks& marks) {
    std::vector<Cell> group;
    SearchFrom(grid, start, marks, &group);
    return group;
}

// The marks are shared by all starts, so a cell of a group already found yields nothing more. The
// strict comparison keeps the first of equally large groups, scanning from the bottom row up and
// left to right.
std::vector<Cell> LargestGroup(const KindGrid& grid) {
    std::vector<Cell> best, group;
    Marks marks(grid.cells.size(), 0);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            if (grid.at(r, c) == KindGrid::kEmpty) continue;
            group.clear();
            SearchFrom(grid, {r, c}, marks, &group);
            if (group.size() >= 3 && group.size() > best.size()) best = group;
        }
    return best;
}

std::int32_t GroupScore(std::int32_t baseScore, int n) {
    if (n < 3) return 0;
    if (!IsCombo(n)) return baseScore * n;
    // With a base of 10, a combo of 7 scores 10 * (7 + 2 * 1) = 90. The extra part is zero at
    // multiples of six, so a combo of 6 scores 60.
    return baseScore * (n + 2 * (n % 6));
}

MoveScan FindMove(const KindGrid& grid) {
    MoveScan scan;
    Marks marks(grid.cells.size(), 0);
    std::vector<Cell> group;
    auto search = [&](int r, int c) {
        group.clear();
        const int n = SearchFrom(grid, {r, c}, marks, &group);
        if (n > 0) ++scan.searches;
        return n;
    };
    if (auto from = FindFirstMove(grid.rows, grid.columns, search)) {
        scan.hasMove = true;
        scan.from = *from;
        // Every search clears the group, so this copy relies on FindFirstMove running no search
        // after the one it reports.
        scan.group = group;
    }
    return scan;
}

// The grid is changed along with the plan, and new candies take consecutive ids from firstNewId,
// none of which may equal kEmpty.
std::vector<RefillStep> PlanRefill(KindGrid& grid, int firstNewId) {
    std::vector<RefillStep> steps;
    int nextId = firstNewId;
    auto isEmpty = [&](int r, int c) { return grid.at(r, c) == KindGrid::kEmpty; };
    auto holds = [&](int r, int c) { return grid.at(r, c) != KindGrid::kEmpty; };
    auto move = [&](int fromRow, int toRow, int c) {
        // This only copies: the source cell keeps its kind until a later move or make overwrites
        // it.
        grid.at(toRow, c) = grid.at(fromRow, c);
        steps.push_back({RefillStep::Move, c, fromRow, toRow, grid.at(toRow, c)});
    };
    auto make = [&](int r, int c) {
        grid.at(r, c) = nextId;
        steps.push_back({RefillStep::Make, c, r, r, nextId});
        ++nextId;
    };
    VisitGapsTopDown(grid.rows, grid.columns, isEmpty,
                     [&](int r, int c) { CloseGap(grid.rows, r, c, holds, move, make); });
    return steps;
}

// --- positions --------------------------------------------------------------------

platform::Vec3 RestingPosition(const Geometry& g, platform::Vec2 size, int r, int c) {
    const float fr = static_cast<float>(r);
    const float fc = static_cast<float>(c);
    // Keo::Move compares a candy's position with this result by ==, so even regrouping the sums
    // here can matter if another place computes the same position.
    const float x = (g.startX + size.x * fc) + g.spacing * fc;
    const float y = (g.startY + size.y * fr) + g.spacing * fr;
    return {x, y, 0};
}

std::optional<CellIndex> CellAt(const Geometry& g, platform::Vec2 size, int rows, int columns, platform::Vec2 p) {
    const float stepX = size.x + g.spacing;
    const float stepY = size.y + g.spacing;
    // Written as negations so that NaN is refused too, along with a zero step that would divide by
    // zero.
    if (!(stepX > 0) || !(stepY > 0)) return std::nullopt;
    // Rounds to the nearest cell centre: 1.4 steps from the start gives column 1, 1.5 gives column
    // 2, and -0.6 gives -1, refused below.
    const float column = std::floor((p.x - g.startX) / stepX + 0.5f);
    const float row = std::floor((p.y - g.startY) / stepY + 0.5f);
    // The range is tested on the floats because converting an out-of-range float to int is
    // undefined.
    if (!(column >= 0) || !(row >= 0) || column >= static_cast<float>(columns) || row >= static_cast<float>(rows))
        return std::nullopt;
    return CellIndex{static_cast<int>(row), static_cast<int>(column)};
}

platform::Vec3 BuildSpawnPosition(const Geometry& g, platform::Vec2 size, int r, int c) {
    const float x = (g.startX + size.x * static_cast<float>(c)) + g.spacing * static_cast<float>(c * c);
    // The squared row spreads higher rows further apart: row 3 adds 18 spacings where its resting
    // place adds 3.
    float y = ((g.startY + size.y * static_cast<float>(r)) + 2.0f * (g.spacing * static_cast<float>(r * r))) + 5.0f;
    if (c % 2 != 0) y = y + size.y * 0.5f;
    return {x, y, 0};
}

platform::Vec3 RefillSpawnPosition(const Geometry& g, platform::Vec2 size, int r, int c) {
    const float fc = static_cast<float>(c);
    const float x = (g.startX + size.x * fc) + g.spacing * fc;
    // Column x matches the resting x, so the candy moves straight down; row 3 starts 9 - 3 = 6
    // spacings above its rest, rows 0 and 1 exactly on it.
    const float y = (g.startY + size.y * static_cast<float>(r)) + g.spacing * static_cast<float>(r * r);
    return {x, y, 0};
}

platform::Vec3 ResetSpawnPosition(const Geometry& g, platform::Vec2 size, int r, int c) {
    // Spacing is left out, so candies start packed together and spread apart as they move to rest.
    return {g.startX + size.x * static_cast<float>(c), g.startY + size.y * static_cast<float>(r), 0};
}

}  // namespace board::rules
