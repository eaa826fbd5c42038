// window.open of a checked address.
#include "backends/web/tab_url_opener.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(int, keoburst_open_tab, (const char* url), {
    try {
        // With noopener, window.open returns null whether or not a tab opens, so its result is
        // ignored and only a thrown exception gives 0.
        window.open(UTF8ToString(url), '_blank', 'noopener');
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

namespace platform {

bool TabUrlOpener::Launch(const std::string& url) {
    // rfind from position 0 matches the prefix only, not the same text further on.
    if (url.rfind("appstream://", 0) == 0) {
        log().Write("the software centre address " + url + " cannot be opened from the browser");
        return false;
    }
    if (!keoburst_open_tab(url.c_str())) {
        log().Write("the browser refused to open " + url);
        return false;
    }
    return true;
}

}  // namespace platform
