// The world map's hint arrow: white while there is more map below, grey at the
// bottom; pressed, it scrolls on to the next level to play.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

class MissionViewDown : public platform::Component {
public:
    platform::ScrollBar* scrollbar = nullptr;  ///< the scroll bar watched (same screen, not owned)
    platform::ImageElement* down = nullptr;    ///< the arrow tinted (same screen, not owned)
    /// The world map's scroll view, whose content holds the level buttons
    /// (same screen, not owned; optional).
    platform::ScrollView* view = nullptr;

    /// Grey (0.5, 0.5, 0.5, 1) when the value is exactly 0, white otherwise.
    void Update() override;

    /// Scrolls down: to put the next level to play (the lowest open level
    /// not completed yet) in the middle of the view when it lies further down
    /// the road, and otherwise (it is in view or above, or every level is
    /// completed) on by most of a view.
    void ScrollToNextLevel();
};
