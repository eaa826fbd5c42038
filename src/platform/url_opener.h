// Opening addresses outside the game: web pages and store pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace platform {

/// Hands an address to the desktop (or the phone) to open. Only http://,
/// https:// and appstream:// addresses are opened, and none holding a
/// control character (C0, DEL, C1) or a Unicode line or paragraph separator
/// (U+2028, U+2029); anything else is refused with a log line, so an
/// address that arrived over the network can never start a local file or a
/// script.
class UrlOpener {
public:
    explicit UrlOpener(Log& log) : log_(log) {}
    virtual ~UrlOpener() = default;

    /// Opens `url` when it may be opened; true when it was handed on.
    bool Open(std::string_view url);

    /// Why `url` may not be opened, or empty when it may.
    static std::string Refusal(std::string_view url);

protected:
    /// Starts the opener for an address already checked; false (with a log
    /// line) when it could not be started.
    virtual bool Launch(const std::string& url) = 0;
    Log& log() const { return log_; }

private:
    Log& log_;
};

/// Opens nothing and records what would have been opened (tests, headless
/// runs that must not start a browser).
class RecordingUrlOpener final : public UrlOpener {
public:
    using UrlOpener::UrlOpener;
    /// Refusals go to a quiet log of its own.
    RecordingUrlOpener() : UrlOpener(own_) { own_.SetQuiet(true); }
    /// The addresses handed on, in order.
    const std::vector<std::string>& opened() const { return opened_; }

protected:
    bool Launch(const std::string& url) override {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string> opened_;
    Log own_;
};

/// `text` with every byte but A-Z, a-z, 0-9 and - . _ ~ written as %XX, so
/// it can be put into an address as one piece.
std::string PercentEncode(std::string_view text);

}  // namespace platform
