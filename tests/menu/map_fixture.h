// Shared set-up of the map screen tests: the real "Map" screen on a logic-only
// engine stepped at 1/60 s, with a simulated clock, tracked audio, an
// in-memory store, display, leaderboard and album; "MainGame" is a marker screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "menu/level_controll.h"
#include "menu/level_show.h"
#include "menu/main_menu.h"
#include "menu/map_screen.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/prefs_controll.h"

namespace menu_test {

inline constexpr float kFrame = 1.0f / 60.0f;

/// A small level set with one mission of each shape.
inline std::vector<LevelDef> SampleLevels() {
    auto kinds = [](std::initializer_list<std::pair<GameData::KEOCOLLECTION, int>> list) {
        auto out = std::make_shared<std::vector<GameData::Collection>>();
        for (auto [kind, count] : list) {
            out->emplace_back(kind);
            out->back().Count = count;
        }
        return out;
    };
    return {
        {.level = 1, .mission = GameData::SCORE, .target = 1500, .collect = kinds({}), .time = 60},
        {.level = 2, .mission = GameData::COLLECTION, .target = 0, .collect = kinds({{GameData::DAU, 20}}), .time = 75},
        {.level = 3,
         .mission = GameData::COLLECTION,
         .target = 0,
         .collect = kinds({{GameData::OT, 15}, {GameData::NGO, 9}}),
         .time = 90},
        {.level = 4, .mission = GameData::SCORE, .target = 2000, .collect = kinds({}), .time = 60},
        {.level = 5,
         .mission = GameData::COLLECTION,
         .target = 0,
         .collect = kinds({{GameData::HANH, 12}}),
         .time = 60},
    };
}

class MapScreenTest : public ::testing::Test, protected platform::MemoryServices {
protected:
    MapScreenTest() : MemoryServices({.player = "alice", .reportTime = [this] { return reportTime++; }}) {
        GameData::ResetForTests();
        services.texts = platform::TextAssets(KEOBURST_TEST_ASSET_DIR);
        services.random.Seed(7);
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
        services.screens.Register("Map", [this](platform::Scene& scene) { BuildMapScreenWith(scene, options); });
        services.screens.Register("MainGame", [](platform::Scene& scene) { scene.CreateObject("BoardScreen"); });
    }

    ~MapScreenTest() override {
        engine.reset();
        GameData::ResetForTests();
    }

    /// Starts the program on the map screen.
    void Open() {
        engine.reset();  // a previous run quits first
        engine = std::make_unique<platform::Engine>(services, nullptr);
        engine->LoadFirstScreen("Map");
    }

    /// Opens the map screen as it opens after the first time in a run.
    void OpenAgain() {
        engine.reset();
        GameData::FirstStart = false;
        Open();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kFrame);
    }
    /// Steps until `seconds` of frame time have passed (rounded up to whole frames).
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.999f)); }

    /// One frame with the back key pressed.
    void Back() {
        services.input.backPressed = true;
        Step();
    }

    platform::Scene& scene() { return engine->scene(); }
    platform::SceneObject* Find(const std::string& name) { return scene().FindIncludingHidden(name); }
    platform::SceneObject& Get(const std::string& name) {
        platform::SceneObject* o = Find(name);
        EXPECT_NE(o, nullptr) << "no object named " << name;
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }
    bool Shown(const std::string& name) {
        platform::SceneObject* o = Find(name);
        return o && o->activeInHierarchy();
    }
    platform::Button& ButtonOf(const std::string& name) { return *Get(name).GetComponent<platform::Button>(); }
    /// Presses a button as a tap does (nothing happens when it is disabled).
    void Press(const std::string& name) { ButtonOf(name).Press(); }
    std::string TextOf(const std::string& name) { return Get(name).GetComponent<platform::TextElement>()->text; }
    std::string PictureOf(platform::SceneObject& o) { return o.GetComponent<platform::ImageElement>()->picture.name; }

    MainMenu& menu() { return *Get("MainMenu").GetComponent<MainMenu>(); }
    platform::SceneObject& Level(int n) { return Get("Level" + std::to_string(n)); }
    platform::SceneObject& CardPart(int level, const std::string& part) {
        platform::SceneObject* o = FindBelow(Level(level), part);
        EXPECT_NE(o, nullptr) << "Level" << level << " has no " << part;
        if (!o) throw std::runtime_error("missing card part " + part);
        return *o;
    }
    static platform::SceneObject* FindBelow(platform::SceneObject& root, const std::string& name) {
        for (auto* child : root.children()) {
            if (child->name == name) return child;
            if (auto* found = FindBelow(*child, name)) return found;
        }
        return nullptr;
    }

    /// Shows the world map from the main menu (the level cards are created then).
    void ToWorldMap() {
        Press("GoMap");
        Step();
    }

    platform::AudioSource& Source(CLIP clip) { return *SoundController::Intance->GetClip(clip); }

    bool Logged(const std::string& fragment) const {
        for (const auto& line : services.log.Lines())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : services.log.Lines()) n += l == line;
        return n;
    }

    MapScreenOptions options = [] {
        MapScreenOptions o;
        o.levels = SampleLevels();
        return o;
    }();
    /// The leaderboard signs in as "alice"; its report times count up from
    /// 2027-01-15 08:00 UTC.
    std::int64_t reportTime = 1'800'000'000;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace menu_test
