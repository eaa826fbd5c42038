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
    /// The addresses handed on so far, in order (for state dumps).
    const std::vector<std::string>& opened() const { return opened_; }

protected:
    /// Starts the opener for an address already checked; false (with a log
    /// line) when it could not be started.
    virtual bool Launch(const std::string& url) = 0;
    Log& log() const { return log_; }

private:
    Log& log_;
    std::vector<std::string> opened_;
};

/// Opens nothing: what would have been opened is only listed in opened()
/// (tests, headless runs that must not start a browser).
class RecordingUrlOpener final : public UrlOpener {
public:
    using UrlOpener::UrlOpener;
    /// Refusals go to a quiet log of its own.
    RecordingUrlOpener() : UrlOpener(own_) { own_.SetQuiet(true); }

protected:
    bool Launch(const std::string&) override { return true; }

private:
    Log own_;
};

/// The length of the control character or line separator that starts `text`
/// (C0, DEL, C1 as UTF-8 U+0080 to U+009F, U+2028, U+2029), 0 for any other
/// character: what a browser, a terminal or a text on screen may read as the
/// end of a line.
std::size_t ControlCharacterAt(std::string_view text);

/// `text` with every byte but A-Z, a-z, 0-9 and - . _ ~ written as %XX, so
/// it can be put into an address as one piece.
std::string PercentEncode(std::string_view text);

}  // namespace platform
