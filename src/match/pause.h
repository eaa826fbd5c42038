// The pause panel: resume, or leave the match for the map screen.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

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
