// The "MyLevel" marker and the way back to the map screen.
#include "match/save_level_number.h"

#include "engine/services.h"
#include "state/prefs_controll.h"

void SaveLevelNumber::SaveThisLevelNumber() { PrefsControll::SetMyLevel(100); }

void SaveLevelNumber::BackToMapBtn() { services().screens.Load("Map"); }
