// PNG files named after the local time, each created new.
#include "platform/desktop/folder_photos.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace platform::desktop {

namespace {

/// Creates `path` (which must not exist) holding `bytes`. On any failure the
/// file is removed again and `error` says why.
bool WriteNewFile(const std::filesystem::path& path, const std::string& bytes, std::string& error, bool& existed) {
    // Saves a picture as a PNG file in a folder, under a name made from the local time. Keep
    // encodes the image first, creates the folder if needed, then tries numbered names until
    // WriteNewFile finds a free one. A failed encoding therefore touches nothing on disk, and a
    // file already there is not overwritten.
    existed = false;
    // O_EXCL makes the check for an existing name and the creation one step, and it also refuses a
    // symbolic link under that name.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        existed = errno == EEXIST;
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // write may take fewer bytes than asked, so the loop goes on from done. A result of 0 sets
        // no errno, hence ENOSPC is reported for it.
        if (n <= 0) {
            error = "cannot write " + path.string() + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            unlink(path.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some write errors surface only at fsync or close, so success waits for both.
    if (fsync(fd) != 0 || close(fd) != 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

FolderPhotos::FolderPhotos(std::filesystem::path folder, std::string shownFolder, Encoder encode,
                           std::function<std::tm()> localTime)
    : folder_(std::move(folder)),
      shownFolder_(std::move(shownFolder)),
      encode_(std::move(encode)),
      localTime_(std::move(localTime)) {}

Photos::Kept FolderPhotos::Keep(const RgbImage& image) {
    Kept kept;
    if (folder_.empty()) {
        kept.error = "there is no pictures folder";
        return kept;
    }
    const std::optional<std::string> png = encode_(image);
    if (!png) {
        kept.error = "the picture could not be encoded as PNG";
        return kept;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        kept.error = "cannot create the folder " + folder_.string() + ": " + ec.message();
        return kept;
    }
    const std::tm now = localTime_();
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &now);
    const std::string base = "Keo Burst " + std::string(stamp, n);
    for (int copy = 1; copy <= 100; ++copy) {
        // The first try has no number; later ones end in " (2).png" up to " (100).png".
        const std::string name = base + (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + ".png";
        const std::filesystem::path path = folder_ / name;
        bool existed = false;
        if (WriteNewFile(path, *png, kept.error, existed)) {
            kept.ok = true;
            kept.path = path.string();
            kept.folder = shownFolder_;
            kept.name = name;
            // An earlier try at a taken name left its message here, which a success must not
            // carry.
            kept.error.clear();
            return kept;
        }
        // Only a taken name is worth another try; other failures end the search with their own
        // message.
        if (!existed) return kept;
    }
    kept.error = "too many pictures named " + base + " in " + folder_.string();
    return kept;
}

}  // namespace platform::desktop
