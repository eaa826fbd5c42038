// The checks every address passes before it is opened.
#include "platform/url_opener.h"

#include <algorithm>
#include <cctype>

#include "platform/log.h"

namespace platform {

// Returns the length in bytes of the control character that starts the text, or 0 if there is
// none. Besides single bytes it knows the UTF-8 forms of U+0080 to U+009F (two bytes) and of the
// line and paragraph separators U+2028 and U+2029 (three).
std::size_t ControlCharacterAt(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(0) < 0x20 || byte(0) == 0x7f) return 1;
    if (text.size() >= 2 && byte(0) == 0xc2 && byte(1) >= 0x80 && byte(1) <= 0x9f) return 2;
    if (text.size() >= 3 && byte(0) == 0xe2 && byte(1) == 0x80 && (byte(2) == 0xa8 || byte(2) == 0xa9)) return 3;
    return 0;
}

std::string UrlOpener::Refusal(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i)
        if (ControlCharacterAt(url.substr(i)) > 0) return "it holds a control character";
    std::string scheme;
    for (char c : url.substr(0, url.find(':')))
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool known = scheme == "http" || scheme == "https" || scheme == "appstream";
    // Without a colon the scheme loop takes in the whole text, so a bare "http" would count as
    // known; hence the separate test for the colon.
    if (url.find(':') == std::string_view::npos || !known) return "only http, https and appstream addresses are opened";
    if (url.substr(scheme.size() + 1, 2) != "//" || url.size() <= scheme.size() + 3) return "it names nothing to open";
    return {};
}

bool UrlOpener::Open(std::string_view url) {
    if (std::string why = Refusal(url); !why.empty()) {
        std::string shown;  // control characters are not written to the log as they are
        const std::string_view head = url.substr(0, 200);
        for (std::size_t i = 0; i < head.size();) {
            const std::size_t control = ControlCharacterAt(head.substr(i));
            // A control sequence of several bytes becomes a single '?', and the index then skips
            // all of it.
            shown += control > 0 ? '?' : head[i];
            i += std::max<std::size_t>(control, 1);
        }
        log_.Write("not opening \"" + shown + "\": " + why);
        return false;
    }
    if (!Launch(std::string(url))) return false;
    // Reached only after a successful launch, so refused or failed addresses are not recorded.
    opened_.emplace_back(url);
    return true;
}

std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep both hex indexes within 0 to 15; 0xC3 becomes "%C3".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace platform
