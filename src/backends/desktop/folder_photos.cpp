// PNG files named after the local time, each created new.
#include "backends/desktop/folder_photos.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace platform::desktop {

// Turns an image into PNG bytes and stores them under a name made from the local time. The first
// Keep asks locate_ for the folder, remembers the result in place_ and clears old temporaries
// there; later calls reuse it. Each Keep then encodes, makes sure the folder exists and tries
// numbered names until one is free. A failure at any of these steps comes back as text in
// Kept::error rather than as a changed folder or a retry.
FolderPhotos::FolderPhotos(std::function<Place()> locate, Encoder encode, std::function<std::tm()> localTime)
    : locate_(std::move(locate)), encode_(std::move(encode)), localTime_(std::move(localTime)) {}

// Wraps the fixed folder in a locate function, so both constructors lead to the same path through
// Keep.
FolderPhotos::FolderPhotos(std::filesystem::path folder, std::string shownFolder, Encoder encode,
                           std::function<std::tm()> localTime)
    : FolderPhotos([place = Place{std::move(folder), std::move(shownFolder)}] { return place; }, std::move(encode),
                   std::move(localTime)) {}

namespace {

constexpr const char* kNamePrefix = "Keo Burst ";
/// A temporary this old is no other game's picture in the making.
constexpr auto kStaleTemporary = std::chrono::minutes(1);

/// Removes the hidden temporaries of pictures that a killed game left.
void SweepTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    // A folder that does not exist yet sets ec and gives an end iterator, so the first picture
    // ever kept sweeps nothing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsStagedTemporaryOf(name, kNamePrefix) || !entry.is_regular_file(ec)) continue;
        const auto written = entry.last_write_time(ec);
        if (!ec && now - written > kStaleTemporary) std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

FolderPhotos::Kept FolderPhotos::Keep(const RgbImage& image) {
    if (!place_) {
        // An empty folder is remembered too: later pictures fail with the same error without a
        // second lookup.
        place_ = locate_();
        if (!place_->folder.empty()) SweepTemporaries(place_->folder);
    }
    const std::filesystem::path& folder = place_->folder;
    Kept kept;
    if (folder.empty()) {
        kept.error = "there is no pictures folder";
        return kept;
    }
    const std::optional<std::string> png = encode_(image);
    if (!png) {
        kept.error = "the picture could not be encoded as PNG";
        return kept;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        kept.error = "cannot create the folder " + folder.string() + ": " + ec.message();
        return kept;
    }
    const std::tm now = localTime_();
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &now);
    const std::string base = kNamePrefix + std::string(stamp, n);
    // The first try has no number, the second ends in " (2)" and the last in " (100)".
    for (int copy = 1; copy <= 100; ++copy) {
        const std::string name = base + (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + ".png";
        const std::filesystem::path path = folder / name;
        bool existed = false;
        if (WriteNewFile(path.string(), *png, kept.error, &existed)) {
            kept.ok = true;
            kept.path = path.string();
            kept.folder = place_->shownFolder;
            kept.name = name;
            kept.error.clear();
            return kept;
        }
        // Only a taken name is worth another number; other failures return with the error that
        // WriteNewFile set.
        if (!existed) return kept;
    }
    kept.error = "too many pictures named " + base + " in " + folder.string();
    return kept;
}

}  // namespace platform::desktop
