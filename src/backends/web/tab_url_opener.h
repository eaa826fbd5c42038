// Addresses opened from the page: each in a new browser tab.
#pragma once

#include "platform/url_opener.h"

namespace platform {

/// Opens checked addresses with window.open in a new tab, without handing
/// the game's page to it (noopener). An appstream:// address has no meaning
/// in a browser and is logged instead.
class TabUrlOpener final : public UrlOpener {
public:
    using UrlOpener::UrlOpener;

protected:
    bool Launch(const std::string& url) override;
};

}  // namespace platform
