// The candy's frame step and its removal sound and effect.
#include "board/keo.h"

#include <cstring>

#include "board/auto_destroy.h"
#include "board/game_controll.h"
#include "board/rules.h"
#include "engine/services.h"
#include "sound/sound_controller.h"

void Keo::OnCreate() {
    pick_ = object().GetComponent<platform::PickShape>();
    drawer_ = object().GetComponentInChildren<platform::PictureDrawer>(true);
    animator_ = object().GetComponentInChildren<platform::Animator>(true);
}

platform::Vec2 Keo::PickSize() const { return pick_ ? pick_->BoundsSize() : platform::Vec2{}; }

namespace {

/// The same bits: the same value for the step's arithmetic (which a float
/// == would not say of NaNs, and says of 0 and -0).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

inline bool Keo::StillAtRest() const {
    // The frame step found the candy at rest with these very inputs, so it
    // would again.
    const platform::SceneObject& self = object();
    const platform::Vec2 pickSize = pick_ ? pick_->size : platform::Vec2{};
    return !self.parent() && SameBits(self.localPosition, rest_.position) && SameBits(self.localScale, rest_.scale) &&
           Row == rest_.row && Column == rest_.column && SameBits(pickSize, rest_.pickSize) &&
           SameBits(GameControll::startPointX, rest_.startX) && SameBits(GameControll::startPointY, rest_.startY) &&
           SameBits(GameControll::Spacing, rest_.spacing);
}

void Keo::Update() {
    // At rest: a top-level candy that has not moved, grown or changed cell
    // since it was last found at rest is still there (its position is its
    // local position, its size its own scale's, and nothing else goes into
    // where it rests), so its frame steps would do nothing until one of
    // these changes: it leaves them, and what changes one brings it back
    // (the fields that wake it, SetPosition and SetParent; the board's
    // geometry is the same constants for every match).
    if (!big && !isCombo && !reset && !scale && rest_.valid && StillAtRest()) {
        LeaveFrameSteps();
        return;
    }
    Move();
}

void Keo::Move() {
    const float dt = services().time.deltaTime();
    platform::SceneObject& self = object();

    if (big) {
        if (growing_) {
            const platform::Vec3 s = self.localScale;
            self.localScale = s + (s * 2.0f) * dt;
        }
        growing_ = true;
        return;
    }

    const float step = static_cast<float>(GameControll::speedCandyFall) * dt;
    if (isCombo) {
        if (platform::SceneObject* target = GameData::TargetCombo.get())
            self.SetPosition(platform::MoveTowards(self.position(), target->position(), step));
        return;
    }
    if (reset) {
        self.SetPosition(platform::MoveTowards(self.position(), GameData::vecReset, step));
        return;
    }
    if (scale) {
        scale = false;
        if (animator_) animator_->Play("Scale");
    }
    const board::rules::Geometry geometry = GameControll::geometry();
    const platform::Vec3 rest = board::rules::RestingPosition(geometry, PickSize(), Row, Column);
    const platform::Vec3 at = self.position();
    rest_.valid = false;
    if (at == rest) {
        if (!self.parent())
            rest_ = {true,
                     self.localPosition,
                     self.localScale,
                     pick_ ? pick_->size : platform::Vec2{},
                     Row,
                     Column,
                     geometry.startX,
                     geometry.startY,
                     geometry.spacing};
        if (rest_.valid) LeaveFrameSteps();
        return;
    }
    self.SetPosition(platform::MoveTowards(at, rest, step));
}

// Candies cleared by a reset or restart, and those flying in a combo, are not `big` and so go
// without sound or effect.
void Keo::OnDestroy() {
    // Leaving or reloading the screen destroys every candy; that is no removal.
    if (!big || scene().unloading()) return;
    if (SoundController::Intance) SoundController::Intance->Play(isCombo ? CLIP::COMBO : CLIP::EAT);
    const platform::Template* effect = GameData::loadEF(type);
    if (!effect) return;  // loadEF has logged the missing effect
    platform::SceneObject& copy = scene().Instantiate(*effect, object().position());
    copy.localScale = object().localScale;
    copy.AddComponent<AutoDestroy>();
}
