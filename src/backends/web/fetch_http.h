// The HTTP client of the web build, on the browser's fetch (emscripten_fetch):
// transfers run in the browser, and Poll() hands the finished ones to the game.
//
// Implemented features:
//  - GET of a text body or of a picture (decoded through an ImageDecoder);
//  - calls with a method, a body and headers, whose error answers keep
//    their body (the browser follows a call's redirects by its own rules);
//  - the total time-out from HttpSettings (the browser sets its own for the
//    connection);
//  - redirects, HTTPS verification and cross-origin rules as the browser
//    applies them (a server must allow the page's origin);
//  - a body over the request's limit fails;
//  - dropping a request cancels its transfer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

namespace platform {

class ImageDecoder;

class FetchHttp final : public HttpClient {
public:
    /// `decoder` decodes image bodies; it must outlive the client. Without
    /// one, every image request fails.
    explicit FetchHttp(HttpSettings settings = {}, const ImageDecoder* decoder = nullptr);
    ~FetchHttp() override;
    FetchHttp(const FetchHttp&) = delete;
    FetchHttp& operator=(const FetchHttp&) = delete;

    std::shared_ptr<HttpRequest> GetText(std::string url, std::size_t maxBytes = kHttpTextLimit) override;
    std::shared_ptr<HttpRequest> GetImage(std::string url, std::size_t maxBytes = kHttpImageLimit) override;
    std::shared_ptr<HttpRequest> Send(HttpCall call, std::size_t maxBytes = kHttpTextLimit) override;
    void Poll() override;
    std::size_t inFlight() const override;

    /// Filled by the browser's callbacks, read by Poll(); public for them.
    struct Transfer;

private:
    /// Starts a GET, or `call` when one is given (its body is moved out).
    std::shared_ptr<HttpRequest> Start(HttpRequest::Kind kind, std::string url, std::size_t maxBytes,
                                       HttpCall* call = nullptr);
    void Finish(Transfer& transfer);

    HttpSettings settings_;
    const ImageDecoder* decoder_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace platform
