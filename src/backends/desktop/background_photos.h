// Kept pictures written by a worker thread, so that no frame waits for the
// pictures folder's lookup, the PNG encoder or the disk.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/completions.h"
#include "platform/photos.h"

namespace platform::desktop {

/// Runs `keep` (a FolderPhotos) for each picture on a worker thread of its
/// own, started with the first picture, one picture after another in the
/// order they came. Keep only queues the picture; Poll, on the main thread,
/// posts the answers that are ready to `completions`, so they run in that
/// frame step's step 5. A frame with nothing in flight costs Poll one atomic
/// load. On destruction the pictures in hand are finished first.
class BackgroundPhotos final : public Photos {
public:
    /// Keeps one picture; runs on the worker thread only.
    using Keeper = std::function<Kept(const RgbImage&)>;
    /// With `answerNextFrame` Poll waits for the pictures in hand, so each
    /// answer comes exactly one frame step after its Keep whatever the disk's
    /// speed: headless runs, which must replay exactly and have no player to
    /// keep waiting.
    BackgroundPhotos(Keeper keep, Completions& completions, bool answerNextFrame = false);
    ~BackgroundPhotos() override;
    BackgroundPhotos(const BackgroundPhotos&) = delete;
    BackgroundPhotos& operator=(const BackgroundPhotos&) = delete;

    void Keep(std::shared_ptr<const RgbImage> image, Done done) override;
    void Poll() override;

private:
    void Work();

    struct Job {
        std::shared_ptr<const RgbImage> image;
        Done done;
    };
    struct Answer {
        Kept kept;
        Done done;
    };

    Keeper keep_;
    Completions& completions_;
    const bool answerNextFrame_;
    std::mutex mutex_;                  // guards jobs_, answers_ and stopping_
    std::condition_variable wake_;      // the worker: a job, or the end
    std::condition_variable answered_;  // Poll waiting for the pictures in hand
    std::deque<Job> jobs_;
    std::vector<Answer> answers_;
    bool stopping_ = false;
    std::atomic<int> unanswered_{0};  // kept and not yet answered
    std::atomic<int> answersWaiting_{0};
    std::thread worker_;
};

}  // namespace platform::desktop
