// What Keo Burst's house adverts say: the game's own levels and features.
#pragma once

#include "backends/house_ads/house_adverts.h"

namespace app {

/// The campaign the house advertising service shows when its adverts load on
/// timers (without an advert server).
platform::HouseCampaign KeoBurstCampaign();

}  // namespace app
