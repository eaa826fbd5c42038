// Fuzz target: the number-grid reader of the text resource "New".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "menu/read_txt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const number_grid::Reading reading = number_grid::ReadNumbers(text);
    // Every value comes from a token of at least one character and a separator
    // or the end after it, so there are never more values than half the text
    // (rounded up); an error stops the reading and says why in one short line.
    if (reading.values.size() > (size + 1) / 2) std::abort();
    if (reading.error.size() > 200) std::abort();
    // Each value read converts back the same way on its own.
    for (std::int32_t value : reading.values) {
        const std::string token = std::to_string(value);
        std::int32_t again = 0;
        if (number_grid::ParseToken(token, again) != number_grid::TokenFault::kNone || again != value) std::abort();
    }
    return 0;
}
