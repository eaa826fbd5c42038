// libcurl multi-interface transfers, moved on once per frame.
#include "platform/curl/curl_http.h"

#include <curl/curl.h>

#include <cmath>
#include <mutex>

#include "platform/display.h"
#include "platform/image_decoder.h"

namespace platform {

namespace {

// Fetches text and pictures over HTTP without blocking the caller: Start sets up an easy handle,
// and each Poll moves the transfers on and hands finished ones to Finish, which settles the
// request as success or failure. A Transfer holds its request only weakly, so the caller's
// reference keeps the download alive, and dropping it cancels the download at the next Poll.
// Requests that cannot start go to refused_ and fail in the next Poll, not inside the call that
// made them. Pictures are decoded inside Poll, on the thread that calls it.
CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

long Milliseconds(float seconds) {
    // The negated test also sends NaN to 0. The one-hour cap keeps the result within a 32-bit
    // long: 1.5 becomes 1500, and 7200 becomes 3600000.
    if (!(seconds > 0)) return 0;  // 0: libcurl's own default
    return std::lround(std::fmin(seconds, 3600.0f) * 1000.0f);
}

std::string Seconds(float s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(s));
    return text;
}

}  // namespace

struct CurlHttp::Transfer {
    CURL* easy = nullptr;
    std::weak_ptr<HttpRequest> request;
    HttpRequest::Kind kind = HttpRequest::Kind::Text;
    std::size_t maxBytes = 0;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::size_t n = size * count;
        // body never grows past maxBytes, so the subtraction cannot wrap, whereas adding n to the
        // size could. With maxBytes 100 and 90 bytes held, a chunk of 10 fits and one of 11 ends
        // the transfer.
        if (n > t.maxBytes - t.body.size()) {
            t.tooLarge = true;
            return 0;  // ends the transfer with CURLE_WRITE_ERROR
        }
        t.body.append(data, n);
        return n;
    }
};

CurlHttp::CurlHttp(HttpSettings settings, const ImageDecoder* decoder) : settings_(settings), decoder_(decoder) {}

bool CurlHttp::Started() {
    // tried_ makes a failed start final for this object: later calls return false at once instead
    // of trying again.
    if (multi_ || tried_) return multi_ != nullptr;
    tried_ = true;
    // curl_global_init is not thread-safe and must run once, before any handle.
    static std::once_flag once;
    static bool globalOk = false;
    std::call_once(once, [] { globalOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (globalOk) multi_ = curl_multi_init();
    return multi_ != nullptr;
}

CurlHttp::~CurlHttp() {
    while (!transfers_.empty()) Drop(transfers_.size() - 1);
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

std::shared_ptr<HttpRequest> CurlHttp::GetText(std::string url, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Text, std::move(url), maxBytes);
}

std::shared_ptr<HttpRequest> CurlHttp::GetImage(std::string url, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Image, std::move(url), maxBytes);
}

std::shared_ptr<HttpRequest> CurlHttp::Start(HttpRequest::Kind kind, std::string url, std::size_t maxBytes) {
    auto request = std::make_shared<HttpRequest>(kind, url, maxBytes);
    auto refuse = [&](std::string why) {
        refused_.push_back({request, std::move(why)});
        return request;
    };
    if (!Started()) return refuse("the HTTP library could not be started");
    if (!IsHttpAddress(url)) return refuse("only http:// and https:// addresses are fetched");

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) return refuse("the HTTP library could not make a request");
    t->request = request;
    t->kind = kind;
    t->maxBytes = maxBytes;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(settings_.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(settings_.totalTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Stops a body whose announced length is too large before it is downloaded; Transfer::Write
    // enforces the same limit when no length is announced.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "KeoBurst");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    // libcurl keeps this raw pointer. It stays valid when transfers_ grows or shrinks, because the
    // vector moves the unique_ptr and not the Transfer itself.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) {
        // Transfer has no destructor that frees easy, so the handle must be freed here.
        curl_easy_cleanup(e);
        return refuse("the HTTP library could not queue the request");
    }
    transfers_.push_back(std::move(t));
    return request;
}

void CurlHttp::Drop(std::size_t index) {
    Transfer& t = *transfers_[index];
    // The handle leaves the multi handle before it is freed, and the Transfer goes last because
    // its error buffer and write target are registered with the handle.
    curl_multi_remove_handle(Multi(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CurlHttp::Poll() {
    if (!refused_.empty()) {
        // The list is taken out first, so a refusal added while these are being failed waits for
        // the next Poll and cannot disturb the loop.
        auto refused = std::move(refused_);
        refused_.clear();
        for (auto& r : refused)
            if (auto request = r.request.lock()) request->Fail(0, r.why);
    }
    if (transfers_.empty()) return;
    // Requests nobody holds any more are cancelled.
    for (std::size_t i = transfers_.size(); i-- > 0;)
        if (transfers_[i]->request.expired()) Drop(i);
    if (transfers_.empty()) return;

    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (std::size_t i = 0; i < transfers_.size(); ++i) {
            if (transfers_[i]->easy != msg->easy_handle) continue;
            const int code = msg->data.result;  // read before the handle goes
            Finish(*transfers_[i], code);
            Drop(i);
            // Drop has shifted the indexes and freed the handle that msg refers to, so the search
            // must end here.
            break;
        }
    }
}

void CurlHttp::Finish(Transfer& t, int curlCode) {
    auto request = t.request.lock();
    if (!request) return;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    const auto code = static_cast<CURLcode>(curlCode);
    const std::string limit = std::to_string(t.maxBytes);
    if (code != CURLE_OK) {
        std::string why;
        // Transfer::Write can only stop libcurl with a plain write error, so tooLarge is tested
        // first to give the real reason.
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            why = "the body is larger than " + limit + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            why = "no answer within " + Seconds(settings_.totalTimeoutSeconds) + " s (" + t.error + ")";
        } else if (code == CURLE_TOO_MANY_REDIRECTS) {
            why = "more than " + std::to_string(kMaxRedirects) + " redirects";
        } else {
            why = t.error[0] ? t.error : curl_easy_strerror(code);
        }
        request->Fail(static_cast<int>(status), why);
        return;
    }
    // libcurl reports an HTTP error page as CURLE_OK, so the status decides here: 204 passes and
    // 404 fails.
    if (status < 200 || status > 299) {
        request->Fail(static_cast<int>(status), "the server answered HTTP " + std::to_string(status));
        return;
    }
    if (t.kind == HttpRequest::Kind::Text) {
        request->Succeed(static_cast<int>(status), std::move(t.body));
        return;
    }
    if (!decoder_) {
        request->Fail(static_cast<int>(status), "no image decoder");
        return;
    }
    std::string error;
    auto image = decoder_->Decode(t.body, error);
    if (!image) {
        request->Fail(static_cast<int>(status), error);
        return;
    }
    request->Succeed(static_cast<int>(status), {}, std::move(image));
}

// Counts requests still held by a caller, including refused ones that Poll has not failed yet.
std::size_t CurlHttp::inFlight() const {
    std::size_t n = 0;
    for (auto& t : transfers_) n += t->request.expired() ? 0 : 1;
    for (auto& r : refused_) n += r.request.expired() ? 0 : 1;
    return n;
}

}  // namespace platform
