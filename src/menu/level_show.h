// The face of a level button: number, target, best score, open or locked.
#pragma once

#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "state/game_data.h"

class LevelControll;

/// Shows a level button's card from its LevelControll and the saved
/// progress, read once when the card is created. References are set when the
/// screen is built and point into the card's own object tree (not owned).
/// Besides these, every text element named "High" in the card shows the
/// level's best score once there is one.
class LevelShow : public platform::Component {
public:
    platform::TextElement* txtLevel = nullptr;       ///< the level number
    platform::TextElement* txtTarget = nullptr;      ///< the score target
    platform::ImageElement* keo0 = nullptr;          ///< icon of a one-kind mission, count text below it
    platform::ImageElement* keo1 = nullptr;          ///< first icon of a two-kind mission, count text below it
    platform::ImageElement* keo2 = nullptr;          ///< second icon of a two-kind mission, count text below it
    platform::Picture dua, dau, hanh, tao, ot, ngo;  ///< candy pictures, one per kind
    platform::Picture playOn;                        ///< play picture of an open level
    platform::Picture playOff;                       ///< play picture of a locked level
    platform::ImageElement* play = nullptr;          ///< shows the play picture
    /// The LevelControll of the same object, found on creation.
    LevelControll* levelcontroll = nullptr;
    /// Optional looks that tell the levels apart at a glance: a check shown
    /// on a completed level's card, the card's face (tinted once completed),
    /// and the plate's animation player, which pulses on the next level to
    /// play (open and not yet completed). Untouched in test mode.
    platform::SceneObject* done = nullptr;
    platform::ImageElement* cardFace = nullptr;
    platform::Animator* pulse = nullptr;
    /// Optional: a locked level's plate shows `plateLocked`, and `lockedTap`
    /// (a button over the plate, hidden on an open level) answers a tap on it.
    platform::ImageElement* plate = nullptr;
    platform::Picture plateLocked;
    platform::Button* lockedTap = nullptr;
    /// Tint of a completed level's card.
    static constexpr platform::Color kCompletedTint{0.80f, 1.0f, 0.78f, 1};

    /// Open or locked by saved progress (unless in test mode).
    void OnCreate() override;
    /// Fills in the number, the target and the best score.
    void Start() override;

    /// A tap on a locked level: the button shakes, a click sounds and a toast
    /// names the level to complete first.
    void TellLocked();

    /// Sets GameData::Keo1 (and Keo2 for two targets) for a collection mission.
    void setImageKeoCollection();
    /// The picture of a record's candy kind; empty for an unknown kind.
    platform::Picture GetSprite(const GameData::Collection& collection) const;
};
