// Templates by path and text resources from the assets folder.
#include "engine/resources.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace platform {

Template::Template(std::string path, Builder build) : path_(std::move(path)), build_(std::move(build)) {
    auto slash = path_.rfind('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void TemplateLibrary::Register(std::string path, Template::Builder build) {
    // Registering a path again replaces the template in place, so pointers
    // handed out stay valid.
    if (auto it = templates_.find(path); it != templates_.end()) {
        *it->second = Template(std::move(path), std::move(build));
        return;
    }
    auto t = std::make_unique<Template>(path, std::move(build));
    templates_[std::move(path)] = std::move(t);
}

const Template* TemplateLibrary::Load(std::string_view path) const {
    auto it = templates_.find(path);
    return it == templates_.end() ? nullptr : it->second.get();
}

std::vector<const Template*> TemplateLibrary::LoadAll(std::string_view folder) const {
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<const Template*> out;
    for (auto it = templates_.lower_bound(prefix); it != templates_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        out.push_back(it->second.get());
    }
    return out;
}

std::optional<std::string> TextAssets::Load(std::string_view name, std::string* error) const {
    for (const char* ext : {"", ".json", ".txt"}) {
        const std::string path = PathOf(std::string(name) + ext);
        std::error_code ec;
        // Only a name that is there is read; a folder of that name is skipped,
        // as it would read as nothing.
        if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) continue;
        std::string problem;
        auto text = ReadFileLimited(path, kMaxBytes, problem);
        if (!text && error) *error = problem;
        return text;
    }
    if (error) *error = "no " + PathOf(std::string(name) + ".json");
    return std::nullopt;
}

std::string TextAssets::PathOf(std::string_view relative) const {
    std::string path = dir_;
    if (!path.empty() && path.back() != '/') path += '/';
    path += relative;
    return path;
}

}  // namespace platform
