// Time as the game sees it: the frame clock (scaled time) and the local clock.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

/// Frame time, advanced by the engine once per frame. The only source of time
/// for game logic: components and routines never read a clock themselves.
class FrameClock {
public:
    /// Seconds of scaled time since the previous frame.
    float deltaTime() const { return delta_; }
    /// Seconds of real frame time, before scaling.
    float unscaledDeltaTime() const { return unscaledDelta_; }
    /// Scaled seconds since the program started.
    double time() const { return time_; }
    float timeScale() const { return scale_; }
    void SetTimeScale(float scale) { scale_ = scale < 0 ? 0 : scale; }
    /// Frames stepped so far; 0 during the first frame step.
    std::uint64_t frameCount() const { return frames_; }
    /// Frame steps begun so far: 0 before the first one, 1 during and after
    /// it. Unlike frameCount(), it tells the time before the first frame from
    /// the first frame.
    std::uint64_t stepCount() const { return started_ ? frames_ + 1 : 0; }

    /// Called by the engine at the start of each frame.
    void Advance(float unscaledSeconds) {
        if (started_) ++frames_;
        started_ = true;
        unscaledDelta_ = unscaledSeconds;
        delta_ = unscaledSeconds * scale_;
        time_ += delta_;
    }

private:
    float delta_ = 0;
    float unscaledDelta_ = 0;
    float scale_ = 1;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    bool started_ = false;
};

/// The device's local wall clock, as the game reads it.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual int Hour() const = 0;    ///< 0 to 23
    virtual int Minute() const = 0;  ///< 0 to 59
    virtual int Second() const = 0;  ///< 0 to 59
    /// The clock's exact reading in seconds: a SimulatedClock set to it reads
    /// the same from then on (its time of day wraps at midnight; the
    /// reading does not).
    virtual double Reading() const = 0;
    /// Called once per frame with the real frame time.
    virtual void Advance(float /*seconds*/) {}
};

/// The real local time of the machine.
class SystemClock final : public LocalClock {
public:
    int Hour() const override { return Now().tm_hour; }
    int Minute() const override { return Now().tm_min; }
    int Second() const override { return Now().tm_sec % 60; }
    double Reading() const override {
        std::timespec at{};
        std::timespec_get(&at, TIME_UTC);
        std::tm now{};
        localtime_r(&at.tv_sec, &now);
        return now.tm_hour * 3600.0 + now.tm_min * 60.0 + now.tm_sec % 60 + at.tv_nsec * 1e-9;
    }

private:
    static std::tm Now() {
        std::time_t t = std::time(nullptr);
        std::tm out{};
        localtime_r(&t, &out);
        return out;
    }
};

/// A clock that starts at a given local time and advances with frame time;
/// makes runs reproducible (tests, --clock).
class SimulatedClock final : public LocalClock {
public:
    /// `secondsOfDay` is the local time at start, 0 to 86399.
    explicit SimulatedClock(double secondsOfDay = 12 * 3600) : seconds_(secondsOfDay) {}
    void Set(int hour, int minute, int second) { seconds_ = hour * 3600.0 + minute * 60.0 + second; }
    int Hour() const override { return static_cast<int>(Day() / 3600); }
    int Minute() const override { return static_cast<int>(Day() / 60) % 60; }
    int Second() const override { return static_cast<int>(Day()) % 60; }
    double Reading() const override { return seconds_; }
    void SetReading(double seconds) { seconds_ = seconds; }
    void Advance(float seconds) override { seconds_ += seconds; }

private:
    double Day() const {
        double d = seconds_ - 86400.0 * static_cast<std::int64_t>(seconds_ / 86400.0);
        return d < 0 ? d + 86400.0 : d;
    }
    double seconds_;
};

}  // namespace platform
