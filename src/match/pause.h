// The pause panel: resume, or leave the match for the map screen.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

class Pause : public platform::Component {
public:
    // Set when the screen is built.
    platform::Button* resume = nullptr;
    platform::Button* menu = nullptr;

    void Start() override;
    void Update() override;

    void Resume();
    void Menu();

private:
    platform::ImageElement* image = nullptr;
};
