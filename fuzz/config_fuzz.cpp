// Fuzz target: the settings file passed with --config.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    std::string error;
    auto config = app::ParseConfig(text, warnings, error);
    if (!config && error.empty()) std::abort();
    // Messages quote at most a short piece of the file.
    if (error.size() > 400) std::abort();
    for (auto& w : warnings)
        if (w.size() > 400) std::abort();
    return 0;
}
