// Tints the hint arrow by the scroll bar's value.
#include "menu/mission_view_down.h"

void MissionViewDown::Update() {
    if (!scrollbar || !down) return;
    down->color = scrollbar->value() == 0.0f ? platform::Color{0.5f, 0.5f, 0.5f, 1} : platform::Color::White();
}
