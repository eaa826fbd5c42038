// HTTP requests in the background, polled once per frame so that no request
// ever holds up a frame: GET of a text body or of an image, and calls of a
// web API (a method, a JSON body, headers such as Authorization).
//
//   platform::Routine Fetch(MyComponent* self, std::string url) {
//       auto request = self->services().http->GetText(url);
//       co_await platform::WaitFor(request);       // resumes between frame steps
//       if (request->succeeded()) self->Use(request->body());
//   }                                              // dropping it releases it
//
// Dropping the last reference to a request that is still in flight cancels
// its transfer; nothing of it reaches the game afterwards.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async.h"

namespace platform {

struct RgbImage;

/// Time-outs of every request, in seconds of real time.
struct HttpSettings {
    float connectTimeoutSeconds = 10;  ///< until the connection (and TLS) is up
    float totalTimeoutSeconds = 10;    ///< for the whole request, redirects included
};

/// One request. Done once it succeeded or failed; the outcome never changes after.
class HttpRequest final : public AsyncOperation {
public:
    enum class Kind { Text, Image };

    HttpRequest(Kind kind, std::string url, std::size_t maxBytes, std::string method = "GET")
        : kind_(kind), url_(std::move(url)), maxBytes_(maxBytes), method_(std::move(method)) {}

    bool IsDone() const override { return done_; }
    /// Finished with a 2xx status (and, for an image, a picture decoded).
    bool succeeded() const { return done_ && error_.empty(); }

    Kind kind() const { return kind_; }
    const std::string& url() const { return url_; }
    /// GET, POST, PUT or DELETE.
    const std::string& method() const { return method_; }
    /// Largest body accepted; a larger one fails while it downloads.
    std::size_t maxBytes() const { return maxBytes_; }
    /// HTTP status of the last response received; 0 when none arrived.
    int status() const { return status_; }
    /// Why the request failed, in one sentence; empty on success.
    const std::string& error() const { return error_; }
    /// The body of a successful text request; of a failed one, the body of
    /// the server's error answer (a web API's explanation), if one came
    /// within the limit.
    const std::string& body() const { return body_; }
    /// The picture of a successful image request.
    const std::shared_ptr<const RgbImage>& image() const { return image_; }

    // --- backend use -----------------------------------------------------------
    void Succeed(int status, std::string body, std::shared_ptr<const RgbImage> image = nullptr) {
        status_ = status;
        body_ = std::move(body);
        image_ = std::move(image);
        done_ = true;
    }
    /// `error` must not be empty; `body` is the error answer's, if any.
    void Fail(int status, std::string error, std::string body = {}) {
        status_ = status;
        error_ = error.empty() ? "the request failed" : std::move(error);
        body_ = std::move(body);
        done_ = true;
    }

private:
    Kind kind_;
    std::string url_;
    std::size_t maxBytes_;
    std::string method_;
    int status_ = 0;
    bool done_ = false;
    std::string error_;
    std::string body_;
    std::shared_ptr<const RgbImage> image_;
};

/// Largest text body taken by default (a configuration record).
inline constexpr std::size_t kHttpTextLimit = 256 * 1024;
/// Largest image file taken by default.
inline constexpr std::size_t kHttpImageLimit = 8 * 1024 * 1024;

/// A call of a web API: a method, a body sent as it is, and headers.
struct HttpCall {
    std::string method = "GET";  ///< GET, POST, PUT or DELETE
    std::string url;
    std::string body;  ///< sent with Content-Type `contentType` (POST and PUT)
    std::string contentType = "application/json";
    /// Extra headers, e.g. {"Authorization", "Bearer <token>"}. A name must be
    /// a header token and a value one line of visible text (CheckedCall).
    std::vector<std::pair<std::string, std::string>> headers;
};

/// Why `call` may not be sent (an unknown method, a body over
/// kHttpTextLimit, a header that could smuggle another one in), or empty
/// when it may. Every client refuses such a call at its next poll.
std::string CallRefusal(const HttpCall& call);

/// Starts requests; every call is made on the main thread. Only http://
/// and https:// addresses are fetched (a GET's redirects included; a call
/// with another method follows none); anything else fails at the next poll
/// with a reason. HTTPS peers are verified.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    /// Starts a GET whose body is kept as text. The request is on its way
    /// when this returns; it completes in a later Poll(), never in this call.
    virtual std::shared_ptr<HttpRequest> GetText(std::string url, std::size_t maxBytes = kHttpTextLimit) = 0;
    /// Starts a GET of a PNG, JPEG, GIF or BMP file, decoded when it arrives;
    /// a body that is not a picture fails the request.
    virtual std::shared_ptr<HttpRequest> GetImage(std::string url, std::size_t maxBytes = kHttpImageLimit) = 0;
    /// Starts a call of a web API; the answer's body is kept as text, up to
    /// `maxBytes`, also when the status is not 2xx (body() of the failure).
    virtual std::shared_ptr<HttpRequest> Send(HttpCall call, std::size_t maxBytes = kHttpTextLimit) = 0;

    /// Moves every transfer on without waiting and completes the finished
    /// ones (the engine calls it at the start of each frame).
    virtual void Poll() = 0;
    /// Requests started and not yet completed or cancelled.
    virtual std::size_t inFlight() const = 0;
};

/// Whether `url` starts with http:// or https:// (letter case ignored).
bool IsHttpAddress(std::string_view url);

}  // namespace platform
