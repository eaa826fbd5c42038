// Log lines to standard error, the latest kept for the state dump.
#include "platform/log.h"

#include <cstdio>

namespace platform {

void Log::SetCapacity(std::size_t lines) {
    capacity_ = lines < 1 ? 1 : lines;
    while (lines_.size() > capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
}

void Log::Write(std::string_view line) {
    if (!quiet_) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    if (!keep_) return;
    if (lines_.size() == capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.emplace_back(line);
}

}  // namespace platform
