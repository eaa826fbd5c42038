// Pictures decoded on a worker thread, so that no frame waits on a decode.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class ImageDecoder;
struct RgbImage;

/// One picture handed to the worker. Read it on the main thread once done().
class DecodeJob {
public:
    explicit DecodeJob(std::string bytes) : bytes_(std::move(bytes)) {}
    /// Whether the worker has finished with it; image() and error() are set then.
    bool done() const { return done_.load(std::memory_order_acquire); }
    /// The picture, or null with error() saying why.
    const std::shared_ptr<const RgbImage>& image() const { return image_; }
    const std::string& error() const { return error_; }

private:
    friend class BackgroundDecoder;
    std::string bytes_;  // the worker's until done
    std::shared_ptr<const RgbImage> image_;
    std::string error_;
    std::atomic<bool> done_{false};
};

/// Runs an ImageDecoder on a thread of its own, one picture after another.
/// The game's logic stays on the main thread: the worker only turns bytes
/// into pixels, and the main thread picks the result up in a later frame
/// (polling done()). The thread starts with the first picture; a run
/// without downloaded pictures has none.
class BackgroundDecoder {
public:
    /// `decoder` must be safe to call from another thread and outlive this.
    explicit BackgroundDecoder(const ImageDecoder& decoder) : decoder_(decoder) {}
    /// Waits for the picture being decoded, if any; queued ones are dropped.
    ~BackgroundDecoder();
    BackgroundDecoder(const BackgroundDecoder&) = delete;
    BackgroundDecoder& operator=(const BackgroundDecoder&) = delete;

    /// Queues the bytes of a picture file. Dropping every reference to the
    /// job before the worker reaches it means it is never decoded.
    std::shared_ptr<DecodeJob> Decode(std::string bytes);

private:
    void Work();

    const ImageDecoder& decoder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<DecodeJob>> queue_;  // guarded by mutex_
    bool stopping_ = false;                       // guarded by mutex_
    std::thread worker_;
};

}  // namespace platform
