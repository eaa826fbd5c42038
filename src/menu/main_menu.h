// The map screen's controller: which view shows, menu music, gold, sound switch, back key, quit.
#pragma once

#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

/// Drives the three views of the map screen (loading, main menu, world map)
/// and its two overlays (shop panel, quit confirmation). Every reference is
/// set when the screen is built and points into the same screen (not owned).
/// Its own object must stay shown: hiding it would end its timed routines.
class MainMenu : public platform::Component {
public:
    platform::SceneObject* loading = nullptr;   ///< the loading view
    platform::SceneObject* worldMap = nullptr;  ///< the world map with the level buttons
    platform::ScrollBar* scrollbar = nullptr;   ///< the world map's scroll bar
    platform::SceneObject* Menu = nullptr;      ///< the main menu view
    platform::SceneObject* Shop = nullptr;      ///< the pre-match shop panel
    platform::SceneObject* Play = nullptr;      ///< set in the scene; read by nothing here
    platform::SceneObject* Quit = nullptr;      ///< the quit confirmation
    platform::Button* yes = nullptr;            ///< the confirmation's yes button
    platform::Button* no = nullptr;             ///< the confirmation's no button
    /// Test mode, copied into GameData::TestGame on creation.
    bool TestModel = false;
    platform::SceneObject* Sound = nullptr;      ///< the sound switch's icon (has an image element)
    platform::Picture soundOn;                   ///< icon while sound is on
    platform::Picture soundOff;                  ///< icon while sound is muted
    platform::TextElement* txtMyGold = nullptr;  ///< the player's gold
    platform::Button* freeGold = nullptr;        ///< set in the scene; read by nothing here
    /// The play wait's grey cover: while it shows, the board screen is on its
    /// way and the back key does nothing.
    platform::SceneObject* panelGray = nullptr;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnQuit() override;

    // Press handlers bound in the scene.
    /// Opens the world map (keeps the scroll position).
    void GoMap();
    /// The world map's back control: what the back key does on the map (the
    /// shop closed, the main menu shown); nothing once play was pressed.
    void MapBack();
    /// Switches all sound off or on again.
    void soundClick();
    /// Writes a log line; gives nothing.
    void FreeGold();

    // Press handlers that Back binds to the quit confirmation.
    void Yes();
    void No();

    /// The scroll value that shows the level after `best`: best ÷ (−50) + 1
    /// in single precision, 1 for best 0 and 0 for best 50; not clamped.
    static float ScrollValueForBest(int best);

private:
    void GoMenu();
    void Back();

    /// Shows the menu 3 seconds of scaled time after the first opening, unless
    /// the player has left the loading view by then.
    static platform::Routine Load(MainMenu* self);
    /// Scrolls the world map toward the player's progress after 0.1 seconds.
    static platform::Routine setScrollbarValue(MainMenu* self);
    /// Starts the menu music 0.5 seconds after the first frame.
    static platform::Routine start(MainMenu* self);
};
