// Shared set-up of the board controller's tests: one harness per test and a
// board layout in which no two neighbouring candies match.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/testing/board_scenarios.h"

namespace board::testing {

/// DeadRows() with `letter` drawn at the given cells.
inline std::vector<std::string> DeadRowsWith(char letter, std::initializer_list<std::pair<int, int>> cells) {
    auto rows = DeadRows();
    for (auto [r, c] : cells) rows[static_cast<std::size_t>(8 - r)][static_cast<std::size_t>(c)] = letter;
    return rows;
}

class BoardTest : public ::testing::Test {
protected:
    /// A fresh board screen with a match started and every candy at rest.
    BoardHarness& Start(MatchSettings settings = {}) {
        h.reset();
        h = std::make_unique<BoardHarness>(std::move(settings));
        h->StartMatch();
        h->Settle();
        return *h;
    }
    /// Start() on a board laid out as drawn.
    BoardHarness& StartWith(const std::vector<std::string>& rows, MatchSettings settings = {}) {
        Start(std::move(settings));
        h->Layout(rows);
        return *h;
    }

    std::unique_ptr<BoardHarness> h;
};

}  // namespace board::testing
