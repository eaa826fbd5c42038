// The candy's frame step and its removal sound and effect.
#include "board/keo.h"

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

void Keo::Update() {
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
    const platform::Vec3 rest = board::rules::RestingPosition(GameControll::geometry(), PickSize(), Row, Column);
    const platform::Vec3 at = self.position();
    if (at == rest) return;  // at rest: most candies, most frames
    self.SetPosition(platform::MoveTowards(at, rest, step));
}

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
