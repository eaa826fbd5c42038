// Browser fetches, completed in Poll() on the game's thread.
#include "backends/web/fetch_http.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/image_decoder.h"

namespace platform {

// Runs each request as an Emscripten fetch whose callbacks only note the outcome in a Transfer;
// Poll() later passes that note to the caller's request through Finish(). Start() queues a
// Transfer even for a call it refuses, so refusals arrive through Poll() as well. The Transfer
// holds only a weak pointer to the request, so when the caller lets go of it the next Poll()
// cancels the fetch. A Transfer must stay at its address until its fetch is closed, since the
// callbacks reach it through a raw pointer.
struct FetchHttp::Transfer {
    std::weak_ptr<HttpRequest> request;
    emscripten_fetch_t* fetch = nullptr;  // closed by Poll() (which cancels one still running)
    bool finished = false;
    bool tooLarge = false;
    std::uint64_t limit = 0;  // the request's largest body
    int status = 0;
    std::string body;
    std::string error;  // empty on success
    // A call's method, body and headers, which the browser reads while the
    // fetch runs.
    std::string method = "GET";
    std::string sent;
    std::vector<std::string> headerText;      // name, value, name, value...
    std::vector<const char*> headerPointers;  // into headerText, null-terminated
};

namespace {

FetchHttp::Transfer& Of(emscripten_fetch_t* fetch) { return *static_cast<FetchHttp::Transfer*>(fetch->userData); }

void OnSuccess(emscripten_fetch_t* fetch) {
    auto& t = Of(fetch);
    t.finished = true;
    t.status = fetch->status;
    // Copied because closing the fetch in Poll() frees its buffer. The size limit is applied in
    // Finish().
    t.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
}

void OnError(emscripten_fetch_t* fetch) {
    auto& t = Of(fetch);
    t.finished = true;
    t.status = fetch->status;
    // A web API explains its refusals in the body.
    if (fetch->data && fetch->numBytes > 0 && fetch->numBytes <= t.limit)
        t.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    // Status 0: the browser refused or lost the transfer (network, time-out,
    // a cross-origin answer without permission); it does not say which.
    t.error = fetch->status == 0 ? "the browser could not fetch it (network, time-out or cross-origin refusal)"
                                 : "the server answered HTTP " + std::to_string(fetch->status);
}

void OnProgress(emscripten_fetch_t* fetch) {
    auto& t = Of(fetch);
    // `totalBytes` is 0 when the size was not announced, so the bytes received so far are compared
    // too. This only sets a mark; the next Poll() fails the request and closes the fetch.
    if (fetch->totalBytes > t.limit || fetch->dataOffset + fetch->numBytes > t.limit) t.tooLarge = true;
}

}  // namespace

FetchHttp::FetchHttp(HttpSettings settings, const ImageDecoder* decoder) : settings_(settings), decoder_(decoder) {}

// Closes each fetch while the Transfers still exist, because closing a running one can call
// OnError(), which writes to its Transfer. Requests still waiting get neither Succeed() nor Fail()
// from here.
FetchHttp::~FetchHttp() {
    for (auto& t : transfers_)
        if (t->fetch) emscripten_fetch_close(t->fetch);
}

std::shared_ptr<HttpRequest> FetchHttp::GetText(std::string url, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Text, std::move(url), maxBytes);
}

std::shared_ptr<HttpRequest> FetchHttp::GetImage(std::string url, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Image, std::move(url), maxBytes);
}

std::shared_ptr<HttpRequest> FetchHttp::Send(HttpCall call, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Text, call.url, maxBytes, &call);
}

std::shared_ptr<HttpRequest> FetchHttp::Start(HttpRequest::Kind kind, std::string url, std::size_t maxBytes,
                                              HttpCall* call) {
    auto request = std::make_shared<HttpRequest>(kind, url, maxBytes, call ? call->method : "GET");
    auto t = std::make_unique<Transfer>();
    t->request = request;
    std::string refusal = IsHttpAddress(url) ? std::string() : "only http:// and https:// addresses are fetched";
    if (refusal.empty() && call) refusal = CallRefusal(*call);
    if (!refusal.empty()) {
        t->finished = true;
        t->error = std::move(refusal);
        transfers_.push_back(std::move(t));
        return request;
    }
    t->limit = maxBytes;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    if (call) {
        t->method = call->method;
        const bool hasBody = call->method == "POST" || call->method == "PUT";
        if (hasBody) t->headerText = {"Content-Type", call->contentType};
        for (const auto& [name, value] : call->headers) {
            t->headerText.push_back(name);
            t->headerText.push_back(value);
        }
        // Pointers are taken only once `headerText` is complete, because growing the vector moves
        // its strings and could leave earlier pointers stale. A POST with one header of its own
        // has 4 texts and, with the closing null, 5 pointers.
        for (const auto& text : t->headerText) t->headerPointers.push_back(text.c_str());
        t->headerPointers.push_back(nullptr);
        attr.requestHeaders = t->headerPointers.data();
        if (hasBody) {
            // The body moves into the Transfer before its address is taken, since the caller's
            // `call` is gone once Send() returns.
            t->sent = std::move(call->body);
            attr.requestData = t->sent.data();
            attr.requestDataSize = t->sent.size();
        }
    }
    std::strcpy(attr.requestMethod, t->method.c_str());  // at most 6 letters: CallRefusal checked
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Seconds become milliseconds, 2.5 giving 2500. A negative setting is raised to 0 before the
    // cast to an unsigned type.
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(0.0f, settings_.totalTimeoutSeconds) * 1000);
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, url.c_str());
    if (!t->fetch) {
        t->finished = true;
        t->error = "the browser refused to start the request";
    }
    transfers_.push_back(std::move(t));
    return request;
}

void FetchHttp::Poll() {
    for (std::size_t i = 0; i < transfers_.size();) {
        Transfer& t = *transfers_[i];
        const bool dropped = t.request.expired();
        if (!dropped && !t.finished && !t.tooLarge) {
            ++i;
            continue;
        }
        // Finish() comes before the close, which can call OnError() for a running fetch and
        // overwrite the noted outcome. The erase comes last because it destroys `t`; the index
        // then already points at the next transfer.
        if (!dropped) Finish(t);
        if (t.fetch) emscripten_fetch_close(t.fetch);  // cancels a transfer still running
        transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void FetchHttp::Finish(Transfer& t) {
    // Poll() calls this only for a request that has not expired, so the pointer is not null.
    auto request = t.request.lock();
    // Size is judged first, so an oversized answer is reported as such even if the fetch failed
    // too. With a limit of 1000, a body of 1000 bytes passes and one of 1001 fails.
    if (t.tooLarge || t.body.size() > request->maxBytes()) {
        request->Fail(t.status, "the answer is larger than " + std::to_string(request->maxBytes()) + " bytes");
    } else if (!t.error.empty()) {
        request->Fail(t.status, t.error, std::move(t.body));
    } else if (t.status < 200 || t.status > 299) {
        request->Fail(t.status, "the server answered HTTP " + std::to_string(t.status), std::move(t.body));
    } else if (request->kind() == HttpRequest::Kind::Text) {
        request->Succeed(t.status, std::move(t.body));
    } else if (!decoder_) {
        request->Fail(t.status, "no image decoder");
    } else {
        std::string error;
        auto image = decoder_->Decode(t.body, error);
        if (image)
            request->Succeed(t.status, {}, std::move(image));
        else
            request->Fail(t.status, error);
    }
}

// A transfer that has finished but still waits for Poll() is not counted; an oversized one still
// running is.
std::size_t FetchHttp::inFlight() const {
    return static_cast<std::size_t>(std::count_if(transfers_.begin(), transfers_.end(),
                                                  [](const auto& t) { return !t->request.expired() && !t->finished; }));
}

}  // namespace platform
