// Raster files: a small header, then the pixels row by row.
#include "backends/sdl/raster_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

// Keeps rasterised pictures on disk, one file per document and size, so that a later run can read
// the pixels back. PathOf derives the file name from a hash of the rasteriser's text and the
// document; Read accepts a file only if its length, header and second hash all fit the request.
// Write builds the whole file in memory, puts it in place with a rename and adds its length to
// heldBytes_. Once that total passes maxBytes_, Trim recounts the folder and removes the oldest
// files.
constexpr char kMagic[8] = {'K', 'B', 'R', 'A', 'S', 'T', 'R', '1'};
constexpr const char* kSuffix = ".raster";

struct Header {
    char magic[8];
    std::uint32_t w;
    std::uint32_t h;
    std::uint64_t check;  // a second hash of the document, against name clashes
};
// The header is copied to and from the file as raw memory, so its layout is the file format: 8 + 4
// + 4 + 8 bytes with no padding.
static_assert(sizeof(Header) == 24);

// Takes the running hash as its start, so calls can be chained to hash several pieces one after
// another.
std::uint64_t Fnv1a(std::uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

constexpr std::uint64_t kNameSeed = 0xcbf29ce484222325ull;  // FNV-1a's offset basis
// A different start value makes the check differ from the name's hash, so two documents that share
// a file name can still be told apart.
constexpr std::uint64_t kCheckSeed = 0x84222325cbf29ce4ull;

// At the upper limit a row is 65536 bytes and a picture 1 GiB, so w * 4 fits an int.
bool Valid(int w, int h) { return w > 0 && h > 0 && w <= 16384 && h <= 16384; }

}  // namespace

RasterStore::RasterStore(fs::path folder, std::string rasteriser, std::uint64_t maxBytes)
    : folder_(std::move(folder)), rasteriser_(std::move(rasteriser)), maxBytes_(maxBytes) {}

fs::path RasterStore::PathOf(std::string_view document, int w, int h) const {
    // The rasteriser's text is part of the hash: when it changes, the old files are no longer
    // found and stay until Trim removes them.
    const std::uint64_t name = Fnv1a(Fnv1a(kNameSeed, rasteriser_), document);
    char file[64];
    std::snprintf(file, sizeof file, "%016llx-%dx%d%s", static_cast<unsigned long long>(name), w, h, kSuffix);
    return folder_ / file;
}

bool RasterStore::Read(std::string_view document, int w, int h, void* pixels, int pitch) const {
    if (!Valid(w, h) || pitch < w * 4) return false;
    const int fd = open(PathOf(document, w, h).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    const std::size_t body = row * static_cast<std::size_t>(h);
    struct stat st {};
    Header header{};
    // The exact length is tested before any pixel is read: a 100x50 picture must be 24 + 20000
    // bytes, so a file cut short is refused here.
    bool ok =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == sizeof header + body &&
        read(fd, &header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
        std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 && header.w == static_cast<std::uint32_t>(w) &&
        header.h == static_cast<std::uint32_t>(h) && header.check == Fnv1a(Fnv1a(kCheckSeed, rasteriser_), document);
    auto* out = static_cast<unsigned char*>(pixels);
    // Rows without padding are read in one call; otherwise each row is read to its own place and
    // the padding is left alone. A read that fails midway returns false with part of the pixels
    // already overwritten.
    if (ok && pitch == static_cast<int>(row)) {
        ok = read(fd, out, body) == static_cast<ssize_t>(body);
    } else {
        for (int y = 0; ok && y < h; ++y)
            ok = read(fd, out + static_cast<std::size_t>(y) * pitch, row) == static_cast<ssize_t>(row);
    }
    close(fd);
    return ok;
}

void RasterStore::Write(std::string_view document, int w, int h, const void* pixels, int pitch, Log& log) {
    if (!Valid(w, h) || pitch < w * 4) return;
    auto fail = [&](const std::string& what) {
        // Only the first failure is logged, since a folder that cannot be written would otherwise
        // add a line for each picture.
        if (failureLogged_) return;
        failureLogged_ = true;
        log.Write("pictures are not kept in " + folder_.string() + " (" + what +
                  "); they are rasterised again at each start");
    };
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return fail(ec.message());
    // The folder is scanned once, at the first write; after that the total is kept by addition. A
    // replaced file is counted twice until Trim recounts.
    if (!counted_) {
        counted_ = true;
        for (const auto& entry : fs::directory_iterator(folder_, ec))
            if (entry.is_regular_file(ec) && entry.path().extension() == kSuffix) heldBytes_ += entry.file_size(ec);
    }

    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.w = static_cast<std::uint32_t>(w);
    header.h = static_cast<std::uint32_t>(h);
    header.check = Fnv1a(Fnv1a(kCheckSeed, rasteriser_), document);
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // Rows are stored packed, whatever the caller's pitch, which is why Read can compute the
    // file's length from w and h alone.
    std::vector<unsigned char> bytes(sizeof header + row * static_cast<std::size_t>(h));
    std::memcpy(bytes.data(), &header, sizeof header);
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes.data() + sizeof header + row * static_cast<std::size_t>(y),
                    static_cast<const unsigned char*>(pixels) + static_cast<std::size_t>(y) * pitch, row);

    // Written beside its place and renamed into it: a reader never sees half
    // a file. Not flushed to the disk: a raster lost in a crash is only
    // rasterised again.
    const fs::path target = PathOf(document, w, h);
    // The temporary file lies in the same folder because rename cannot cross file systems. Its
    // name lacks the raster suffix, so it is not counted as a picture.
    std::string temp = (folder_ / ".new-XXXXXX").string();
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    std::size_t done = 0;
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool written = done == bytes.size();
    // Saved now because close may change errno before the message is made.
    const int writeErrno = errno;
    // The file is closed in every case, but renamed only when it is complete and closed without
    // error.
    if (close(fd) != 0 || !written || rename(temp.c_str(), target.c_str()) != 0) {
        const int e = written ? errno : writeErrno;
        unlink(temp.c_str());
        return fail(std::strerror(e));
    }
    heldBytes_ += bytes.size();
    if (heldBytes_ > maxBytes_) Trim();
}

// Recounts from the files themselves, which also corrects the running total. Temporary files are
// removed only when older than ten minutes, since a younger one may belong to a write still going
// on.
void RasterStore::Trim() {
    struct Held {
        fs::path path;
        fs::file_time_type written;
        std::uint64_t bytes;
    };
    std::vector<Held> held;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const fs::path& p = entry.path();
        if (p.extension() == kSuffix) {
            held.push_back({p, entry.last_write_time(ec), entry.file_size(ec)});
        } else if (p.filename().string().rfind(".new-", 0) == 0 &&
                   entry.last_write_time(ec) < fs::file_time_type::clock::now() - std::chrono::minutes(10)) {
            fs::remove(p, ec);  // left by a run that ended while writing
        }
    }
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.written < b.written; });
    heldBytes_ = 0;
    for (const Held& h : held) heldBytes_ += h.bytes;
    for (const Held& h : held) {
        // Stops at three quarters of the limit, not at the limit itself, so the next write does
        // not trim again: with a limit of 100 MB, files go until at most 75 MB remain.
        if (heldBytes_ <= maxBytes_ / 4 * 3) break;
        // Only a file that was really removed is taken off the total.
        if (fs::remove(h.path, ec)) heldBytes_ -= h.bytes;
    }
}

}  // namespace platform
