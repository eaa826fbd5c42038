// Fuzz target: the level set file (assets/levels.json or --assets DIR).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/level_def.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto levels = ParseLevelSet(text, &error);
    // A refused set always says why; an accepted one runs 1, 2, 3, ...
    if (!levels && error.empty()) std::abort();
    if (levels)
        for (std::size_t i = 0; i < levels->size(); ++i)
            if ((*levels)[i].level != static_cast<std::int32_t>(i) + 1) std::abort();
    return 0;
}
