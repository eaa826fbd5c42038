// Fuzz target: a match record as a result brings it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/match_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto record = replay::ReadMatchRecord(text, &error);
    if (!record) {
        if (error.empty()) std::abort();
        return 0;
    }
    // Whatever is accepted writes out to a text that reads back the same.
    std::string again;
    auto back = replay::ReadMatchRecord(replay::WriteMatchRecord(*record), &again);
    if (!back || !(*back == *record)) std::abort();
    return 0;
}
