// Screens: scenes registered by name and loaded by the engine between frames.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Scene;

class Screens {
public:
    /// Builds a screen's objects into the scene (inside a batch).
    using Builder = std::function<void(Scene&)>;

    void Register(std::string name, Builder build);
    bool Has(std::string_view name) const;

    /// Loads the screen at the end of the current frame.
    void Load(std::string_view name);
    /// Loads the screen in the background; it replaces the current one at the
    /// end of the next frame.
    void LoadAsync(std::string_view name);
    /// Loads the current screen again, at the end of the frame.
    void Reload() { Load(current_); }
    /// Ends the program at the end of the frame.
    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    /// Called once when the program quits, in the order added.
    void OnQuit(std::function<void()> callback) { onQuit_.push_back(std::move(callback)); }

    /// Name of the loaded screen; empty before the first load.
    const std::string& current() const { return current_; }

    // --- engine use ---------------------------------------------------------
    /// The screen to load at the end of this frame, if any (consumes it).
    const Builder* TakeDue(std::string& name);
    void RunQuitCallbacks();

private:
    std::map<std::string, Builder, std::less<>> builders_;
    std::string current_;
    std::string pending_;
    int pendingDelay_ = -1;  // frames to wait; -1 when nothing pending
    bool quit_ = false;
    std::vector<std::function<void()>> onQuit_;
};

}  // namespace platform
