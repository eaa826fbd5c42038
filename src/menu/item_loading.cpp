// The loading indicator's circling and its trail of fading copies.
#include "menu/item_loading.h"

#include "board/auto_destroy.h"
#include "engine/services.h"

void ItemLoading::Start() {
    platform::Vec3 p = object().position();
    // The centre is fixed here from the world position, so Update circles one point however far
    // the piece has moved.
    target = {p.x, p.y - 0.2f, p.z};
    timer = 0.1f;
    drawer_ = object().GetComponent<platform::PictureDrawer>();
    if (drawer_) sprite = drawer_->picture;
}

void ItemLoading::Update() {
    object().RotateAround(target, -5.0f);  // about (0, 0, -1): clockwise on screen
    // At 0.04 seconds a frame the timer goes 0.06, 0.02, -0.02, and the fourth step drops the
    // copy.
    if (timer > 0) {
        timer -= services().time.deltaTime();
        return;
    }
    timer = 0.1f;
    auto& copy = scene().CreateObject("Bong");
    copy.localPosition = object().position();
    copy.localScale = object().localScale;
    auto& picture = copy.AddComponent<platform::PictureDrawer>();
    picture.picture = sprite;
    // One order lower keeps the trail behind the piece.
    if (drawer_) {
        picture.size = drawer_->size;
        picture.drawingOrder = drawer_->drawingOrder - 1;
    } else {
        picture.drawingOrder = -1;
    }
    copy.AddComponent<Bong>();
}
