// The picture decoding worker: a queue under one lock, results flagged done.
#include "platform/background_decoder.h"

#include "platform/image_decoder.h"

namespace platform {

// Decodes pictures on one worker thread, started by the first Decode call: jobs pass through a
// queue of weak references guarded by mutex_, and the done_ flag hands each result back to the
// caller that polls it.
BackgroundDecoder::~BackgroundDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<DecodeJob> BackgroundDecoder::Decode(std::string bytes) {
    auto job = std::make_shared<DecodeJob>(std::move(bytes));
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
    return job;
}

void BackgroundDecoder::Work() {
    while (true) {
        std::shared_ptr<DecodeJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = queue_.front().lock();  // null: nobody wants it any more
            queue_.pop_front();
        }
        if (!job) continue;
        job->image_ = decoder_.Decode(job->bytes_, job->error_);
        job->bytes_ = {};
        // The release store pairs with the acquire load in done(), so a reader that sees true also
        // sees image_ and error_ as written above.
        job->done_.store(true, std::memory_order_release);
    }
}

}  // namespace platform
