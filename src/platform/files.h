// Files the program reads from outside and files it writes for the player or
// a test: one bounded reader and one writer that never clobbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t kMiB = 1024 * 1024;

/// Reads the whole regular file at `path`, of at most `limit` bytes. Opens it
/// once, without waiting on a pipe or device, and refuses anything but a
/// regular file (a folder, /dev/zero, a FIFO). On failure returns nothing and
/// sets `error` to one sentence that names the path, e.g.
/// "/dev/zero is not a regular file" or "big.json is larger than 1 MiB".
std::optional<std::string> ReadFileLimited(const std::string& path, std::size_t limit, std::string& error);

/// Writes `bytes` as the file `path`, all or nothing: through a temporary
/// file created exclusively in the same folder, flushed to the disk, then
/// renamed over `path`. Refuses a `path` that exists and is not a regular
/// file (a symbolic link, a device, a folder), so neither it nor what it
/// points at is replaced. Every write error is reported in `error` (e.g.
/// "cannot write out.png: No space left on device") and leaves `path` as it
/// was and no temporary file behind.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

/// Writes `bytes` as the new file `path`, all or nothing, as
/// WriteFileReplacing does, but only where nothing of that name exists: an
/// earlier file, a link or anything else under the name is never replaced,
/// and `nameTaken` (when given) tells that this was why it failed.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error, bool* nameTaken = nullptr);

/// An exclusive advisory lock on a folder, held while the object lives. The
/// kernel drops it when the process ends in any way, so a killed game never
/// keeps its folder locked.
class FolderLock {
public:
    /// Takes the lock of `folder` (through the file `name` in it); nothing
    /// and `error` when another process holds it or the file cannot be made.
    static std::optional<FolderLock> Acquire(const std::string& folder, std::string_view name, std::string& error);

    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform
