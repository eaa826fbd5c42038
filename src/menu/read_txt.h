// The number-grid reader: whole numbers of a text resource into a 3 by 3 grid.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene.h"

namespace number_grid {

/// Why a token is not a value.
enum class TokenFault { kNone, kNotANumber, kOutOfRange };

/// Converts one token: optional white space (tab, line feed, vertical tab,
/// form feed, carriage return, space), an optional sign, decimal digits,
/// optional white space. The value must fit in a signed 32-bit integer.
TokenFault ParseToken(std::string_view token, std::int32_t& value);

/// What reading a text found.
struct Reading {
    std::vector<std::int32_t> values;  ///< every number read, in reading order
    std::string error;                 ///< why the reading stopped early; empty when it read to the end
};

/// Reads the tokens of `text`, separated by runs of space, line feed, '['
/// and ']'; every other character (carriage return and tab included) belongs
/// to a token. Stops at the first token that is not a value, keeping the
/// values before it. A token of white space alone is skipped, and a number
/// at the very end of the text counts too.
Reading ReadNumbers(std::string_view text);

}  // namespace number_grid

/// Before its first frame, reads the text resource "New" and stores its
/// numbers row by row in `list`, writing each stored value to the log.
/// Nothing else reads the grid.
class ReadTXT : public platform::Component {
public:
    static constexpr int kSize = 3;

    std::optional<std::string> asset;                           ///< the resource "New" as loaded; none when missing
    std::string textasset;                                      ///< the resource's text
    std::array<std::array<std::int32_t, kSize>, kSize> list{};  ///< list[row][column]
    std::int32_t x = 0;                                         ///< row of the next cell written, 0 to 2
    std::int32_t y = 0;                                         ///< column of the next cell written, 0 to 2

    void Start() override;

    /// Stores `val` at row x, column y, logs it, and moves on along the row,
    /// then to the next row. The last cell (2, 2) is never left: a tenth and
    /// later value overwrites it.
    void loadlist(std::int32_t val);
};
