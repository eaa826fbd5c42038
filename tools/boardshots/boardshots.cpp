// Developer tool: renders a board reset on the real board screen, off screen.
// A reset needs a board with no group of three, which play almost never
// produces, so the tool lays one out and removes the last group on it.
//
//   keoburst-boardshots OUTDIR   (writes reset-*.png)
#include <cstdio>
#include <optional>
#include <string>

#include "backends/headless/headless_backend.h"
#include "backends/sdl/sdl_backend.h"
#include "board/board_templates.h"
#include "board/game_controll.h"
#include "board/keo.h"
#include "doubles/memory_services.h"
#include "engine/drawing.h"
#include "engine/engine.h"
#include "match/board_screen.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/level_def.h"

#ifndef KEOBURST_ASSET_DIR
#define KEOBURST_ASSET_DIR "assets"
#endif

namespace {

const char* kKinds[] = {"Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo"};

void Retype(Keo& keo, const char* kind) {
    keo.type = kind;
    keo.NameCollection = GameData::getKeoCollection(kind);
    if (keo.drawer()) keo.drawer()->picture = {kind};
}

/// Plays one match up to a reset; true when the reset happened and was saved.
bool Attempt(std::uint64_t seed, const std::string& outDir) {
    // The backend brings the display and the audio; the rest stays in memory.
    platform::MemoryServices memory({.secondsOfDay = 10 * 3600.0});
    platform::Services& services = memory.services;
    services.random.Seed(seed);
    services.log.SetQuiet(true);
    services.texts = platform::TextAssets(KEOBURST_ASSET_DIR);

    platform::BackendOptions options;
    options.headless = true;
    options.assetDir = KEOBURST_ASSET_DIR;
    std::string error;
    auto backend = platform::CreateHeadlessBackend(options, services.log, &error);
    if (!backend) {
        std::fprintf(stderr, "keoburst-boardshots: %s\n", error.c_str());
        return false;
    }
    services.audio = &backend->audio();
    services.display = &backend->display();
    services.text = &backend->textMeasure();
    GameData::ResetForTests();
    SoundController::Intance = nullptr;
    RegisterBoardTemplates(services.templates);
    services.screens.Register("MainGame", BuildMainGameScreen);
    // Level 7 of the shipped set (a score level), as the map would start it.
    std::string levelError;
    const auto text = services.texts.Load("levels", &levelError);
    const auto levels = text ? ParseLevelSet(*text, &levelError) : std::nullopt;
    if (!levels || levels->size() < 7) {
        std::fprintf(stderr, "keoburst-boardshots: the level set has no level 7 (%s)\n", levelError.c_str());
        return false;
    }
    ApplyLevel((*levels)[6]);

    platform::Engine engine(services, &backend->renderer());
    engine.LoadFirstScreen("MainGame");
    auto step = [&] { engine.Step(1.0f / 60.0f); };
    for (int i = 0; i < 420; ++i) step();

    GameControll* board = engine.scene().Find("MainGame")->GetComponent<GameControll>();
    // No two neighbours of one kind: kinds repeat every two rows and three
    // columns. Then one group of three across the top row's first cells.
    for (int r = 0; r < board->rows(); ++r)
        for (int c = 0; c < board->columns(); ++c)
            if (auto* candy = board->cell(r, c)) Retype(*candy->GetComponent<Keo>(), kKinds[(r % 2) * 3 + c % 3]);
    for (int c = 0; c < 3; ++c) Retype(*board->cell(8, c)->GetComponent<Keo>(), "Tao");
    step();

    platform::Vec2 at = engine.scene().mainCamera()->WorldToScreen(board->RestingPosition(8, 1));
    services.input.pointerDown = services.input.pointerUp = true;
    services.input.pointerPosition = at;
    engine.Step(1.0f / 60.0f);

    int resetFrame = -1;
    for (int i = 1; i <= 60; ++i) {
        step();
        bool clearing = false;
        for (auto* o : engine.scene().AllObjects())
            if (auto* s = o->GetComponent<SoundController>()) clearing = s->GetClip(CLIP::CLEAR)->isPlaying();
        if (clearing && resetFrame < 0) resetFrame = i;
        if (resetFrame >= 0 && (i - resetFrame == 6 || i - resetFrame == 14 || i - resetFrame == 26)) {
            std::string path = outDir + "/reset-" + std::to_string(i - resetFrame) + ".png";
            if (!platform::SavePng(services.display->Capture(), path)) return false;
        }
    }
    engine.Shutdown();
    return resetFrame >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: keoburst-boardshots OUTDIR\n");
        return 2;
    }
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        if (Attempt(seed, argv[1])) {
            std::printf("reset rendered with seed %llu\n", static_cast<unsigned long long>(seed));
            return 0;
        }
    }
    std::fprintf(stderr, "keoburst-boardshots: no seed gave a dead board after the refill\n");
    return 1;
}
