// Music played by General MIDI instruments: a piece's channels and notes, rendered offline by FluidSynth.
#include "soundfont.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace synth {

namespace {

// The one room every piece plays in, and a light chorus that only the channels
// sending to it (pads, electric piano) hear.
constexpr double kReverbRoom = 0.62;
constexpr double kReverbDamp = 0.35;
constexpr double kReverbWidth = 0.9;
constexpr double kReverbLevel = 0.8;
constexpr int kChorusVoices = 3;
constexpr double kChorusLevel = 1.2;
constexpr double kChorusSpeedHz = 0.3;
constexpr double kChorusDepthMs = 4.0;

// After the loop's last note the render goes on until the output stays below
// this (about -120 dBFS) for a whole block, or for this long at most.
constexpr float kSilence = 1e-6f;
// Counted from the loop's end, not from the last note. Reaching it is an error, not a cut:
// RenderLoop throws if the output still sounds by then.
constexpr std::int64_t kMaxTailFrames = 20 * kSampleRate;
constexpr int kBlock = 1024;

// FluidSynth logs its warnings and errors on stderr; the rest is noise in a build.
void QuietLog(int level, const char* message, void*) {
    if (level <= FLUID_WARN) {
        std::fprintf(stderr, "keoburst-synth: fluidsynth: %s\n", message);
    }
}

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

// The two overloads serve FluidSynth's integer and floating-point settings, and the argument's
// type picks between them. An int passed for a floating-point setting is refused and throws, so
// write such values as doubles.
void Set(fluid_settings_t* settings, const char* name, int value) {
    if (fluid_settings_setint(settings, name, value) != FLUID_OK) {
        throw std::runtime_error(std::string("FluidSynth refuses the setting ") + name);
    }
}

void Set(fluid_settings_t* settings, const char* name, double value) {
    if (fluid_settings_setnum(settings, name, value) != FLUID_OK) {
        throw std::runtime_error(std::string("FluidSynth refuses the setting ") + name);
    }
}

/// A synthesiser with the fixed settings every render uses.
struct Synth {
    // Members are destroyed in reverse order, so the synthesiser goes before the settings it was
    // made from. FluidSynth requires that order; keep settings declared first.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    int soundFont = -1;
};

/// FluidSynth's logging is process-wide: set once, before any piece renders.
void QuietFluidSynth() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        fluid_set_log_function(level, QuietLog, nullptr);
    }
}

Synth MakeSynth(const std::string& path) {
    Synth s;
    s.settings.reset(new_fluid_settings());
    if (!s.settings) {
        throw std::runtime_error("FluidSynth could not make its settings");
    }
    fluid_settings_t* settings = s.settings.get();
    Set(settings, "synth.sample-rate", static_cast<double>(kSampleRate));
    Set(settings, "synth.audio-channels", 1);
    Set(settings, "synth.audio-groups", 1);
    Set(settings, "synth.cpu-cores", 1);               // no worker threads
    Set(settings, "synth.dynamic-sample-loading", 0);  // every sample in memory before the first note
    Set(settings, "synth.polyphony", 256);             // no note is ever stolen
    Set(settings, "synth.gain", 0.2);
    Set(settings, "synth.reverb.active", 1);
    Set(settings, "synth.reverb.room-size", kReverbRoom);
    Set(settings, "synth.reverb.damp", kReverbDamp);
    Set(settings, "synth.reverb.width", kReverbWidth);
    Set(settings, "synth.reverb.level", kReverbLevel);
    Set(settings, "synth.chorus.active", 1);
    Set(settings, "synth.chorus.nr", kChorusVoices);
    Set(settings, "synth.chorus.level", kChorusLevel);
    Set(settings, "synth.chorus.speed", kChorusSpeedHz);
    Set(settings, "synth.chorus.depth", kChorusDepthMs);
    // The synthesiser is built from these settings, so every value has to be set before this call.
    s.synth.reset(new_fluid_synth(settings));
    if (!s.synth) {
        throw std::runtime_error("FluidSynth could not make a synthesiser");
    }
    // The id is kept because RenderLoop selects programs by it. The last argument has FluidSynth
    // reassign the presets on its channels, which gives the drum channel its kit without a program
    // being selected.
    s.soundFont = fluid_synth_sfload(s.synth.get(), path.c_str(), 1);
    if (s.soundFont == FLUID_FAILED) {
        throw std::runtime_error("the SoundFont " + path + " cannot be read (is fluid-soundfont-gm installed?)");
    }
    return s;
}

/// A note-on or note-off at a frame; note-offs first where both fall on one frame,
/// so a key struck again is released before it sounds anew.
struct Event {
    std::int64_t frame;
    bool on;
    int channel;
    int key;
    int velocity;
};

}  // namespace

Arrangement::Arrangement(std::int64_t frames) : frames_(frames) {
    // RenderLoop takes positions modulo this length, so zero must be stopped here.
    if (frames <= 0) {
        throw std::invalid_argument("an arrangement needs a length");
    }
}

// Hands out the lowest free number and steps over the drum channel: nine calls return 0 to 8, the
// tenth returns 10, the fifteenth 15, and a sixteenth throws. Whether Drums was called makes no
// difference.
int Arrangement::AddChannel(const Instrument& instrument) {
    for (int channel = 0; channel < 16; ++channel) {
        const bool taken = std::any_of(channels_.begin(), channels_.end(),
                                       [channel](const auto& entry) { return entry.first == channel; });
        if (channel != kDrumChannel && !taken) {
            channels_.emplace_back(channel, instrument);
            return channel;
        }
    }
    throw std::invalid_argument("an arrangement has at most fifteen melodic channels");
}

// Must come before the kit's first note, as Note accepts only channels already set up.
int Arrangement::Drums(const Instrument& instrument) {
    for (const auto& entry : channels_) {
        if (entry.first == kDrumChannel) {
            throw std::invalid_argument("the drum channel is set up twice");
        }
    }
    channels_.emplace_back(kDrumChannel, instrument);
    return kDrumChannel;
}

void Arrangement::Note(int channel, std::int64_t frame, std::int64_t frames, int key, int velocity) {
    const bool known = std::any_of(channels_.begin(), channels_.end(),
                                   [channel](const auto& entry) { return entry.first == channel; });
    if (!known) {
        throw std::invalid_argument("a note on channel " + std::to_string(channel) + ", which is not set up");
    }
    // Velocity 0 is refused because MIDI reads a note-on with velocity 0 as a note-off.
    if (key < 0 || key > 127 || velocity < 1 || velocity > 127 || frames <= 0) {
        throw std::invalid_argument("a note with key " + std::to_string(key) + " and velocity " +
                                    std::to_string(velocity));
    }
    // Only the start is bounded: in a piece of 1000 frames a note may start at 0 to 999, and one
    // starting at 900 for 300 frames is accepted, its release falling in the tail.
    if (frame < 0 || frame >= frames_) {
        throw std::invalid_argument("a note starts outside the piece, at frame " + std::to_string(frame));
    }
    notes_.push_back(MidiNote{frame, frames, channel, key, velocity});
}

SoundFontRenderer::SoundFontRenderer(std::string soundFontPath) : path_(std::move(soundFontPath)) {
    QuietFluidSynth();
    // Fails here, once, when the SoundFont is missing; each piece loads it anew.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec) || fluid_is_soundfont(path_.c_str()) == 0) {
        throw std::runtime_error("the SoundFont " + path_ + " cannot be read (is fluid-soundfont-gm installed?)");
    }
}

// Works in stages on a synthesiser local to the call: set up the channels, turn notes into sorted
// events, render up to each event before sending it, fill up to the loop's end, ring out, then
// fold everything past the end back onto the start.
Track SoundFontRenderer::RenderLoop(const Arrangement& arrangement) const {
    Synth s = MakeSynth(path_);
    fluid_synth_t* synth = s.synth.get();
    for (const auto& [channel, instrument] : arrangement.Channels()) {
        // The drum channel keeps the kit it got on loading and takes only the levels below; its
        // program number is not used.
        if (channel != kDrumChannel &&
            fluid_synth_program_select(synth, channel, s.soundFont, 0, instrument.program) != FLUID_OK) {
            throw std::runtime_error("the SoundFont has no General MIDI program " + std::to_string(instrument.program));
        }
        fluid_synth_cc(synth, channel, 7, instrument.volume);
        fluid_synth_cc(synth, channel, 10, instrument.pan);
        fluid_synth_cc(synth, channel, 91, instrument.reverb);
        fluid_synth_cc(synth, channel, 93, instrument.chorus);
    }

    std::vector<Event> events;
    events.reserve(arrangement.Notes().size() * 2);
    for (const MidiNote& note : arrangement.Notes()) {
        events.push_back(Event{note.frame, true, note.channel, note.key, note.velocity});
        events.push_back(Event{note.frame + note.frames, false, note.channel, note.key, 0});
    }
    // Being stable, the sort leaves tied events in the order the notes were added, so equal
    // arrangements send FluidSynth the same sequence.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });

    std::vector<float> left;
    std::vector<float> right;
    // Appends `count` frames to both sides, so the buffer length doubles as the render clock.
    // Pointers are taken after both resizes, since growing a vector can move its data.
    const auto render = [&](std::int64_t count) {
        const std::size_t at = left.size();
        left.resize(at + static_cast<std::size_t>(count));
        right.resize(left.size());
        if (fluid_synth_write_float(synth, static_cast<int>(count), left.data() + at, 0, 1, right.data() + at, 0, 1) !=
            FLUID_OK) {
            throw std::runtime_error("FluidSynth failed to render");
        }
    };
    for (const Event& event : events) {
        // Stops exactly at the event's frame, with a short last block: an event at 2500 from an
        // empty buffer takes 1024, 1024 and 452 frames. Events on the same frame are sent with no
        // rendering between them.
        while (static_cast<std::int64_t>(left.size()) < event.frame) {
            render(std::min<std::int64_t>(kBlock, event.frame - static_cast<std::int64_t>(left.size())));
        }
        if (event.on) {
            fluid_synth_noteon(synth, event.channel, event.key, event.velocity);
        } else {
            fluid_synth_noteoff(synth, event.channel, event.key);
        }
    }
    const std::int64_t loop = arrangement.Frames();
    // Covers the stretch after the last event, or the whole piece when it has no notes. It does
    // nothing if a late release has already carried the buffer past the end.
    while (static_cast<std::int64_t>(left.size()) < loop) {
        render(std::min<std::int64_t>(kBlock, loop - static_cast<std::int64_t>(left.size())));
    }
    // Ring out: the tail is what the next pass hears over its first frames.
    for (;;) {
        const std::size_t at = left.size();
        render(kBlock);
        float peak = 0.0f;
        for (std::size_t i = at; i < left.size(); ++i) {
            peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        }
        if (peak < kSilence) {
            break;
        }
        // Tested after the silence check, so a piece that dies away in this very block still
        // passes.
        if (static_cast<std::int64_t>(left.size()) - loop > kMaxTailFrames) {
            throw std::runtime_error("the piece does not fall silent after its last note");
        }
    }

    Track track(loop);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Frames inside the loop map to themselves and later ones wrap: with a loop of 1000, frame
        // 1200 adds to 200 and 2300 to 300. A tail longer than the loop thus piles up as it would
        // after several passes.
        const auto at = static_cast<std::size_t>(static_cast<std::int64_t>(i) % loop);
        track.Left()[at] += left[i];
        track.Right()[at] += right[i];
    }
    return track;
}

}  // namespace synth
