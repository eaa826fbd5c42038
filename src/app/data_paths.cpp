// Finding the game's data from the binary's own location.
#include "app/data_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace app {

namespace fs = std::filesystem;

DataPaths FindDataPaths(const std::string& exePath, const std::string& binToData, const DataPaths& buildTree) {
    std::error_code ec;
    // Worked out on the text alone: /usr/bin/game with ../share/game gives /usr/share/game. An
    // absolute binToData replaces the binary's folder.
    const fs::path installed = (fs::path(exePath).parent_path() / binToData).lexically_normal();
    // With ec, a folder that cannot be examined gives false and not an exception, so the build
    // tree is used.
    if (fs::is_directory(installed, ec)) return {installed.string(), (installed / "sounds").string()};
    return buildTree;
}

std::string UserDataDir() {
#ifdef __EMSCRIPTEN__
    return "/progress";  // mounted on IndexedDB by web/pre.js
#endif
    // A variable set to an empty text counts as unset; otherwise the result would be /keoburst at
    // the root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/keoburst";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/keoburst";
    return ".keoburst";
}

std::string UserCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/keoburst";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/keoburst";
    return {};
}

bool PrepareDataDir(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // ec is tested and not the return value, because create_directories also returns false when
    // the folder already exists.
    if (ec || !fs::is_directory(dir)) {
        error =
            "cannot create the data folder " + dir + " (" + ec.message() + "); pass a writable folder with --data-dir";
        return false;
    }
    // Making a file in a folder takes both write and search permission, and a folder that existed
    // before may lack either.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "the data folder " + dir + " is not writable; pass a writable folder with --data-dir";
        return false;
    }
    return true;
}

std::string ExecutablePath(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.string();
    // A relative argv0 is resolved against the current folder, so call this before changing it.
    return argv0 ? fs::absolute(argv0, ec).string() : std::string();
}

}  // namespace app
