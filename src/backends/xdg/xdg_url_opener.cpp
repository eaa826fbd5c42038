// posix_spawn of the desktop's opener, with the address as its own argument.
#include "backends/xdg/xdg_url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/log.h"

extern char** environ;

namespace platform {

XdgUrlOpener::XdgUrlOpener(Log& log, std::string program) : UrlOpener(log), program_(std::move(program)) {}

// One pass without blocking: an opener still running here is left to run on.
XdgUrlOpener::~XdgUrlOpener() { ReapFinished(); }

bool XdgUrlOpener::ReapFinished() {
    // With WNOHANG, waitpid gives 0 while the child runs, its pid once reaped and -1 on error; the
    // last two both drop the entry, so a reaped pid is not waited for again.
    std::erase_if(running_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    return running_.empty();
}

bool XdgUrlOpener::Launch(const std::string& url) {
    ReapFinished();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // argv needs writable char pointers, so both strings are copied; the copies must live until
    // the spawn call returns.
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = program_.find('/') == std::string::npos
                       ? posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ)
                       : posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error number, so the message uses rc, not errno.
        log().Error("could not start " + program_ + " to open an address (" + std::strerror(rc) + ")");
        return false;
    }
    running_.push_back(pid);
    return true;
}

}  // namespace platform
