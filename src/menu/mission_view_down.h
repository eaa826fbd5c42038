// The world map's hint arrow: white while there is more map below, grey at the bottom.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

class MissionViewDown : public platform::Component {
public:
    platform::ScrollBar* scrollbar = nullptr;  ///< the scroll bar watched (same screen, not owned)
    platform::ImageElement* down = nullptr;    ///< the arrow tinted (same screen, not owned)

    /// Grey (0.5, 0.5, 0.5, 1) when the value is exactly 0, white otherwise.
    void Update() override;
};
