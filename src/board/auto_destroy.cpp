// Delayed removal of removal effects and fading copies.
#include "board/auto_destroy.h"

#include "engine/services.h"

void AutoDestroy::Start() { scene().Destroy(&object(), timeDes == 0.0f ? 0.3f : timeDes); }

void Bong::Start() {
    scene().Destroy(&object(), 1.0f);
    spriteRenderer_ = object().GetComponent<platform::PictureDrawer>();
}

void Bong::Update() {
    if (spriteRenderer_) spriteRenderer_->color.a -= services().time.deltaTime();
}
