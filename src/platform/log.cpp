// Log lines to the log file, the latest kept for the state dump; errors and,
// when echoed, every line to standard error.
#include "platform/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

void Log::SetCapacity(std::size_t lines) {
    capacity_ = lines < 1 ? 1 : lines;
    while (lines_.size() > capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
}

Log::~Log() {
    if (file_) std::fclose(file_);
}

Log& Log::operator=(Log&& other) noexcept {
    if (this == &other) return *this;
    if (file_) std::fclose(file_);
    keep_ = other.keep_;
    quiet_ = other.quiet_;
    echo_ = other.echo_;
    capacity_ = other.capacity_;
    lines_ = std::move(other.lines_);
    dropped_ = other.dropped_;
    file_ = std::exchange(other.file_, nullptr);
    fileBytes_ = other.fileBytes_;
    return *this;
}

bool Log::OpenFile(const std::string& path, std::string* error) {
    if (file_) std::fclose(file_);
    fileBytes_ = 0;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_ && error) *error = std::strerror(errno);
    return file_ != nullptr;
}

void Log::Write(std::string_view line) { Put(line, echo_); }

void Log::Error(std::string_view line) { Put(line, true); }

void Log::Put(std::string_view line, bool toStderr) {
    const int n = static_cast<int>(line.size());
    if (toStderr && !quiet_) std::fprintf(stderr, "%.*s\n", n, line.data());
    if (file_) {
        // Flushed at each line: a crash or a kill loses nothing written before it.
        if (fileBytes_ + line.size() + 1 <= kFileLimit) {
            std::fprintf(file_, "%.*s\n", n, line.data());
            fileBytes_ += line.size() + 1;
        } else if (fileBytes_ <= kFileLimit) {
            std::fputs("(the log file is full; later lines are left out)\n", file_);
            fileBytes_ = kFileLimit + 1;
        }
        std::fflush(file_);
    }
    if (!keep_) return;
    if (lines_.size() == capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.emplace_back(line);
}

}  // namespace platform
