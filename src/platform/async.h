// Work that completes in the background, polled on the main thread.
#pragma once

namespace platform {

/// Something a routine can wait for that completes in the background (an HTTP
/// request). IsDone() is polled on the main thread once per frame.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
};

}  // namespace platform
