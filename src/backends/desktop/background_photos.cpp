// One worker thread keeping pictures; answers handed back on the main thread.
#include "backends/desktop/background_photos.h"

#include <utility>

namespace platform::desktop {

// Pictures travel from the calling thread to one worker and back through two containers under one
// mutex. Keep fills jobs_; Work takes the front job, runs keep_ on it and appends to answers_;
// Poll swaps that vector out and posts each entry to completions_. Two atomic counters let Poll
// return without the mutex when it has nothing to do. worker_ itself is used without the mutex, so
// Keep must not overlap another Keep or the destructor.
BackgroundPhotos::BackgroundPhotos(Keeper keep, Completions& completions, bool answerNextFrame)
    : keep_(std::move(keep)), completions_(completions), answerNextFrame_(answerNextFrame) {}

BackgroundPhotos::~BackgroundPhotos() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Work empties jobs_ before it returns, so the join lasts as long as the pictures still
    // queued.
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void BackgroundPhotos::Keep(std::shared_ptr<const RgbImage> image, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({std::move(image), std::move(done)});
        unanswered_.fetch_add(1, std::memory_order_relaxed);
    }
    // The thread comes with the first picture: a game that never shares has none.
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    wake_.notify_one();
}

void BackgroundPhotos::Poll() {
    const bool wait = answerNextFrame_ && unanswered_.load(std::memory_order_acquire) > 0;
    if (!wait && answersWaiting_.load(std::memory_order_acquire) == 0) return;
    std::vector<Answer> ready;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) answered_.wait(lock, [this] { return unanswered_.load(std::memory_order_relaxed) == 0; });
        ready.swap(answers_);
        answersWaiting_.store(0, std::memory_order_relaxed);
    }
    for (Answer& answer : ready) completions_.Post([answer = std::move(answer)] { answer.done(answer.kept); });
}

void BackgroundPhotos::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, with nothing left in hand
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // With the mutex released during the slow part, Keep can queue and Poll can collect
        // meanwhile.
        lock.unlock();
        Kept kept = keep_(*job.image);
        job.image.reset();
        lock.lock();
        answers_.push_back({std::move(kept), std::move(job.done)});
        answersWaiting_.store(static_cast<int>(answers_.size()), std::memory_order_release);
        // Lowered only after the answer is stored, so a Poll that waits for zero finds every
        // answer in answers_.
        unanswered_.fetch_sub(1, std::memory_order_release);
        answered_.notify_all();
    }
}

}  // namespace platform::desktop
