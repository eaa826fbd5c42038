// Packed resources: templates (stored scene objects built in code), text
// resources from assets/, and pictures by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SceneObject;

/// A picture by name: an SVG or PNG file under assets/pictures/. Empty means
/// none. The renderer rasterises it at the size it is drawn.
struct Picture {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const Picture&, const Picture&) = default;
};

/// A stored scene object: copying it runs `build` on a fresh root object
/// named after the template, which adds the children and components.
class Template {
public:
    using Builder = std::function<void(SceneObject& root)>;
    Template(std::string path, Builder build);

    const std::string& path() const { return path_; }
    /// The last part of the path: "Prefabs/KEO/Dau" is named "Dau".
    const std::string& name() const { return name_; }
    void Build(SceneObject& root) const { build_(root); }

private:
    std::string path_;
    std::string name_;
    Builder build_;
};

/// Templates by resource path. Registered once at start-up; never removed, so
/// pointers handed out stay valid for the whole run.
class TemplateLibrary {
public:
    /// Registers a template; registering a path again replaces it in place.
    void Register(std::string path, Template::Builder build);
    /// The template at exactly this path, or null.
    const Template* Load(std::string_view path) const;
    /// Every template whose path lies under `folder` ("Prefabs/KEO" holds
    /// "Prefabs/KEO/Dau"), sorted by path.
    std::vector<const Template*> LoadAll(std::string_view folder) const;

private:
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
};

/// Text resources read from the assets folder by name ("levels" reads
/// assets/levels.json or assets/levels.txt).
class TextAssets {
public:
    explicit TextAssets(std::string assetDir) : dir_(std::move(assetDir)) {}
    /// Largest text resource read, in bytes.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    /// The text, or nothing when no such resource exists or it cannot be read
    /// (not a regular file, larger than kMaxBytes); then `error`, when given,
    /// says why in one sentence naming the file.
    std::optional<std::string> Load(std::string_view name, std::string* error = nullptr) const;
    /// Full path of a file inside the assets folder.
    std::string PathOf(std::string_view relative) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

}  // namespace platform
