// Registers the game's templates and screens.
#include "app/game.h"

#include "app/demo_screen.h"
#include "board/board_templates.h"
#include "match/board_screen.h"
#include "menu/map_screen.h"

namespace app {

void RegisterGame(platform::Services& services) {
    RegisterBoardTemplates(services.templates);
    services.screens.Register("Demo", BuildDemoScreen);
    services.screens.Register("MainGame", BuildMainGameScreen);
    services.screens.Register("Map", BuildMapScreen);
}

const char* DefaultScreen(const platform::Services& services) {
    return services.screens.Has("Map") ? "Map" : "Demo";
}

}  // namespace app
