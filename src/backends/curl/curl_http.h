// The HTTP client on libcurl's multi interface: every transfer moves on in
// Poll(), which never waits for the network.
//
// Implemented features:
//  - GET of a text body or of a picture, decoded through an ImageDecoder on
//    a worker thread (BackgroundDecoder): the request completes in the
//    first poll after its picture is ready, so no frame waits on a decode;
//  - calls with a method, a body and headers (no redirects followed), whose
//    error answers keep their body;
//  - connect and total time-outs from HttpSettings;
//  - at most 5 redirects, http and https only (a redirect elsewhere fails);
//  - HTTPS verified against the system's certificates (peer and host name);
//  - a body over the request's limit fails while it downloads;
//  - dropping a request cancels its transfer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform {

class BackgroundDecoder;
class DecodeJob;
class ImageDecoder;

class CurlHttp final : public HttpClient {
public:
    /// `decoder` decodes image bodies on a worker thread (so it must be safe
    /// to call from one); it must outlive the client. Without one, every
    /// image request fails.
    explicit CurlHttp(HttpSettings settings = {}, const ImageDecoder* decoder = nullptr);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::shared_ptr<HttpRequest> GetText(std::string url, std::size_t maxBytes = kHttpTextLimit) override;
    std::shared_ptr<HttpRequest> GetImage(std::string url, std::size_t maxBytes = kHttpImageLimit) override;
    std::shared_ptr<HttpRequest> Send(HttpCall call, std::size_t maxBytes = kHttpTextLimit) override;
    void Poll() override;
    std::size_t inFlight() const override;

    /// Whether libcurl opened and came up (trying if no request has yet);
    /// when it did not, every request fails, saying why.
    bool ready() { return Started(); }

    /// Most redirects followed for one request.
    static constexpr long kMaxRedirects = 5;

private:
    struct Transfer;
    struct Library;  // libcurl's functions, opened at run time
    /// libcurl, opened and started once per process; null when that failed,
    /// with the reason in `error`.
    static const Library* Open(std::string& error);
    /// Opens and starts libcurl on the first request: the library, its TLS
    /// library and their start-up cost time and memory that a run without
    /// requests does not pay.
    bool Started();
    /// Starts a GET, or `call` when one is given (its body is moved out).
    std::shared_ptr<HttpRequest> Start(HttpRequest::Kind kind, std::string url, std::size_t maxBytes,
                                       HttpCall* call = nullptr);
    void Finish(Transfer& transfer, int curlCode);
    void Drop(std::size_t index);

    /// Moves the pictures the worker has finished into their requests.
    void TakeDecoded();

    HttpSettings settings_;
    const ImageDecoder* decoder_;
    std::unique_ptr<BackgroundDecoder> worker_;  // made with the first picture
    /// Requests whose body arrived and whose picture is being decoded.
    struct Decoding {
        std::weak_ptr<HttpRequest> request;
        int status = 0;
        std::shared_ptr<DecodeJob> job;
    };
    std::vector<Decoding> decoding_;
    const Library* curl_ = nullptr;
    void* multi_ = nullptr;   // CURLM*, kept out of this header
    bool tried_ = false;      // Started() ran
    std::string startError_;  // why Started() failed
    std::vector<std::unique_ptr<Transfer>> transfers_;
    /// Requests refused before they started; they fail at the next poll.
    struct Refused {
        std::weak_ptr<HttpRequest> request;
        std::string why;
    };
    std::vector<Refused> refused_;
};

}  // namespace platform
