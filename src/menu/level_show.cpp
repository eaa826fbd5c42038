// Level card: open or locked look on creation, number, target and best score before the first frame.
#include "menu/level_show.h"

#include <string>

#include "engine/services.h"
#include "menu/level_controll.h"
#include "screen_parts/shake.h"
#include "sound/sound_controller.h"
#include "state/prefs_controll.h"

namespace {

// Takes the element but switches its whole object, children included; a null reference is skipped,
// so a card may lack any of these parts.
void SetShown(platform::Component* element, bool shown) {
    if (element) element->object().SetActive(shown);
}

/// Shows `icon` with the record's picture and writes its count into the
/// first shown text element on the icon's object or below it.
void ShowTarget(platform::ImageElement* icon, platform::Picture picture, const GameData::Collection& entry) {
    if (!icon) return;
    icon->object().SetActive(true);
    icon->picture = std::move(picture);
    // The search includes inactive-by-default parts no longer: the icon was activated first,
    // because only a shown text element is found.
    if (auto* count = icon->object().GetComponentInChildren<platform::TextElement>())
        count->text = std::to_string(entry.Count);
}

}  // namespace

void LevelShow::OnCreate() {
    levelcontroll = object().GetComponent<LevelControll>();
    // levelcontroll is set before this return, so in test mode Start still fills in the number,
    // target and best score while the open or locked look stays as built.
    if (GameData::TestGame || !levelcontroll) return;
    // A level opens once the one before it is completed: level 5 asks about level 4. Level 1 asks
    // about level 0, so it is open only if PrefsControll reports 0 as completed.
    const bool open = PrefsControll::LevelSuccess(levelcontroll->Level - 1);
    if (play) play->picture = open ? playOn : playOff;
    if (auto* button = object().GetComponent<platform::Button>()) button->interactable = open;
    if (plate && !open) plate->picture = plateLocked;
    if (lockedTap) {
        lockedTap->object().SetActive(!open);
        if (!open) lockedTap->AddPressHandler([this] { TellLocked(); });
    }
    // All target parts start hidden; Start shows again only those that the mission uses.
    SetShown(txtTarget, false);
    SetShown(keo0, false);
    SetShown(keo1, false);
    SetShown(keo2, false);
    const bool completed = PrefsControll::LevelSuccess(levelcontroll->Level);
    if (done) done->SetActive(completed);
    if (cardFace && completed) cardFace->color = kCompletedTint;
    if (pulse && open && !completed) pulse->Play("Pulse");
}

void LevelShow::Start() {
    if (!levelcontroll) return;
    const LevelControll& level = *levelcontroll;
    if (txtLevel) {
        txtLevel->text = std::to_string(level.Level);
        txtLevel->object().localPosition = {-9, 15, 0};
    }
    if (level.MissionType == GameData::SCORE) {
        SetShown(txtTarget, true);
        if (txtTarget) txtTarget->text = "Target:\n" + std::to_string(level.TargetScore);
    } else {
        // A missing list counts as no targets. Only one or two targets show icons: two use keo1
        // and keo2, one uses keo0.
        const std::size_t kinds = level.Collection ? level.Collection->size() : 0;
        if (kinds == 2) {
            ShowTarget(keo1, GetSprite((*level.Collection)[0]), (*level.Collection)[0]);
            ShowTarget(keo2, GetSprite((*level.Collection)[1]), (*level.Collection)[1]);
        } else if (kinds == 1) {
            ShowTarget(keo0, GetSprite((*level.Collection)[0]), (*level.Collection)[0]);
        }
    }
    const std::int32_t high = PrefsControll::GetHigh(level.Level);
    // A best score of 0 means none yet, and the "High" texts keep what the screen gave them.
    if (high != 0) {
        for (auto* text : object().GetComponentsInChildren<platform::TextElement>())
            if (text->object().name == "High") text->text = std::to_string(high);
    }
}

void LevelShow::TellLocked() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
    if (auto* shake = object().GetComponent<Shake>()) shake->Play();
    // For level 5 the toast reads "Complete level 4 first".
    if (levelcontroll)
        services().toasts.Show("Complete level " + std::to_string(levelcontroll->Level - 1) + " first", 2.0f);
}

// Called by LevelControll::OnClick after it has filled GameData; the mission type tested here is
// the one just stored there.
void LevelShow::setImageKeoCollection() {
    if (GameData::MissionType != GameData::COLLECTION || !levelcontroll) return;
    const GameData::CollectionList& list = levelcontroll->Collection;
    if (!list || list->empty()) return;
    GameData::Keo1 = GetSprite((*list)[0]);
    // The size comes from GameData's list but the picture from this card's, so both must be the
    // same list. With a single target Keo2 is left unchanged.
    if (GameData::KeoCollection && GameData::KeoCollection->size() == 2) GameData::Keo2 = GetSprite((*list)[1]);
}

platform::Picture LevelShow::GetSprite(const GameData::Collection& collection) const {
    switch (collection.KeoCollection) {
        case GameData::DAU:
            return dau;
        case GameData::DUA:
            return dua;
        case GameData::OT:
            return ot;
        case GameData::TAO:
            return tao;
        case GameData::HANH:
            return hanh;
        case GameData::NGO:
            return ngo;
    }
    return {};
}
