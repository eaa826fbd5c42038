// The help card: how to play, in pictures and a few lines; closed by a tap.
#pragma once

#include <functional>

#include "engine/scene.h"

/// Sits on the card's root, which starts hidden. Open shows it; a tap
/// anywhere on it, or the back key (it is a Cover), closes it.
class HelpCard : public platform::Component {
public:
    /// Shows the card; with a click unless it opens by itself (the first match).
    void Open(bool click = true);
    /// Hides the card with a click and then calls `onClose`.
    void Close();
    bool shown() const { return object().activeSelf(); }

    /// Called each time the player closes the card (optional).
    std::function<void()> onClose;
};

/// Builds the card on a canvas of its own above the screen's panels and
/// returns its component; the card starts hidden.
HelpCard& BuildHelpCard(platform::Scene& scene);
