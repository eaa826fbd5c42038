// Finding the game's data from the binary's own location.
#include "app/data_paths.h"

#include <filesystem>

namespace app {

namespace fs = std::filesystem;

DataPaths FindDataPaths(const std::string& exePath, const std::string& binToData, const DataPaths& buildTree) {
    std::error_code ec;
    const fs::path installed = (fs::path(exePath).parent_path() / binToData).lexically_normal();
    if (fs::is_directory(installed, ec)) return {installed.string(), (installed / "sounds").string()};
    return buildTree;
}

std::string ExecutablePath(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.string();
    return argv0 ? fs::absolute(argv0, ec).string() : std::string();
}

}  // namespace app
