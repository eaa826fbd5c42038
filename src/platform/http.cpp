// Helpers shared by the HTTP backends.
#include "platform/http.h"

#include <cctype>
#include <string>

namespace platform {

bool IsHttpAddress(std::string_view url) {
    auto startsWith = [url](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

namespace {

/// A header name: one or more of RFC 9110's token characters.
bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) ||
              std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos))
            return false;
    return true;
}

/// A header value on one line: visible characters, spaces and tabs (bytes
/// of UTF-8 included), never CR, LF or another control character.
bool IsHeaderValue(std::string_view s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

}  // namespace

std::string CallRefusal(const HttpCall& call) {
    if (call.method != "GET" && call.method != "POST" && call.method != "PUT" && call.method != "DELETE")
        return "the method must be GET, POST, PUT or DELETE";
    if (call.body.size() > kHttpTextLimit)
        return "the body to send is larger than " + std::to_string(kHttpTextLimit) + " bytes";
    if (!IsHeaderValue(call.contentType)) return "the content type is not one line of text";
    for (const auto& [name, value] : call.headers) {
        if (!IsToken(name)) return "a header name is not a token";
        if (!IsHeaderValue(value)) return "the value of header " + name + " is not one line of text";
    }
    return {};
}

}  // namespace platform
