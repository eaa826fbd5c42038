// Booster purchase: price check, gold spent and saved, the booster set for the next match.
#include "menu/buy_controll.h"

#include <string>

#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/prefs_controll.h"

void BuyControll::OnCreate() {
    if (info) info->text.clear();
    if (txtPrice) txtPrice->text = std::to_string(price);
    myBut = object().GetComponent<platform::Button>();
    // A booster still waiting for its match closes the button here, before the press handler is
    // attached, so a press cannot buy it again. For extra time, one bought booster of whatever
    // length is enough.
    if ((isX2 && GameData::X2) || (!isX2 && GameData::TimePlus > 0)) {
        Close();
        return;
    }
    if (myBut) {
        myBut->interactable = true;
        myBut->AddPressHandler([this] { OnClick(); });
    }
    if (buy) buy->picture = buyOn;
}

void BuyControll::Update() {
    // Buying one extra-time booster closes the others too: TimePlus holds a single value, which a
    // second purchase would overwrite.
    if (!isX2 && GameData::TimePlus > 0) Close();
    ShowState();
}

bool BuyControll::isBought() const {
    // The sign test keeps a button whose time is 0 from counting as bought while TimePlus is 0.
    return isX2 ? GameData::X2 : GameData::TimePlus > 0 && GameData::TimePlus == time;
}

void BuyControll::ShowState() {
    const bool bought = isBought();
    if (boughtMark) boughtMark->SetActive(bought);
    // One extra-time booster a match: the others say so where their price was.
    const bool taken = !isX2 && GameData::TimePlus > 0 && !bought;
    if (takenNote) takenNote->SetActive(taken);
    if (priceCoin) priceCoin->SetActive(!taken);
    if (txtPrice) txtPrice->object().SetActive(!taken);
    // Only an open button can look too dear. With 150 gold and a price of 100, buying leaves 50,
    // yet the bought button keeps its normal colours because it is closed.
    const bool tooDear = isOpen() && GameData::Gold < price;
    if (txtPrice) txtPrice->color = tooDear ? tooDearColor : priceColor;
    if (buy) buy->color = tooDear ? kTooDearFace : platform::Color::White();
}

void BuyControll::Close() {
    if (myBut) myBut->interactable = false;
    if (buy) buy->picture = buyOff;
}

void BuyControll::OnClick() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
    // A balance equal to the price is enough and leaves 0.
    if (GameData::Gold < price) {
        if (info) info->text = kNotEnoughGold;
        StartRoutine(clearInfo(this));
        return;
    }
    if (myBut) myBut->interactable = false;
    GameData::Gold -= price;
    PrefsControll::SaveGold(GameData::Gold);
    if (buy) buy->picture = buyOff;
    if (isX2) {
        GameData::X2 = true;
    } else {
        GameData::TimePlus = time;
    }
}

platform::Routine BuyControll::clearInfo(BuyControll* self) {
    co_await platform::WaitSeconds(2.0f);
    if (self->info) self->info->text.clear();
}
