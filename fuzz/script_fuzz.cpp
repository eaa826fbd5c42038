// Fuzz target: the automation script passed with --script.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"
#include "platform/math.h"

// Accepted and refused scripts are both normal outcomes; only a broken promise aborts, which the
// fuzzer records as a crash together with the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = app::ParseScript(text, error);
    if (!script) {
        if (error.empty()) std::abort();
        return 0;
    }
    // Starting from 0 also catches a negative frame on the first command. Equal frames pass.
    std::int64_t frame = 0;
    for (const auto& c : *script) {
        if (c.frame < frame) std::abort();  // sorted by frame
        frame = c.frame;
        // Only taps have their point checked.
        if (c.kind == app::ScriptCommand::Kind::Tap &&
            !(std::isfinite(c.x) && std::isfinite(c.y) && platform::kReferenceFrame.rect().Contains({c.x, c.y})))
            std::abort();
    }
    return 0;
}
