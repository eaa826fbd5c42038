// Builders of the candy and removal-effect templates.
#include "board/board_templates.h"

#include "engine/drawing.h"
#include "engine/ui.h"

namespace {

platform::AnimationClip SquashAndBounce() {
    platform::AnimationClip clip;
    clip.duration = kScaleAnimationSeconds;
    // Each key trades width for height (1.20 by 0.80, then 0.86 by 1.16) in shrinking swings. The
    // first and last keys are scale 1, so the picture ends at its own size; the last key's time,
    // 0.30, must stay equal to kScaleAnimationSeconds.
    clip.scale = {
        {0.00f, {1.00f, 1.00f, 1}}, {0.06f, {1.20f, 0.80f, 1}}, {0.13f, {0.86f, 1.16f, 1}},
        {0.20f, {1.07f, 0.94f, 1}}, {0.25f, {0.97f, 1.03f, 1}}, {0.30f, {1.00f, 1.00f, 1}},
    };
    return clip;
}

platform::AnimationClip Burst() {
    platform::AnimationClip clip;
    clip.duration = kBurstSeconds;
    clip.scale = {{0.0f, {1.0f, 1.0f, 1}}, {kBurstSeconds, {1.6f, 1.6f, 1}}};
    // Alpha loses only 0.1 by the first 0.1 seconds and the rest by kBurstSeconds, so the burst
    // stays visible while it starts to grow.
    clip.color = {{0.0f, {1, 1, 1, 1}}, {0.1f, {1, 1, 1, 0.9f}}, {kBurstSeconds, {1, 1, 1, 0}}};
    return clip;
}

void BuildEffect(platform::SceneObject& root, std::string_view picture) {
    auto& burst = root.scene().CreateObject("Burst", &root);
    auto& drawer = burst.AddComponent<platform::PictureDrawer>();
    drawer.picture = {std::string(picture)};
    drawer.size = {kEffectPictureSize, kEffectPictureSize};
    drawer.drawingOrder = 4;
    auto& animator = burst.AddComponent<platform::Animator>();
    animator.states.emplace("Burst", Burst());
    // This must match the key of the state added above, as OnCreate passes it to Play.
    burst.AddComponent<PlayOnCreation>().state = "Burst";
}

}  // namespace

void PlayOnCreation::OnCreate() {
    if (auto* animator = object().GetComponent<platform::Animator>()) animator->Play(state);
}

// The picture name also serves as the candy's kind: SetUpKeo copies it into Keo::type, which the
// group search compares, so two kinds must not share a picture.
void BuildCandy(platform::SceneObject& root, std::string_view picture) {
    root.AddComponent<platform::PickShape>().size = {kCandyPickSize, kCandyPickSize};
    auto& part = root.scene().CreateObject("Picture", &root);
    auto& drawer = part.AddComponent<platform::PictureDrawer>();
    drawer.picture = {std::string(picture)};
    drawer.size = {kCandyPictureSize, kCandyPictureSize};
    // WhenCheckSuccess raises this to 2 for a combo's candies and 3 for the tapped one; effects
    // use 4.
    drawer.drawingOrder = 1;
    part.AddComponent<platform::Animator>().states.emplace("Scale", SquashAndBounce());
}

void RegisterBoardTemplates(platform::TemplateLibrary& library) {
    RegisterCandyTemplates(library);
    RegisterEffectTemplates(library);
}

void RegisterCandyTemplates(platform::TemplateLibrary& library) {
    for (std::string_view kind : kCandyKinds)
        library.Register("Prefabs/KEO/" + std::string(kind),
                         [kind](platform::SceneObject& root) { BuildCandy(root, kind); });
}

void RegisterEffectTemplates(platform::TemplateLibrary& library) {
    // The builder captures a view, not a copy, of the name; kEffectNames holds string literals, so
    // it stays valid whenever the template is built.
    for (std::string_view effect : kEffectNames)
        library.Register("EF/" + std::string(effect),
                         [effect](platform::SceneObject& root) { BuildEffect(root, effect); });
}
