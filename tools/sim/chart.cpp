// gnuplot started with posix_spawn, drawing into a private folder.
#include "sim/chart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/files.h"
#include "sim/balance.h"

extern char** environ;

namespace sim {

namespace fs = std::filesystem;

namespace {

/// A path gnuplot can take inside its quoted strings: no quote ends one
/// early, no line break splits the script.
bool QuotablePath(const std::string& path) {
    return std::none_of(path.begin(), path.end(),
                        [](char c) { return c == '\'' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

/// Refuses a name under which a link, device or folder stands.
bool FreeOrRegular(const fs::path& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    error = "cannot write " + path.string() + ": it exists and is not a regular file";
    return false;
}

/// A private folder beside the pictures, removed with what is in it.
class PrivateFolder {
public:
    static std::optional<PrivateFolder> Make(const fs::path& parent, std::string& error) {
        std::string name = (parent / ".balance-chart.XXXXXX").string();
        if (!::mkdtemp(name.data())) {
            error = "cannot make a folder in " + parent.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        return PrivateFolder(name);
    }
    PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    ~PrivateFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    explicit PrivateFolder(fs::path path) : path_(std::move(path)) {}
    fs::path path_;
};

/// Runs `program script` and waits for it; its exit status, or -1 when it
/// could not start (with `error`) or ended by a signal.
int RunGnuplot(const std::string& program, const fs::path& script, std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string name = program, argument = script.string();
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = program.find('/') == std::string::npos
                       ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ)
                       : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + program + " (" + std::strerror(rc) + "; is gnuplot-nox installed?)";
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = program + " ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
}

/// Whether gnuplot left a picture of the kind at `path`: a regular file
/// that starts as a PNG does, or holds an <svg element.
bool IsPicture(const fs::path& path, bool png, std::string& error) {
    const std::optional<std::string> bytes = platform::ReadFileLimited(path.string(), 64 * platform::kMiB, error);
    if (!bytes) return false;
    const bool ok = png ? bytes->rfind("\x89PNG\r\n\x1a\n", 0) == 0 : bytes->find("<svg") != std::string::npos;
    if (!ok) error = path.filename().string() + " from gnuplot is not a " + (png ? "PNG" : "SVG") + " picture";
    return ok;
}

}  // namespace

bool DrawChart(const fs::path& outDir, const fs::path& csv, int levelCount, const std::vector<PlayerKind>& players,
               ChartFiles& files, std::string& error, const std::string& program) {
    // Absolute paths: one that starts with '-' would read as an option.
    std::error_code ec;
    const fs::path out = fs::absolute(outDir, ec).lexically_normal();
    const fs::path data = fs::absolute(csv, ec).lexically_normal();
    if (ec) {
        error = "cannot find the folder " + outDir.string() + ": " + ec.message();
        return false;
    }
    files = {out / "balance.gnuplot", out / "balance.png", out / "balance.svg"};
    for (const fs::path& p : {data, files.png, files.svg})
        if (!QuotablePath(p.string())) {
            error =
                "the output folder's path holds a quote (') or a control character, which gnuplot cannot take; "
                "choose another";
            return false;
        }
    if (!FreeOrRegular(files.png, error) || !FreeOrRegular(files.svg, error)) return false;

    // The script kept for the player names the pictures where they end up;
    // the one run draws them into a private folder first.
    if (!platform::WriteFileReplacing(
            files.script.string(),
            ChartScript(data.string(), files.png.string(), files.svg.string(), levelCount, players), error))
        return false;
    auto drawing = PrivateFolder::Make(out, error);
    if (!drawing) return false;
    const fs::path script = drawing->path() / "balance.gnuplot", png = drawing->path() / "balance.png",
                   svg = drawing->path() / "balance.svg";
    if (!QuotablePath(png.string())) {
        error = "the output folder's path cannot be given to gnuplot";
        return false;
    }
    if (!platform::WriteFileReplacing(
            script.string(), ChartScript(data.string(), png.string(), svg.string(), levelCount, players), error))
        return false;
    const int status = RunGnuplot(program, script, error);
    if (status < 0) return false;
    if (status != 0) {
        error = program + " could not draw the chart (exit " + std::to_string(status) + ")";
        return false;
    }
    if (!IsPicture(png, true, error) || !IsPicture(svg, false, error)) return false;
    // A rename replaces whatever took a name meanwhile and never follows it.
    for (const auto& [from, to] : {std::pair{png, files.png}, std::pair{svg, files.svg}})
        if (::rename(from.c_str(), to.c_str()) != 0) {
            error = "cannot write " + to.string() + ": " + std::strerror(errno);
            return false;
        }
    return true;
}

}  // namespace sim
