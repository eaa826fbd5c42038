// What Keo Burst's house adverts say: the game's own levels and features.
#include "app/house_campaign.h"

namespace app {

// Builds the campaign afresh on each call; GameServices::OpenNetwork hands it to the house adverts
// with the other options. The texts are fixed literals, so facts they repeat must be edited in
// each place: the fifty levels and the combo of six both stand in a banner and in an interstitial.
// The designated initialisers must follow the order in which HouseCampaign declares its fields, or
// this does not compile.
platform::HouseCampaign KeoBurstCampaign() {
    return {
        .banner = {{"50 levels to burst through!", ""},
                   {"Six in a group: a combo!", ""},
                   {"Double score in the shop!", ""}},
        .interstitial = {{"Fifty levels on the world map",
                          "Score missions and collection missions, each against the clock."},
                         {"Burst six at once for a combo",
                          "Groups join through sides and corners: look along the diagonals."},
                         {"Run out of moves? Never.", "A board with no group left is cleared and a new one drops in."}},
        .rewarded = {{"Boost your next match", "Double score and extra seconds wait in the shop before every level."},
                     {"How far can you get?", "Every completed level opens the next one on the map."}},
        .bannerArt = {"ads/banner"},
        .interstitialArt = {"bg_menu"},
        .rewardedArt = {"ads/rewarded"},
        .videoDancers = {{"Dau"}, {"Ot"}, {"Tao"}, {"Hanh"}},
        .logo = {"logo"},
        .title = "Keo Burst",
        .showcase = {{"Dau"}, {"Ot"}, {"Tao"}, {"Hanh"}, {"Ngo"}, {"Dua"}},
        .action = "Play now",
        .actionArt = {"btn_wide"},
    };
}

}  // namespace app
