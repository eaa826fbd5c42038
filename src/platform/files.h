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

/// A file written piece by piece that appears under its name only when it is
/// whole: the writer behind WriteFileReplacing and WriteNewFile, for writers
/// that write as they go (a recording). Open checks the name as those do
/// (refusing a link, device, FIFO or folder there); the bytes go to a
/// temporary file in the same folder; Commit flushes it to the disk and gives
/// it the name. Every error is kept, with one sentence naming the path, and
/// a file that is dropped or fails leaves nothing behind. A new file
/// (Mode::New) is written as a file without a name where the file system
/// allows it, so that not even a killed process leaves it.
class StagedFile {
public:
    enum class Mode {
        Replace,  ///< replaces a regular file of that name
        New,      ///< only takes a free name
    };
    /// Starts the file `path`; nothing and `error` when the name is refused
    /// or no temporary can be made (`nameTaken`: because the name is in use).
    static std::optional<StagedFile> Open(const std::string& path, Mode mode, std::string& error,
                                          bool* nameTaken = nullptr);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    /// Drops the file when it was not committed.
    ~StagedFile();

    /// Appends `bytes`; false (and error()) when the write failed, and from
    /// then on.
    bool Write(std::string_view bytes);
    /// Flushes the bytes to the disk and gives the file its name; false and
    /// error() when anything failed, leaving the name as it was. Once only.
    bool Commit(bool* nameTaken = nullptr);
    /// The first error, empty while none.
    const std::string& error() const { return error_; }

private:
    StagedFile(std::string path, Mode mode, int fd, std::string tmp);
    bool Fail(int code);
    bool LinkFailed(int code, bool* nameTaken);
    void Discard();

    std::string path_;
    Mode mode_;
    int fd_ = -1;
    std::string tmp_;  // the named temporary; empty for an unnamed one
    std::string error_;
    bool done_ = false;
};

/// Whether `fileName` is a hidden temporary StagedFile made (in a file system
/// without unnamed files) for a file whose name starts with `namePrefix`:
/// "." + that name + "." + six letters or digits. A process killed while
/// writing leaves one behind, for its writer to sweep.
bool IsStagedTemporaryOf(std::string_view fileName, std::string_view namePrefix);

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
