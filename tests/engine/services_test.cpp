// The small services: random numbers, frame time, the local clock, audio
// sources over tracked audio; how the engine holds the services and input.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/audio_source.h"
#include "engine_fixture.h"

namespace platform::test {
namespace {

// --- random numbers ---------------------------------------------------------------

std::vector<int> Draws(Random& r, int n, int min, int max) {
    // The generator comes by reference, so a later call carries the sequence on from where this
    // one stopped.
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(r.Range(min, max));
    return out;
}

// The kept log is a ring: a run that logs at every frame holds the latest
// lines and a count of the others, not all of them.
TEST(LogTest, KeepsTheLatestLinesAndCountsTheDropped) {
    platform::Log log;
    log.SetQuiet(true);
    log.SetKeepLines(true);
    log.SetCapacity(3);
    // Five lines into room for three push out the two oldest.
    for (int i = 1; i <= 5; ++i) log.Write("line " + std::to_string(i));
    EXPECT_EQ(std::vector<std::string>(log.Lines().begin(), log.Lines().end()),
              (std::vector<std::string>{"line 3", "line 4", "line 5"}));
    EXPECT_EQ(log.dropped(), 2u);
    // Shrinking drops lines at once and counts them too: two of the three held go, which takes the
    // count from 2 to 4.
    log.SetCapacity(1);
    EXPECT_EQ(log.Lines().front(), "line 5");
    EXPECT_EQ(log.dropped(), 4u);

    platform::Log plain;  // the default holds a long run's worth
    plain.SetQuiet(true);
    plain.SetKeepLines(true);
    for (std::size_t i = 0; i < platform::Log::kDefaultCapacity + 10; ++i) plain.Write("x");
    EXPECT_EQ(plain.Lines().size(), platform::Log::kDefaultCapacity);
    EXPECT_EQ(plain.dropped(), 10u);
}

TEST(RandomTest, SameSeedSameSequenceAndReseedingRestarts) {
    Random a(42), b(42), c(43);
    std::vector<int> first = Draws(a, 50, 0, 1000);
    EXPECT_EQ(first, Draws(b, 50, 0, 1000));
    EXPECT_NE(first, Draws(c, 50, 0, 1000));
    // By now a is 50 draws into its sequence, so matching the first list again shows that seeding
    // discards the old state.
    a.Seed(42);
    EXPECT_EQ(Draws(a, 50, 0, 1000), first);
}

// Integer ranges leave max out, so equal bounds hold no value at all. The pair INT_MAX, INT_MIN is
// there because its difference does not fit an int.
TEST(RandomTest, EmptyOrReversedRangeGivesMinAndDrawsNothing) {
    struct {
        int min, max;
    } cases[] = {{5, 5}, {7, 3}, {-1, -4}, {INT_MAX, INT_MIN}, {0, 0}};
    for (const auto& c : cases) {
        // The twin has the same seed and makes no draw for the empty range. If the two agree on
        // the next wide draw, the empty range used up nothing.
        Random r(9), untouched(9);
        EXPECT_EQ(r.Range(c.min, c.max), c.min) << c.min << ".." << c.max;
        EXPECT_EQ(r.Range(0, 1 << 30), untouched.Range(0, 1 << 30)) << "a draw was used up";
    }
}

TEST(RandomTest, ValuesStayInTheHalfOpenRangeAndCoverIt) {
    struct {
        int min, max;
    } cases[] = {{0, 1}, {0, 6}, {-3, 3}, {10, 13}, {INT_MIN, INT_MAX}, {-2000000000, 2000000000}};
    // The seed is fixed, so the coverage check below gives the same result on every run.
    Random r(2024);
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting, since INT_MAX less INT_MIN overflows an int.
        long long span = static_cast<long long>(c.max) - c.min;
        // Only narrow ranges can be expected to show every value. 2000 draws are plenty for at
        // most six values, but could never cover the two widest ranges.
        if (span <= 6) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span) << c.min << ".." << c.max;
        }
    }
}

// Differs from the integer version in two ways: the upper bound itself is allowed, and reversed
// bounds mean the same interval where the integer version would return min.
TEST(RandomTest, FloatRangeStaysWithinItsBoundsInEitherOrder) {
    Random r(5);
    for (int i = 0; i < 1000; ++i) {
        float v = r.Range(0.5f, 2.0f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 2.0f);
        float w = r.Range(2.0f, 0.5f);
        ASSERT_GE(w, 0.5f);
        ASSERT_LE(w, 2.0f);
    }
    EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

// --- frame time and the local clock ----------------------------------------------------

using TimeTest = EngineTest;

TEST_F(TimeTest, FrameClockCountsFramesAndScalesTime) {
    EXPECT_EQ(services.time.frameCount(), 0u);
    Step();
    EXPECT_EQ(services.time.frameCount(), 0u);  // the first frame is frame 0
    EXPECT_FLOAT_EQ(services.time.deltaTime(), kFrame);
    // The scale holds for the frames that follow, while unscaledDeltaTime keeps the real length.
    services.time.SetTimeScale(0.5f);
    Step(2);
    EXPECT_EQ(services.time.frameCount(), 2u);
    EXPECT_FLOAT_EQ(services.time.deltaTime(), kFrame / 2);
    EXPECT_FLOAT_EQ(services.time.unscaledDeltaTime(), kFrame);
    // One full frame and two halves add up to two frames of scaled time, though three have run.
    EXPECT_NEAR(services.time.time(), 2 * kFrame, 1e-9);
    // A negative scale becomes 0, so time can stop but not run backwards.
    services.time.SetTimeScale(-1);
    EXPECT_EQ(services.time.timeScale(), 0);
}

struct ClockCase {
    int hour, minute, second;
    // Frames of 1/60 s to run after the clock is set; the expected time follows from these alone.
    int frames;
    int expectHour, expectMinute, expectSecond;
    friend void PrintTo(const ClockCase& c, std::ostream* os) {
        *os << c.hour << ":" << c.minute << ":" << c.second << " + " << c.frames << " frames";
    }
};

class LocalClockTest : public EngineTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(LocalClockTest, AdvancesWithRealFrameTime) {
    const ClockCase c = GetParam();
    clock.Set(c.hour, c.minute, c.second);
    services.time.SetTimeScale(0.25f);  // the wall clock ignores the time scale
    Step(c.frames);
    EXPECT_EQ(services.clock->Hour(), c.expectHour);
    EXPECT_EQ(services.clock->Minute(), c.expectMinute);
    EXPECT_EQ(services.clock->Second(), c.expectSecond);
}

// 59 frames fall just short of a second and 61 just pass it, which keeps the cases clear of
// rounding at exactly 60. 1850 frames are about 30.8 s, enough to carry 17:59:30 over the hour,
// and 121 frames carry 23:59:58 past midnight to 0:00:00.
INSTANTIATE_TEST_SUITE_P(Times, LocalClockTest,
                         ::testing::Values(ClockCase{8, 0, 0, 0, 8, 0, 0}, ClockCase{8, 0, 0, 59, 8, 0, 0},
                                           ClockCase{8, 0, 0, 61, 8, 0, 1}, ClockCase{5, 59, 59, 61, 6, 0, 0},
                                           ClockCase{17, 59, 30, 1850, 18, 0, 0}, ClockCase{23, 59, 58, 121, 0, 0, 0}));

TEST(SimulatedClockTest, StartsAtTheGivenSecondOfTheDay) {
    SimulatedClock c(18 * 3600 + 5 * 60 + 7);
    EXPECT_EQ(c.Hour(), 18);
    EXPECT_EQ(c.Minute(), 5);
    EXPECT_EQ(c.Second(), 7);
    // Takes off all the seconds since midnight and one more, so the clock stands at -1 and has to
    // wrap to the last second of the day.
    c.Advance(-7 - 5 * 60 - 18 * 3600 - 1);
    EXPECT_EQ(c.Hour(), 23);
    EXPECT_EQ(c.Second(), 59);
}

// --- audio sources -----------------------------------------------------------------------------

class AudioTest : public EngineTest {
protected:
    AudioTest() { services.audio = &timed; }
    // Members of this class are destroyed before the base class, so without the reset the engine
    // would outlive timed and its sources would close their voices on a dead object.
    ~AudioTest() override { engine.reset(); }  // sources close their voices first

    /// Knows that "click" lasts a quarter of a second.
    TrackedAudio timed{[](const AudioClip& clip) { return clip.name == "click" ? 0.25f : -1.0f; }};

    AudioSource& Source(const char* clip, bool loop = false, bool playOnCreation = false) {
        SceneObject& o = scene().CreateObject(clip);
        // Creation is held back until the batch goes out of scope at the return. The source
        // therefore sees its clip, loop and playOnCreation when it is created, and is ready by the
        // time the caller has it.
        Scene::Batch batch(scene());  // set the fields before creation
        AudioSource& s = o.AddComponent<AudioSource>();
        s.clip = {clip};
        s.loop = loop;
        s.playOnCreation = playOnCreation;
        return s;
    }
};

TEST_F(AudioTest, EachSourcePlaysOnItsOwnVoice) {
    AudioSource& music = Source("music", true, true);
    AudioSource& click = Source("click");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(click.isPlaying());
    click.Play();
    EXPECT_TRUE(click.isPlaying());
    EXPECT_TRUE(music.isPlaying());
    // 16 frames are about 0.267 s, just past the end of the click.
    Step(16);  // the click lasts 0.25 s; the looping music goes on
    EXPECT_FALSE(click.isPlaying());
    EXPECT_TRUE(music.isPlaying());
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioTest, MuteAndLoopSetBeforeCreationApplyToTheVoice) {
    SceneObject& o = scene().CreateObject("o");
    AudioSource* s = nullptr;
    {
        // The inner block ends the batch, so creation has run and the voice exists before the
        // checks below.
        Scene::Batch batch(scene());
        s = &o.AddComponent<AudioSource>();
        s->clip = {"click"};
        s->SetMute(true);
        s->SetLoop(true);
        s->playOnCreation = true;
    }
    EXPECT_TRUE(s->mute());
    // Voices are numbered from 0 in the order they open, so 0 is this source's and 1 belongs to
    // the music opened further down.
    EXPECT_TRUE(timed.IsMuted(0));
    EXPECT_TRUE(timed.IsLooping(0));
    // A muted voice still counts as playing; a looping click never ends.
    Step(30);
    EXPECT_TRUE(s->isPlaying());
    s->SetMute(false);
    EXPECT_FALSE(timed.IsMuted(0));
    // A second source opened with plain settings shows that mute and loop belong to one voice and
    // do not spread to the next.
    Source("music", false, true);
    EXPECT_FALSE(timed.IsMuted(1));
    EXPECT_FALSE(timed.IsLooping(1));
}

TEST_F(AudioTest, DestroyClosesTheVoiceForReuse) {
    AudioSource& a = Source("a", true, true);
    scene().Destroy(&a.object());
    // Takes over voice 0, freed by the Destroy call without waiting for a frame. The old voice was
    // looping, so any state left on it would make b appear to play.
    AudioSource& b = Source("b");
    EXPECT_FALSE(b.isPlaying()) << "a reused voice starts silent";
    // Only voice 0 is in use, so the next one opened is 1. A voice left open by the destroyed
    // source would have pushed the number up to 2.
    EXPECT_EQ(timed.OpenVoice(), 1);
}

TEST_F(AudioTest, SourceWithoutAClipPlaysNothing) {
    AudioSource& s = Source("");
    s.Play();
    EXPECT_FALSE(s.isPlaying());
}

// --- the engine's hold on the services --------------------------------------------

/// Sees the input of each frame it runs in.
class InputProbe : public Component {
public:
    void Update() override { downs.push_back(services().input.pointerDown); }
    std::vector<bool> downs;
};

TEST_F(EngineTest, InputEdgesReachExactlyOneFrame) {
    auto& probe = scene().CreateObject("Probe").AddComponent<InputProbe>();
    Step();
    services.input.pointerDown = true;
    services.input.backPressed = true;
    services.input.pointerHeld = true;
    // The input set between frames is seen by the first of these two and cleared before the
    // second, which gives the single true in the middle.
    Step(2);
    EXPECT_EQ(probe.downs, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(services.input.backPressed);
    EXPECT_TRUE(services.input.pointerHeld) << "a held pointer is a state, not an edge";
}

TEST_F(EngineTest, StaticCodeReachesTheRunningEnginesServices) {
    // The qualified name is needed: inside the test, plain services is the fixture's member, not
    // the function.
    EXPECT_EQ(&platform::services(), &services);
    {
        // Declared before the engine that uses it, so it is also destroyed after it. When the
        // block ends, the inner engine has to hand the global access back to the outer one.
        MemoryServices inner;
        Engine second(inner.services, nullptr);
        EXPECT_EQ(&platform::services(), &inner.services);
    }
    EXPECT_EQ(&platform::services(), &services) << "the outer engine's services are back";
}

TEST(EngineDeathTest, AMissingServiceStopsTheProgramWhereTheEngineIsMade) {
    struct Case {
        const char* missing;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
        void (*drop)(Services&);
    };
    const Case cases[] = {
        {"clock", [](Services& s) { s.clock = nullptr; }},
        {"store", [](Services& s) { s.store = nullptr; }},
        {"audio", [](Services& s) { s.audio = nullptr; }},
        {"display", [](Services& s) { s.display = nullptr; }},
        {"http", [](Services& s) { s.http = nullptr; }},
        {"leaderboard", [](Services& s) { s.leaderboard = nullptr; }},
        {"result queue", [](Services& s) { s.online = nullptr; }},
        {"photos", [](Services& s) { s.photos = nullptr; }},
        {"URL opener", [](Services& s) { s.urls = nullptr; }},
        {"advertising", [](Services& s) { s.adverts = nullptr; }},
        {"text measure", [](Services& s) { s.text = nullptr; }},
    };
    for (const auto& c : cases) {
        // Fresh services for each case, so that exactly one is missing and the message can name
        // only that one.
        MemoryServices memory;
        c.drop(memory.services);
        // The constructor runs in a child process, so its death does not end the test run. The
        // text is matched against what the child writes to standard error, for example "without a
        // clock service".
        EXPECT_DEATH(Engine(memory.services, nullptr), std::string("without a ") + c.missing + " service") << c.missing;
    }
}

}  // namespace
}  // namespace platform::test
