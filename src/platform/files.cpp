// Bounded reads, all-or-nothing writes and folder locks on POSIX files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::string Reason(int error) { return std::strerror(error); }

std::string SizeText(std::size_t bytes) {
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

/// Closes a descriptor on scope exit.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

/// The folder part of a path, for the temporary file; "." for a bare name.
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadFileLimited(const std::string& path, std::size_t limit, std::string& error) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        error = "cannot read " + path + ": " + Reason(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        error = "cannot read " + path + ": " + Reason(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + " is a folder, not a file";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        error = path + " is larger than " + SizeText(limit);
        return std::nullopt;
    }
    // The size may change while reading; the limit holds whatever it says.
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (text.size() > limit) break;
            text.resize(std::min(limit + 1, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + path + ": " + Reason(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) {
        error = path + " is larger than " + SizeText(limit);
        return std::nullopt;
    }
    text.resize(got);
    return text;
}

std::optional<StagedFile> StagedFile::Open(const std::string& path, Mode mode, std::string& error, bool* nameTaken) {
    auto fail = [&](int code) {
        error = "cannot write " + path + ": " + Reason(code);
        return std::nullopt;
    };
    if (nameTaken) *nameTaken = false;
    if (path.empty() || path.back() == '/') {
        error = "cannot write \"" + path + "\": not a file name";
        return std::nullopt;
    }
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists) {
        if (mode == Mode::New) {
            if (nameTaken) *nameTaken = true;
            error = "cannot write " + path + ": it exists already";
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) {
            error = "cannot write " + path + ": it exists and is not a regular file";
            return std::nullopt;
        }
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    // The mode a new file would get, or the one of the file replaced.
    mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t bits = (exists ? st.st_mode : 0666) & 07777 & ~mask;

#ifdef O_TMPFILE
    // A new file starts without a name, so a process killed while writing
    // leaves nothing; it is named through /proc (linkat), so that must be there.
    if (mode == Mode::New && ::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, bits);
        if (fd >= 0) {
            if (::fchmod(fd, bits) != 0) {
                const int code = errno;
                ::close(fd);
                return fail(code);
            }
            return StagedFile(path, mode, fd, "");
        }
        // Not every file system has unnamed files: a named temporary then.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
    }
#endif
    // mkstemp creates the file with O_EXCL: a link planted under the name is
    // never followed, and no other writer shares the file.
    std::string tmpName = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
    std::vector<char> tmp(tmpName.begin(), tmpName.end());
    tmp.push_back('\0');
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    // mkstemp makes the file private; give it the mode a new file would get.
    if (::fchmod(fd, bits) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(tmp.data());
        return fail(code);
    }
    return StagedFile(path, mode, fd, tmp.data());
}

StagedFile::StagedFile(std::string path, Mode mode, int fd, std::string tmp)
    : path_(std::move(path)), mode_(mode), fd_(fd), tmp_(std::move(tmp)) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)),
      mode_(other.mode_),
      fd_(std::exchange(other.fd_, -1)),
      tmp_(std::move(other.tmp_)),
      error_(std::move(other.error_)),
      done_(std::exchange(other.done_, true)) {}

StagedFile::~StagedFile() {
    if (!done_) Discard();
}

void StagedFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tmp_.empty()) ::unlink(tmp_.c_str());
    done_ = true;
}

bool StagedFile::Fail(int code) {
    if (error_.empty()) error_ = "cannot write " + path_ + ": " + Reason(code);
    Discard();
    return false;
}

bool StagedFile::LinkFailed(int code, bool* nameTaken) {
    if (code == EEXIST) {
        if (nameTaken) *nameTaken = true;
        error_ = "cannot write " + path_ + ": it exists already";
    }
    return Fail(code);
}

bool StagedFile::Write(std::string_view bytes) {
    if (done_) return false;
    int code = 0;
    return WriteAll(fd_, bytes, code) || Fail(code);
}

bool StagedFile::Commit(bool* nameTaken) {
    if (nameTaken) *nameTaken = false;
    if (done_) return false;
    // A full disk may show only when the data reaches it.
    if (::fsync(fd_) != 0) return Fail(errno);
    if (tmp_.empty()) {
        // The unnamed file takes the name only if it is free, at once.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return LinkFailed(errno, nameTaken);
        ::close(std::exchange(fd_, -1));  // the data reached the disk above
        done_ = true;
        return true;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return Fail(errno);
    if (mode_ == Mode::Replace) {
        if (::rename(tmp_.c_str(), path_.c_str()) != 0) return Fail(errno);
        done_ = true;
        return true;
    }
    // A hard link takes the name only if it is free, at once: a file or link
    // that appeared there meanwhile is left as it is.
    if (::link(tmp_.c_str(), path_.c_str()) != 0) return LinkFailed(errno, nameTaken);
    ::unlink(tmp_.c_str());
    done_ = true;
    return true;
}

bool IsStagedTemporaryOf(std::string_view fileName, std::string_view namePrefix) {
    constexpr std::size_t kSuffix = 7;  // "." and mkstemp's six characters
    if (fileName.size() < 1 + namePrefix.size() + kSuffix || fileName[0] != '.') return false;
    if (fileName.substr(1, namePrefix.size()) != namePrefix) return false;
    const std::string_view suffix = fileName.substr(fileName.size() - kSuffix);
    if (suffix[0] != '.') return false;
    for (char c : suffix.substr(1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

namespace {

bool WriteStaged(const std::string& path, std::string_view bytes, StagedFile::Mode mode, std::string& error,
                 bool* nameTaken) {
    auto file = StagedFile::Open(path, mode, error, nameTaken);
    if (!file) return false;
    if (!file->Write(bytes) || !file->Commit(nameTaken)) {
        error = file->error();
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteStaged(path, bytes, StagedFile::Mode::Replace, error, nullptr);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error, bool* nameTaken) {
    return WriteStaged(path, bytes, StagedFile::Mode::New, error, nameTaken);
}

std::optional<FolderLock> FolderLock::Acquire(const std::string& folder, std::string_view name, std::string& error) {
    const std::string path = folder + "/" + std::string(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot lock the data folder " + folder + " (" + path + ": " + Reason(errno) + ")";
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        ::close(fd);
        error = code == EWOULDBLOCK ? "the data folder " + folder +
                                          " is in use by another game; close it first, or pass another --data-dir"
                                    : "cannot lock the data folder " + folder + ": " + Reason(code);
        return std::nullopt;
    }
    return FolderLock(fd);
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
