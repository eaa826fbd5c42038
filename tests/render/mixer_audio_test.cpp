// SDL audio voices on SDL's dummy audio driver: passes, looping, muting.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backends/sdl/sdl_audio.h"
#include "support/temp_folder.h"
#include "test_wav.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

/// Waits up to `limit` of real time for the mixer (which plays in real time
/// on the dummy driver) until `done` holds; returns whether it did.
template <class F>
bool WaitUntil(F done, std::chrono::milliseconds limit) {
    // The steady clock is not moved by changes to the system time, so the limit stays real elapsed
    // time.
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // Looks once more after the limit, so a condition that came true during the last sleep still
    // counts.
    return done();
}

// Opens a device for each test on a folder that holds one clip of 0.15 s. The log keeps its lines
// so that tests can count them.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::WriteTestWav(dir_ / "Short.wav", 0.15f, 22050, 2000);
        log_.SetKeepLines(true);
        log_.SetQuiet(true);
        // The hint has to be set before Open, since SDL picks its driver when audio is started.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        std::string error;
        audio_ = SdlAudio::Open(dir_.string(), log_, &error);
        // Without a device the test is skipped rather than failed. TearDown still runs then, and
        // resetting the empty pointer does nothing.
        if (!audio_) GTEST_SKIP() << "the dummy audio driver did not open: " << error;
    }
    void TearDown() override {
        // The device goes first, while the hint, the log and the clip folder it was opened with
        // are still there.
        audio_.reset();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    test_support::TempFolder temp_{"kb-mixer-test"};
    const std::filesystem::path dir_ = temp_.Path();
    Log log_;
    // Declared after log_ and temp_, so it is destroyed before them.
    std::unique_ptr<SdlAudio> audio_;
};

TEST_F(MixerAudioTest, ClipThatDoesNotLoopEndsAfterOnePass) {
    int v = audio_->OpenVoice();
    audio_->Play(v, {"Short"}, false);
    EXPECT_TRUE(audio_->IsPlaying(v));
    EXPECT_TRUE(WaitUntil([&] { return !audio_->IsPlaying(v); }, 2000ms));
    // Advancing after the end must not start the clip again.
    audio_->Advance(0);
    EXPECT_FALSE(audio_->IsPlaying(v));
}

TEST_F(MixerAudioTest, LoopingSwitchedOnAfterPlayKeepsItGoingAndOffEndsThePass) {
    int v = audio_->OpenVoice();
    audio_->Play(v, {"Short"}, false);
    audio_->SetLooping(v, true);
    // 500 ms / 150 ms is about 3.3 passes, so a voice that had not taken up the looping would have
    // ended by now.
    std::this_thread::sleep_for(500ms);  // more than three passes
    EXPECT_TRUE(audio_->IsPlaying(v));
    audio_->SetLooping(v, false);
    EXPECT_TRUE(WaitUntil([&] { return !audio_->IsPlaying(v); }, 2000ms)) << "ends at the end of its pass";
}

TEST_F(MixerAudioTest, VoicesPlayTogetherAndMutedVoicesStillEnd) {
    int a = audio_->OpenVoice();
    int b = audio_->OpenVoice();
    ASSERT_NE(a, b);
    // This voice loops, so it cannot run out by itself while the test waits for the other one.
    audio_->Play(a, {"Short"}, true);
    audio_->Play(b, {"Short"}, false);
    // Muting silences the voice without stopping it: it still counts as playing and its pass still
    // comes to an end.
    audio_->SetMuted(b, true);
    EXPECT_TRUE(audio_->IsPlaying(a));
    EXPECT_TRUE(audio_->IsPlaying(b));
    EXPECT_TRUE(WaitUntil([&] { return !audio_->IsPlaying(b); }, 2000ms));
    EXPECT_TRUE(audio_->IsPlaying(a)) << "the other voice was not cut";
    audio_->Stop(a);
    EXPECT_FALSE(audio_->IsPlaying(a));
}

TEST_F(MixerAudioTest, ManyVoicesGetChannelsOfTheirOwn) {
    std::vector<int> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(audio_->OpenVoice());
    // All of them loop, so the first voices cannot end while the later ones are being started and
    // checked.
    for (int v : voices) audio_->Play(v, {"Short"}, true);
    for (int v : voices) EXPECT_TRUE(audio_->IsPlaying(v)) << v;
    audio_->CloseVoice(voices[3]);
    EXPECT_FALSE(audio_->IsPlaying(voices[3]));
    // The same number is handed out again, so a number kept after CloseVoice may come to mean
    // someone else's voice.
    EXPECT_EQ(audio_->OpenVoice(), voices[3]) << "closed voices are reused";
}

TEST_F(MixerAudioTest, MissingClipIsLoggedOnceAndPlaysNothing) {
    int v = audio_->OpenVoice();
    audio_->Play(v, {"Nowhere"}, false);
    // A second Play, now looping, must neither add another log line nor mark the voice as playing.
    audio_->Play(v, {"Nowhere"}, true);
    EXPECT_FALSE(audio_->IsPlaying(v));
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("Nowhere"), std::string::npos);
}

TEST_F(MixerAudioTest, ALateClipStartsOnItsLoopingVoiceOnceItHasCome) {
    audio_.reset();  // one device at a time
    std::string error;
    // The last argument makes a missing clip one that may still come: it is looked for again and
    // not logged as missing.
    auto late = SdlAudio::Open(dir_.string(), log_, &error, true);
    ASSERT_TRUE(late) << error;
    const int music = late->OpenVoice(), effect = late->OpenVoice(), stopped = late->OpenVoice();
    late->Play(music, {"Music"}, true);
    late->Play(effect, {"Music"}, false);
    late->Play(stopped, {"Music"}, true);
    // Stop has to cancel the wait for the clip too, or this voice would start when the file
    // appears.
    late->Stop(stopped);
    late->Advance(1);
    EXPECT_FALSE(late->IsPlaying(music)) << "nothing to play yet";
    render_test::WriteTestWav(dir_ / "Music.wav", 0.5f, 22050, 2000);  // the download lands
    // The wait between looks is counted in the time given to Advance, not in real time: 0.1 s is
    // under the quarter second, and 0.1 + 0.2 = 0.3 s is past it.
    late->Advance(0.1f);
    EXPECT_FALSE(late->IsPlaying(music)) << "looked for a quarter of a second after the last look";
    late->Advance(0.2f);
    EXPECT_TRUE(late->IsPlaying(music)) << "the looping voice starts it";
    EXPECT_FALSE(late->IsPlaying(effect)) << "a one-pass clip that came late is not played late";
    EXPECT_FALSE(late->IsPlaying(stopped)) << "a stopped voice does not start";
    EXPECT_TRUE(log_.Lines().empty()) << "a clip on its way is not a fault";
}

TEST_F(MixerAudioTest, OggClipIsDecodedConvertedAndPlaysOnePass) {
    std::filesystem::copy_file(KB_TONE_OGG, dir_ / "Tone.ogg");
    // The long WAV shows which file was taken: if it were played, the 3000 ms wait below would run
    // out first.
    render_test::WriteTestWav(dir_ / "Tone.wav", 5.0f, 22050, 2000);  // the Ogg file is taken first
    std::ofstream(dir_ / "Broken.ogg") << "not a sound";
    int v = audio_->OpenVoice();
    const auto start = std::chrono::steady_clock::now();
    audio_->Play(v, {"Tone"}, false);
    EXPECT_TRUE(audio_->IsPlaying(v));
    EXPECT_TRUE(WaitUntil([&] { return !audio_->IsPlaying(v); }, 3000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "a quarter second at 44.1 kHz, not the 5 s WAV";
    audio_->Play(v, {"Broken"}, false);
    // The file exists but cannot be decoded; like a missing clip, it is logged once however often
    // it is played.
    audio_->Play(v, {"Broken"}, true);
    EXPECT_FALSE(audio_->IsPlaying(v));
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("Broken.ogg"), std::string::npos) << log_.Lines()[0];
}

TEST(MixerFallbackTest, NoAudioDeviceMeansSilentTrackedAudioAndOneLogLine) {
    Log log;
    log.SetKeepLines(true);
    log.SetQuiet(true);
    // No driver has this name, so opening the device fails and CreateMixerAudio has to fall back.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
    auto audio = CreateMixerAudio("/nonexistent", log);
    // Hints hold for the whole process, so this one is cleared before it can affect later tests.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->audible());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("without sound"), std::string::npos) << log.Lines()[0];
    int v = audio->OpenVoice();
    // The folder does not exist either, yet a looping voice counts as playing, so code that asks
    // for its state works without sound.
    audio->Play(v, {"Any"}, true);
    EXPECT_TRUE(audio->IsPlaying(v)) << "state is still tracked";
}

}  // namespace
