// Fills the shop panel's level summary from the shared game state.
#include "menu/shop_info.h"

#include <cstdio>
#include <string>

#include "state/game_data.h"

namespace {

void ShowKind(platform::ImageElement* icon, const GameData::CollectionList& list, std::size_t index,
              const platform::Picture& picture) {
    if (!icon) return;
    const bool shown = GameData::MissionType == GameData::COLLECTION && list && index < list->size();
    icon->object().SetActive(shown);
    if (!shown) return;
    icon->picture = picture;
    if (auto* count = icon->object().GetComponentInChildren<platform::TextElement>()) {
        // Formatted in place: GCC 12 at -O2 reports a false -Wrestrict overlap
        // for "x" + std::to_string(...).
        char text[16];
        std::snprintf(text, sizeof text, "x%d", static_cast<int>((*list)[index].Count));
        count->text = text;
    }
}

}  // namespace

void ShopInfo::Update() {
    if (txtLevel) txtLevel->text = "Level " + std::to_string(GameData::Level);
    const bool score = GameData::MissionType == GameData::SCORE;
    if (scoreRow) scoreRow->SetActive(score);
    if (txtTarget) txtTarget->text = std::to_string(GameData::TargetScore);
    ShowKind(keo1, GameData::KeoCollection, 0, GameData::Keo1);
    ShowKind(keo2, GameData::KeoCollection, 1, GameData::Keo2);
    // The match runs for the level's time plus any extra time bought here.
    if (txtGold) txtGold->text = std::to_string(GameData::Gold);
    if (txtTime) txtTime->text = std::to_string(GameData::TimePlay + GameData::TimePlus) + " s";
}
