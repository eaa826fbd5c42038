// The login name from the user database; the pictures folder from xdg-user-dir.
#include "backends/desktop/user_folders.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/url_opener.h"

// Finds out who the user is and where their pictures belong, with a fallback for each source that
// gives nothing. PicturesFolder starts xdg-user-dir through AskXdgUserDir, reads its answer from a
// pipe under a deadline, and falls back to a folder under HOME when the answer is missing or
// unusable. LoginName tries the user database and then two environment variables, passing each
// through OneLineName, so a name made only of spaces and control characters counts as empty. The
// spawned tool receives this process's environment through environ.
extern char** environ;

namespace platform::desktop {

namespace {

constexpr int kToolTimeoutMs = 2000;
constexpr std::size_t kMaxAnswer = 4096;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// Runs `xdg-user-dir PICTURES` and returns its first line, or nothing when
/// it cannot be started, fails, or takes too long.
std::optional<std::string> AskXdgUserDir() {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the tool; the copy that adddup2 makes as its
    // standard output stays open.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char tool[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* argv[] = {tool, which, nullptr};
    // In a process group of its own, so that what it starts ends with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, tool, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never report the end of the output after
    // the tool exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }

    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kToolTimeoutMs);
    bool timedOut = false;
    for (;;) {
        // Recomputed on each round, so output in small pieces or interrupted calls cannot stretch
        // the limit. Less than a whole millisecond rounds down to 0 and counts as timed out.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[512];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
        // Checked after the append, so answer can reach 4096 + 512 bytes before reading stops.
        if (answer.size() > kMaxAnswer) break;
    }
    close(out[0]);
    // At the limit the whole group goes: the tool and whatever it started
    // (its group lives on while the tool is not reaped).
    if (timedOut) kill(-pid, SIGKILL);
    int status = 0;
    // Reaps the child so that it does not stay a zombie; a signal that interrupts the wait only
    // repeats it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    if (const auto end = answer.find('\n'); end != std::string::npos) answer.resize(end);
    return answer;
}

/// The path without "." and ".." parts or a trailing slash, for comparing.
std::filesystem::path Plain(const std::filesystem::path& path) {
    std::filesystem::path plain = path.lexically_normal();
    // Normalising "/home/me/" keeps the final slash, which leaves an empty filename; the parent
    // path is then "/home/me". The root "/" stays as it is.
    if (!plain.has_filename() && plain.has_parent_path() && plain != plain.root_path()) plain = plain.parent_path();
    return plain;
}

}  // namespace

std::string OneLineName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t control = ControlCharacterAt(name.substr(i));
        out += control > 0 ? ' ' : name[i];
        // Moves past the whole control sequence, so a separator of three bytes becomes one space,
        // not three; an ordinary byte advances by 1.
        i += std::max<std::size_t>(control, 1);
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For two spaces, "abc" and two more spaces, first is 2 and the last letter is at 4, which
    // gives a length of 3.
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string LoginName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    std::string name;
    // found->pw_name points into buffer, so the name is copied out while buffer still exists.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = OneLineName(found->pw_name);
    if (name.empty()) name = OneLineName(Env("USER"));
    if (name.empty()) name = OneLineName(Env("LOGNAME"));
    return name;
}

std::filesystem::path PicturesFolder(Log& log) {
    const std::string home = Env("HOME");
    if (std::optional<std::string> answer = AskXdgUserDir()) {
        const std::filesystem::path folder(*answer);
        const bool isHome = !home.empty() && Plain(folder) == Plain(home);
        // An empty answer is not an absolute path, so it also ends up at the fallback below.
        if (folder.is_absolute() && !isHome) return folder;
    }
    if (home.empty()) {
        log.Write("No pictures folder: xdg-user-dir gave none and HOME is not set; screenshots cannot be saved.");
        return {};
    }
    return std::filesystem::path(home) / "Pictures";
}

}  // namespace platform::desktop
