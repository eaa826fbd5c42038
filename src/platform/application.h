// What the game knows about itself: its identifier, its version, its store.
#pragma once

#include <string>
#include <string_view>

#include "platform/url_opener.h"

namespace platform {

struct Application {
    /// The application's identifier, as its store and advertising service know it.
    std::string identifier;
    /// The version of this build, as a text ("0.1.0").
    std::string version;
    /// The store's details link for an identifier is this prefix followed by
    /// the identifier, percent-encoded. The default is the desktop's
    /// software centre.
    std::string storeLink = "appstream://";
    /// Whether the program can end itself. A browser page cannot (a quit
    /// would only leave a dead page), so it offers no way to quit.
    bool canQuit = true;

    /// The address of the store page of application `id`.
    std::string StorePage(std::string_view id) const { return storeLink + PercentEncode(id); }
};

}  // namespace platform
