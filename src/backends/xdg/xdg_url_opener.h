// Opening addresses with the desktop's opener, xdg-open.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

#include "platform/url_opener.h"

namespace platform {

/// Starts `xdg-open ADDRESS` with posix_spawn: the address is the program's
/// one argument and never passes through a shell. The child keeps no file
/// of the game open but its standard output and error, reads /dev/null, and
/// is reaped without waiting.
class XdgUrlOpener final : public UrlOpener {
public:
    /// `program` is looked up on PATH when it holds no slash.
    explicit XdgUrlOpener(Log& log, std::string program = "xdg-open");
    ~XdgUrlOpener() override;

    /// Reaps openers that have ended; true once none is left running.
    bool ReapFinished();

protected:
    bool Launch(const std::string& url) override;

private:
    std::string program_;
    std::vector<pid_t> running_;
};

}  // namespace platform
