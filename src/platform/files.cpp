// Bounded reads, all-or-nothing writes and folder locks on POSIX files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

namespace {

/// The writer behind both kinds of write: the bytes go to a temporary file
/// created exclusively in the same folder, reach the disk, and then take the
/// name, replacing a regular file of that name or only where the name is free.
bool WriteThroughTemporary(const std::string& path, std::string_view bytes, bool replace, std::string& error,
                           bool* nameTaken) {
    auto fail = [&](int code) {
        error = "cannot write " + path + ": " + Reason(code);
        return false;
    };
    if (nameTaken) *nameTaken = false;
    if (path.empty() || path.back() == '/') {
        error = "cannot write \"" + path + "\": not a file name";
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!replace) {
            if (nameTaken) *nameTaken = true;
            error = "cannot write " + path + ": it exists already";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = "cannot write " + path + ": it exists and is not a regular file";
            return false;
        }
    } else if (errno != ENOENT) {
        return fail(errno);
    }

    // mkstemp creates the file with O_EXCL: a link planted under the name is
    // never followed, and no other writer shares the file.
    std::string tmpName = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
    std::vector<char> tmp(tmpName.begin(), tmpName.end());
    tmp.push_back('\0');
    Fd file{::mkstemp(tmp.data())};
    if (file.fd < 0) return fail(errno);
    auto discard = [&](int code) {
        ::unlink(tmp.data());
        return fail(code);
    };
    // mkstemp makes the file private; give it the mode a new file would get.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = (replace && S_ISREG(st.st_mode) ? st.st_mode : 0666) & 07777 & ~mask;
    if (::fchmod(file.fd, mode) != 0) return discard(errno);
    int code = 0;
    if (!WriteAll(file.fd, bytes, code)) return discard(code);
    // A full disk may show only when the data reaches it.
    if (::fsync(file.fd) != 0) return discard(errno);
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return discard(errno);
    if (replace) {
        if (::rename(tmp.data(), path.c_str()) != 0) return discard(errno);
        return true;
    }
    // A hard link takes the name only if it is free, at once: a file or link
    // that appeared there meanwhile is left as it is.
    if (::link(tmp.data(), path.c_str()) != 0) {
        const int why = errno;
        if (why == EEXIST && nameTaken) *nameTaken = true;
        if (why == EEXIST) {
            ::unlink(tmp.data());
            error = "cannot write " + path + ": it exists already";
            return false;
        }
        return discard(why);
    }
    ::unlink(tmp.data());
    return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteThroughTemporary(path, bytes, true, error, nullptr);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error, bool* nameTaken) {
    return WriteThroughTemporary(path, bytes, false, error, nameTaken);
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
