// The candy component: a candy's cell, kind and flags, its movement toward its
// cell, its growth before bursting, and its removal sound and effect.
#pragma once

#include <cstdint>
#include <string>

#include "engine/drawing.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "state/game_data.h"

/// Carried by every candy on the board; the board controller adds it when it
/// makes the candy and then only changes the cell and the flags below. The
/// candy moves and grows by itself at each frame step.
///
/// The fields are read and written directly under their own names, as plain
/// data; each starts at the value shown. A candy at rest in its cell leaves
/// the frame steps (most candies, most frames) and takes them again when
/// something that goes into where it rests changes: writing its cell or a
/// flag that moves or grows it (Row, Column, big, isCombo, scale, reset),
/// or moving its object with SetPosition or SetParent.
class Keo : public platform::Component {
public:
    /// A field that goes into where the candy moves: read as its value;
    /// writing it brings a candy at rest back into the frame steps.
    template <class T>
    class Stirring {
    public:
        Stirring(Keo& owner, T value) : owner_(&owner), value_(value) {}
        Stirring(const Stirring&) = delete;
        operator T() const { return value_; }
        Stirring& operator=(T value) {
            value_ = value;
            owner_->Wake();
            return *this;
        }
        Stirring& operator=(const Stirring& other) { return *this = other.value_; }

    private:
        Keo* owner_;
        T value_;
    };

    /// Row of the candy's grid cell (0 is the bottom row).
    Stirring<std::int32_t> Row{*this, 0};
    /// Column of the candy's grid cell (0 is the left column).
    Stirring<std::int32_t> Column{*this, 0};
    /// Name of the candy's picture: its kind for matching and for its removal effect.
    std::string type;
    /// Already in the tap group.
    bool addtoList = false;
    /// Being removed by growing and bursting (a group of three to five, or the
    /// tapped candy of a combo).
    Stirring<bool> big{*this, false};
    /// Belongs to a combo: flies into the tapped candy.
    Stirring<bool> isCombo{*this, false};
    /// Kept for completeness; nothing sets or reads it.
    bool istarget = false;
    /// Already in the dead-board check's group.
    bool isCheck = false;
    /// Play the "Scale" animation once, at the next frame step.
    Stirring<bool> scale{*this, false};
    /// Leaving in a board reset: flies to GameData::vecReset.
    Stirring<bool> reset{*this, false};
    /// The kind counted for collection targets (from the template's name).
    GameData::KEOCOLLECTION NameCollection = GameData::DAU;

    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

    /// The candy's pick shape, on its own object (borrowed; null if none).
    platform::PickShape* pickShape() const { return pick_; }
    /// The first picture drawer on the candy or its child parts (borrowed; null if none).
    platform::PictureDrawer* drawer() const { return drawer_; }
    /// Width and height of the pick shape at the candy's current scale, in
    /// world units; (0, 0) without a pick shape.
    platform::Vec2 PickSize() const;

    /// Takes frame steps again (a candy at rest left them): something that
    /// goes into where it rests changed. The fields above call it when written.
    void Wake() { RejoinFrameSteps(); }

private:
    bool StillAtRest() const;
    void Move();
    // Parts of the candy's template, found once: templates never change them.
    platform::PickShape* pick_ = nullptr;
    platform::PictureDrawer* drawer_ = nullptr;
    platform::Animator* animator_ = nullptr;
    // The frame step that first saw `big` only notes it; growth starts with
    // the next one, so a candy marked during a tap grows for the frames that
    // follow the tap (9 frames over a 0.15 s removal at 60 frames per second).
    bool growing_ = false;
    // What the frame step last found the candy at rest with.
    struct Rest {
        bool valid = false;
        platform::Vec3 position;  // local
        platform::Vec3 scale;     // local
        platform::Vec2 pickSize;  // the pick shape's unscaled size
        std::int32_t row = 0;
        std::int32_t column = 0;
        float startX = 0;
        float startY = 0;
        float spacing = 0;
    } rest_;
};
