// Fuzz target: the automation script passed with --script.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = app::ParseScript(text, error);
    if (!script) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::int64_t frame = 0;
    for (const auto& c : *script) {
        if (c.frame < frame) std::abort();  // sorted by frame
        frame = c.frame;
        if (c.kind == app::ScriptCommand::Kind::Tap &&
            !(std::isfinite(c.x) && std::isfinite(c.y) && c.x >= 0 && c.x < 480 && c.y >= 0 && c.y < 800))
            std::abort();
    }
    return 0;
}
