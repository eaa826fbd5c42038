// Shared set-up of the match flow tests: a board screen run by the real board
// controller (logic-only engine, simulated clock, counted audio, memory store)
// with the real results and pause panels and the pause control.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/testing/board_scenarios.h"
#include "engine/scene_builder.h"
#include "engine/ui.h"
#include "match/panel_game_over.h"
#include "match/panels.h"
#include "match/pause.h"
#include "state/game_data.h"
#include "state/prefs_controll.h"

namespace match_test {

using board::testing::BoardHarness;
using board::testing::MatchSettings;

class MatchTest : public ::testing::Test {
protected:
    ~MatchTest() override { h.reset(); }

    /// A board screen of level `level` with the panels, the match started and
    /// every candy at rest; the store starts with `stored`.
    BoardHarness& Start(MatchSettings settings = {}, std::int32_t level = 1,
                        const platform::MemoryStore::Values& stored = {}) {
        h.reset();
        h = std::make_unique<BoardHarness>(std::move(settings));
        h->store = platform::MemoryStore(stored);
        h->services.screens.Register("Map", [](platform::Scene& scene) { scene.CreateObject("MapScreen"); });
        platform::Scene& scene = h->scene();
        platform::SceneObject& canvas = *scene.Find("Canvas");
        {
            // Built as the screen builds them: in one batch, so that the
            // hidden results panel's components are created when it shows.
            platform::Scene::Batch batch(scene);
            h->panelPause = &BuildPausePanel(scene, canvas);
            h->panelGameOver = &BuildResultsPanel(scene, canvas);
        }
        pauseControl = &platform::build::ImageButton(scene, canvas, "PauseControl", {418, 8, 56, 56}, "btn_pause");
        pauseControl->AddPressHandler([this] { h->board().PressPause(); });
        GameData::Level = level;
        h->StartMatch();
        h->board().PauseControl = &pauseControl->object();
        h->Settle();
        return *h;
    }

    /// Removes the whole board as one group, twice over: a large score that
    /// the ticker takes many seconds to count (2 × 690 at base 10).
    void ScoreTwoFullBoards() {
        const std::vector<std::string> all(9, "TTTTTTT");
        for (int i = 0; i < 2; ++i) {
            h->Layout(all);
            h->Tap(4, 3);
            h->StepSeconds(0.35f);
            h->Settle();
        }
    }

    /// Steps until the clock has ended the match (at most `seconds`).
    bool RunToTheEnd(float seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !GameControll::isGameOver; ++i) h->Step();
        return GameControll::isGameOver;
    }

    PanelGameOver& panel() const { return *h->panelGameOver->GetComponent<PanelGameOver>(); }
    platform::SceneObject* Find(const std::string& name) const { return h->scene().FindIncludingHidden(name); }
    bool Shown(const std::string& name) const {
        platform::SceneObject* o = Find(name);
        return o && o->activeInHierarchy();
    }
    std::string TextOf(const std::string& name) const {
        return Find(name)->GetComponentInChildren<platform::TextElement>(true)->text;
    }
    /// A tap on the centre of the button `name`, as a player's finger makes
    /// it: handled in one frame step.
    void TapButton(const std::string& name) {
        const platform::Rect r = Find(name)->GetComponent<platform::Button>()->ScreenRect();
        h->services.input.pointerPosition = {r.x + r.w / 2, r.y + r.h / 2};
        h->services.input.pointerDown = h->services.input.pointerUp = true;
        h->Step();
    }

    std::unique_ptr<BoardHarness> h;
    platform::Button* pauseControl = nullptr;
};

}  // namespace match_test
