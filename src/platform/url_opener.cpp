// The checks every address passes before it is opened.
#include "platform/url_opener.h"

#include <cctype>

#include "platform/log.h"

namespace platform {

std::string UrlOpener::Refusal(std::string_view url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return "it holds a control character";
    std::string scheme;
    for (char c : url.substr(0, url.find(':')))
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool known = scheme == "http" || scheme == "https" || scheme == "appstream";
    if (url.find(':') == std::string_view::npos || !known) return "only http, https and appstream addresses are opened";
    if (url.substr(scheme.size() + 1, 2) != "//" || url.size() <= scheme.size() + 3) return "it names nothing to open";
    return {};
}

bool UrlOpener::Open(std::string_view url) {
    if (std::string why = Refusal(url); !why.empty()) {
        std::string shown;  // control characters are not written to the log as they are
        for (unsigned char c : url.substr(0, 200)) shown += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
        log_.Write("not opening \"" + shown + "\": " + why);
        return false;
    }
    return Launch(std::string(url));
}

std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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
