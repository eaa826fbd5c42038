// Music and sound effects by clip name, one audio source per clip.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/audio_source.h"
#include "engine/scene.h"

/// The eleven clips of the game.
enum class CLIP : int {
    MAINMENU_MORNING = 0,
    MAINMENU_NIGHT = 1,
    BACKGROUND_MORNING = 2,
    BACKGROUND_NIGHT = 3,
    CLICK = 4,
    EAT = 5,
    COMBO = 6,
    CLEAR = 7,
    SEVENT = 8,
    WIN = 9,
    FAIL = 10,
};

/// Plays every sound of the game. The first controller created becomes
/// `Intance` and survives screen changes; later ones remove themselves.
class SoundController : public platform::Component {
public:
    /// The single live controller, or null before the first one is created.
    static inline SoundController* Intance = nullptr;

    // Clips, set when the controller's object is built.
    platform::AudioClip MainMenuMorning, MainMenuNight, BackGroundMorning, BackGroundNight, Click, Eat, Combo, Clear,
        Seven, Win, Fail;

    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

    /// Creates the eleven sources (before the first frame).
    void Init();
    /// The source that plays `clip`; an unknown value gives the CLICK source.
    platform::AudioSource* GetClip(CLIP clip) const;
    void Play(CLIP clip);
    /// Plays the clip, then sets its looping. A music track first stops the
    /// other track of its screen (morning or night).
    void Play(CLIP clip, bool loop);
    void StopClip(CLIP clip);
    /// Mutes or unmutes every source; stops nothing despite the name.
    void StopAll(bool mute);
    /// Stops every source.
    void StopAll();
    void Test();

    /// The other music track of the same screen: night for morning and back;
    /// none for an effect.
    static std::optional<CLIP> OtherTrack(CLIP clip);
    /// True when the local hour calls for the night music (19:00 to 05:59).
    static bool IsNight(int hour) { return hour < 6 || hour > 18; }

    /// A template-free way to build the controller's object with its clips.
    static platform::SceneObject& CreateObject(platform::Scene& scene);

private:
    platform::AudioSource* getAudioSource(const platform::AudioClip& clip);

    platform::AudioSource *AudioSrMenuMoning = nullptr, *AudioSrMenuNight = nullptr, *AudioSrBGMoning = nullptr,
                          *AudioSrBGNight = nullptr, *AudioSrClick = nullptr, *AudioSrEat = nullptr,
                          *AudioSrCombo = nullptr, *AudioSrClear = nullptr, *AudioSrSeven = nullptr,
                          *AudioSrWin = nullptr, *AudioSrFail = nullptr;
    std::vector<platform::AudioSource*> ListAudio;
};
