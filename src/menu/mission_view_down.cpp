// Tints the hint arrow by the scroll bar's value; scrolls to the next level when pressed.
#include "menu/mission_view_down.h"

#include <algorithm>
#include <cmath>

#include "menu/level_controll.h"
#include "state/prefs_controll.h"

void MissionViewDown::Update() {
    if (!scrollbar || !down) return;
    down->color = scrollbar->value() == 0.0f ? platform::Color{0.5f, 0.5f, 0.5f, 1} : platform::Color::White();
}

void MissionViewDown::ScrollToNextLevel() {
    if (!view || !view->content) return;
    const float range = view->ScrollRange();
    if (range <= 0) return;
    const LevelControll* next = nullptr;
    for (platform::SceneObject* child : view->content->children()) {
        const auto* level = child->GetComponent<LevelControll>();
        if (!level || PrefsControll::LevelSuccess(level->Level) || !PrefsControll::LevelSuccess(level->Level - 1))
            continue;
        if (!next || level->Level < next->Level) next = level;
    }
    const float viewHeight = view->object().rectSize.y;
    float value = view->value() - 0.8f * viewHeight / range;
    if (next) {
        // The value puts the button's centre in the middle of the view.
        const float fromTop = view->content->rectSize.y / 2 - next->object().localPosition.y;
        const float centred = std::clamp(1 - (fromTop - viewHeight / 2) / range, 0.0f, 1.0f);
        // The arrow points down: it brings up a level further down the road,
        // and otherwise goes on down.
        if ((view->value() - centred) * range > viewHeight / 4) value = centred;
    }
    if (scrollbar) {
        scrollbar->SetValue(value);
    } else {
        view->SetValue(value);
    }
}
