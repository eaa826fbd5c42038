// A PNG handed to the browser as a download through a temporary link.
#include "backends/web/download_photos.h"

#include <emscripten.h>

#include <ctime>

#include "backends/sdl/sdl_backend.h"

namespace {

// clang-format off
EM_JS(int, keoburst_download, (const unsigned char* bytes, int size, const char* name), {
    try {
        // The slice copies the bytes out of the program's memory, so the download no longer
        // depends on the PNG buffer, which is gone once Download() returns.
        var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'image/png'});
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = UTF8ToString(name);
        document.body.appendChild(link);
        link.click();
        // The click only starts the download, so the address stays valid for another 10 seconds;
        // revoking it at once could break the transfer.
        setTimeout(function() { URL.revokeObjectURL(link.href); link.remove(); }, 10000);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

namespace platform {

void DownloadPhotos::Poll() {
    if (waiting_.empty()) return;
    auto [image, done] = std::move(waiting_.front());
    waiting_.pop_front();
    // The encoding runs here, while the capture is being built; only the call of `done` is left to
    // the completions.
    completions_.Post([kept = Download(*image), done = std::move(done)] { done(kept); });
}

Photos::Kept DownloadPhotos::Download(const RgbImage& image) {
    Kept kept;
    std::string error;
    const auto png = EncodePng(image, &error);
    if (!png) {
        kept.error = error.empty() ? "the picture could not be encoded" : error;
        return kept;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "Keo Burst %Y-%m-%d %H-%M-%S.png", &local);
    // A result of 1 means the click raised no exception. Whether the browser really saved the file
    // is not known here.
    if (!keoburst_download(reinterpret_cast<const unsigned char*>(png->data()), static_cast<int>(png->size()), name)) {
        kept.error = "the browser refused the download";
        return kept;
    }
    kept.ok = true;
    kept.folder = "Downloads";
    kept.name = name;
    kept.path = name;
    return kept;
}

}  // namespace platform
