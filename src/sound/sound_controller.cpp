// The sound controller: one source per clip, created once, kept for the run.
#include "sound/sound_controller.h"

void SoundController::OnCreate() {
    // A second controller removes its whole object and returns before touching `Intance`, so the
    // music of the first plays on.
    if (Intance != nullptr) {
        scene().Destroy(&object());
        return;
    }
    Intance = this;
    object().KeepAcrossScreens();
}

void SoundController::OnDestroy() {
    // The comparison matters for duplicates: their destruction must not clear the pointer to the
    // live controller. When that one goes, null lets a later controller take its place.
    if (Intance == this) Intance = nullptr;
}

void SoundController::Start() {
    // Init must come first, because the list is collected from the audio sources already attached
    // to the object.
    Init();
    ListAudio.clear();
    // The list holds every AudioSource on the object, including one added by other means before
    // Start, and both StopAll overloads act on it.
    for (auto& c : object().components())
        if (auto* source = dynamic_cast<platform::AudioSource*>(c.get())) ListAudio.push_back(source);
}

platform::AudioSource* SoundController::getAudioSource(const platform::AudioClip& clip) {
    auto& source = object().AddComponent<platform::AudioSource>();
    source.clip = clip;
    // Set so that creating the eleven sources does not start eleven sounds at once.
    source.playOnCreation = false;
    return &source;
}

void SoundController::Init() {
    // Each call adds new sources and overwrites the pointers without removing the old ones, so
    // Init is meant to run once per controller.
    AudioSrMenuMoning = getAudioSource(MainMenuMorning);
    AudioSrMenuNight = getAudioSource(MainMenuNight);
    AudioSrBGMoning = getAudioSource(BackGroundMorning);
    AudioSrBGNight = getAudioSource(BackGroundNight);
    AudioSrEat = getAudioSource(Eat);
    AudioSrClick = getAudioSource(Click);
    AudioSrCombo = getAudioSource(Combo);
    AudioSrClear = getAudioSource(Clear);
    AudioSrSeven = getAudioSource(Seven);
    AudioSrWin = getAudioSource(Win);
    AudioSrFail = getAudioSource(Fail);
}

platform::AudioSource* SoundController::GetClip(CLIP clip) const {
    switch (clip) {
        case CLIP::MAINMENU_MORNING:
            return AudioSrMenuMoning;
        case CLIP::MAINMENU_NIGHT:
            return AudioSrMenuNight;
        case CLIP::BACKGROUND_MORNING:
            return AudioSrBGMoning;
        case CLIP::BACKGROUND_NIGHT:
            return AudioSrBGNight;
        case CLIP::CLICK:
            return AudioSrClick;
        case CLIP::EAT:
            return AudioSrEat;
        case CLIP::COMBO:
            return AudioSrCombo;
        case CLIP::CLEAR:
            return AudioSrClear;
        case CLIP::SEVENT:
            return AudioSrSeven;
        case CLIP::WIN:
            return AudioSrWin;
        case CLIP::FAIL:
            return AudioSrFail;
    }
    // Reached only by a value outside the enum, such as one cast from an int. Before Init this
    // pointer is null like the others, so callers test the result.
    return AudioSrClick;
}

// This overload does not set looping and does not stop the partner track; music that should
// replace its partner goes through the two-argument one.
void SoundController::Play(CLIP clip) {
    // Sources exist from the controller's first frame; earlier requests are dropped.
    if (auto* s = GetClip(clip)) s->Play();
}

void SoundController::Play(CLIP clip, bool loop) {
    // One screen plays one music: the morning and night tracks of a screen
    // take turns, so starting one (a replay across 19:00) stops the other.
    if (auto other = OtherTrack(clip)) StopClip(*other);
    if (auto* s = GetClip(clip)) {
        s->Play();
        s->SetLoop(loop);
    }
}

std::optional<CLIP> SoundController::OtherTrack(CLIP clip) {
    switch (clip) {
        case CLIP::MAINMENU_MORNING:
            return CLIP::MAINMENU_NIGHT;
        case CLIP::MAINMENU_NIGHT:
            return CLIP::MAINMENU_MORNING;
        case CLIP::BACKGROUND_MORNING:
            return CLIP::BACKGROUND_NIGHT;
        case CLIP::BACKGROUND_NIGHT:
            return CLIP::BACKGROUND_MORNING;
        default:
            return std::nullopt;
    }
}

void SoundController::StopClip(CLIP clip) {
    if (auto* s = GetClip(clip)) s->Stop();
}

// The argument picks the overload: StopAll(false) unmutes, while StopAll() stops playback. Before
// Start the list is empty and both do nothing.
void SoundController::StopAll(bool mute) {
    for (auto* s : ListAudio) s->SetMute(mute);
}

void SoundController::StopAll() {
    for (auto* s : ListAudio) s->Stop();
}

void SoundController::Test() { Play(CLIP::BACKGROUND_MORNING); }

platform::SceneObject& SoundController::CreateObject(platform::Scene& scene) {
    auto& o = scene.CreateObject("SoundController");
    // The clips are filled in after the component is added, and have to be in place before Start,
    // where Init hands them to the sources. If a controller is already live, the new object is one
    // that OnCreate destroys.
    auto& c = o.AddComponent<SoundController>();
    c.MainMenuMorning = {"mainmenu_morning"};
    c.MainMenuNight = {"mainmenu_night"};
    c.BackGroundMorning = {"background_morning"};
    c.BackGroundNight = {"background_night"};
    c.Click = {"click"};
    c.Eat = {"eat"};
    c.Combo = {"combo"};
    c.Clear = {"clear"};
    c.Seven = {"sevent"};
    c.Win = {"win"};
    c.Fail = {"fail"};
    return o;
}
