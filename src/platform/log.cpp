// Log lines to standard error, optionally kept for the state dump.
#include "platform/log.h"

#include <cstdio>

namespace platform {

void Log::Write(std::string_view line) {
    if (!quiet_) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    if (keep_) lines_.emplace_back(line);
}

}  // namespace platform
