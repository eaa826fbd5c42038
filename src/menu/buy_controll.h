// A booster button of the pre-match shop: spends gold on double score or extra time.
#pragma once

#include <cstdint>

#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

/// Sits on a booster button. Buying only sets GameData::X2 or
/// GameData::TimePlus; the next match start uses them up. All references are
/// set when the shop is built and point into the same screen (not owned).
class BuyControll : public platform::Component {
public:
    /// Message shown on `info` when the balance is below the price.
    static constexpr const char* kNotEnoughGold = "You don't enough coin";

    /// True: the double-score booster; false: an extra-time booster.
    bool isX2 = false;
    /// Seconds added to the next match's clock (extra-time booster only).
    std::int32_t time = 0;
    /// The button's face.
    platform::ImageElement* buy = nullptr;
    /// Face while the booster can be bought.
    platform::Picture buyOn;
    /// Face once it is bought or not available.
    platform::Picture buyOff;
    /// Price in gold; a positive whole number.
    std::int32_t price = 0;
    /// Shows the price.
    platform::TextElement* txtPrice = nullptr;
    /// The message line under the buttons.
    platform::TextElement* info = nullptr;
    /// Optional looks: a check shown once this booster is bought, and the
    /// price's colours while the balance covers it and while it does not
    /// (the face then dims too; a press still tells the player why).
    platform::SceneObject* boughtMark = nullptr;
    /// Optional: an extra-time booster closed because another one was bought
    /// shows this note (why it greyed) in place of its price and `priceCoin`.
    platform::SceneObject* takenNote = nullptr;
    platform::SceneObject* priceCoin = nullptr;
    platform::Color priceColor = platform::Color::Black();
    platform::Color tooDearColor{0.86f, 0.16f, 0.22f, 1};
    /// Tint of the face while the balance is below the price.
    static constexpr platform::Color kTooDearFace{0.55f, 0.55f, 0.6f, 1};

    void OnCreate() override;
    void Update() override;

    /// Buys the booster when the balance allows it (bound to the button).
    void OnClick();

    /// Whether the button can be pressed (tests and dumps).
    bool isOpen() const { return myBut != nullptr && myBut->interactable; }
    /// Whether this very booster was bought for the next match.
    bool isBought() const;

private:
    /// Clears `info` after 2 seconds of scaled time.
    static platform::Routine clearInfo(BuyControll* self);
    void Close();
    /// Check, dimmed face and price colour from the booster's state and the balance.
    void ShowState();

    platform::Button* myBut = nullptr;
};
