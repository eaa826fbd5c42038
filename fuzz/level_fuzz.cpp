// Fuzz target: one level record as --level passes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/level_def.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto level = ParseLevel(text, &error);
    if (!level) {
        if (error.empty()) std::abort();
        return 0;
    }
    // Whatever is accepted writes out to a text that reads back the same.
    std::string again;
    auto back = ParseLevel(FormatLevel(*level), &again);
    if (!back || !(*back == *level)) std::abort();
    return 0;
}
