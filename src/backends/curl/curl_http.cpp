// libcurl multi-interface transfers, moved on once per frame.
#include "backends/curl/curl_http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cmath>
#include <mutex>
#include <type_traits>

#include "platform/background_decoder.h"
#include "platform/display.h"
#include "platform/image_decoder.h"

namespace platform {

// libcurl is opened with the first request rather than linked: with the TLS,
// Kerberos, LDAP and SSH libraries it pulls in, it is some 40 files and 5 MB
// that every start would otherwise map and relocate, for a game that may
// never make a request. The headers still give every type and constant.
struct CurlHttp::Library {
    // decltype does not evaluate its operand, so naming the curl functions takes their types from
    // the header without needing them at link time. A function added here also needs its find()
    // line in Open; without it the pointer stays null.
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_easy_init) easy_init;
    // Variadic, so the compiler does not convert the value to the type an option expects. Callers
    // must pass exactly a long, a curl_off_t or a pointer, hence the 1L and the casts in Start.
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// The outcome of the first call holds for the whole process: a failed open is not tried again, and
// later callers get the same null and the same reason.
const CurlHttp::Library* CurlHttp::Open(std::string& error) {
    // Threads that arrive during the first call wait for it. The statics below are written only
    // inside it, so reading them afterwards needs no lock.
    static std::once_flag once;
    static Library api{};
    static const Library* loaded = nullptr;
    static std::string why;
    std::call_once(once, [] {
        // RTLD_NOW resolves the symbols at once, so a broken dependency fails here and not at some
        // later call. RTLD_LOCAL keeps curl's symbols out of the lookups of other libraries. The
        // handle is not closed on success, since the table points into the library.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            // dlerror may return null, and a std::string must not be built from that.
            const char* e = dlerror();
            why = e ? e : "libcurl.so.4 could not be opened";
            return;
        }
        bool complete = true;
        // Each member has its own function type, so the lambda is generic and casts to the type of
        // the member it was given. A missing name does not end the search; `why` then holds the
        // last one missing.
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn) {
                complete = false;
                why = std::string("libcurl.so.4 has no ") + name;
            }
        };
        find(api.global_init, "curl_global_init");
        find(api.multi_init, "curl_multi_init");
        find(api.multi_cleanup, "curl_multi_cleanup");
        find(api.multi_add_handle, "curl_multi_add_handle");
        find(api.multi_remove_handle, "curl_multi_remove_handle");
        find(api.multi_perform, "curl_multi_perform");
        find(api.multi_info_read, "curl_multi_info_read");
        find(api.easy_init, "curl_easy_init");
        find(api.easy_setopt, "curl_easy_setopt");
        find(api.easy_getinfo, "curl_easy_getinfo");
        find(api.easy_cleanup, "curl_easy_cleanup");
        find(api.easy_strerror, "curl_easy_strerror");
        find(api.slist_append, "curl_slist_append");
        find(api.slist_free_all, "curl_slist_free_all");
        // Must come before the next call, which goes through a pointer that may be null.
        if (!complete) return;
        // curl_global_init is not thread-safe and must run once, before any handle.
        if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            why = "libcurl did not start";
            return;
        }
        // Set as the last step, so callers never get a table that is half filled or a library that
        // did not start.
        loaded = &api;
    });
    error = why;
    return loaded;
}

namespace {

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

long Milliseconds(float seconds) {
    if (!(seconds > 0)) return 0;  // 0: libcurl's own default
    return std::lround(std::fmin(seconds, 3600.0f) * 1000.0f);
}

// %g drops needless zeros for the time-out message: 30 gives "30" and 2.5 gives "2.5".
std::string Seconds(float s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(s));
    return text;
}

}  // namespace

// Held through a unique_ptr because libcurl keeps raw pointers to this object and its error
// buffer, so its address must not change when the vector grows. It has no destructor of its own:
// the handle and the headers are released by Drop, or by Start when it gives up.
struct CurlHttp::Transfer {
    CURL* easy = nullptr;
    // Weak, so that the caller alone decides how long the request lives; Poll takes an expired one
    // as a cancellation.
    std::weak_ptr<HttpRequest> request;
    HttpRequest::Kind kind = HttpRequest::Kind::Text;
    std::size_t maxBytes = 0;
    std::string body;
    std::string sent;               // a call's body, which libcurl reads while it sends
    curl_slist* headers = nullptr;  // a call's headers, freed with the handle
    // Finish needs this because libcurl reports the stop as a plain write error, which could have
    // other causes.
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    // Static because libcurl calls it through a C function pointer; `self` is the pointer set with
    // CURLOPT_WRITEDATA. A body usually arrives in several pieces, each appended here during
    // multi_perform.
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::size_t n = size * count;
        // The body never grows past maxBytes, so the subtraction cannot wrap. With a limit of 100
        // and 90 bytes held, a piece of 10 is taken and one of 11 ends the transfer.
        if (n > t.maxBytes - t.body.size()) {
            t.tooLarge = true;
            return 0;  // ends the transfer with CURLE_WRITE_ERROR
        }
        t.body.append(data, n);
        return n;
    }
};

CurlHttp::CurlHttp(HttpSettings settings, const ImageDecoder* decoder) : settings_(settings), decoder_(decoder) {}

// Both outcomes are remembered per client: after a failure later requests are refused at once.
bool CurlHttp::Started() {
    if (multi_ || tried_) return multi_ != nullptr;
    tried_ = true;
    // On failure this fills startError_. The line after next sets it only when the library came up
    // but gave no multi handle.
    curl_ = Open(startError_);
    if (curl_) multi_ = curl_->multi_init();
    if (curl_ && !multi_) startError_ = "libcurl could not make a transfer queue";
    return multi_ != nullptr;
}

// The order matters. Clearing the jobs first leaves the worker no more than the picture it is on,
// and every easy handle must leave the multi handle before that is cleaned up. Requests that
// callers still hold are not completed.
CurlHttp::~CurlHttp() {
    decoding_.clear();
    worker_.reset();  // finishes the picture in hand
    while (!transfers_.empty()) Drop(transfers_.size() - 1);
    if (multi_) curl_->multi_cleanup(Multi(multi_));
}

std::shared_ptr<HttpRequest> CurlHttp::GetText(std::string url, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Text, std::move(url), maxBytes);
}

std::shared_ptr<HttpRequest> CurlHttp::GetImage(std::string url, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Image, std::move(url), maxBytes);
}

// Passing the address of the local `call` is fine because Start keeps no pointer to it; the body
// is moved out before Start returns.
std::shared_ptr<HttpRequest> CurlHttp::Send(HttpCall call, std::size_t maxBytes) {
    return Start(HttpRequest::Kind::Text, call.url, maxBytes, &call);
}

// Returns a request in every case. A refusal is not reported here but in the next Poll, so callers
// handle it like any other failure.
std::shared_ptr<HttpRequest> CurlHttp::Start(HttpRequest::Kind kind, std::string url, std::size_t maxBytes,
                                             HttpCall* call) {
    auto request = std::make_shared<HttpRequest>(kind, url, maxBytes, call ? call->method : "GET");
    auto refuse = [&](std::string why) {
        refused_.push_back({request, std::move(why)});
        return request;
    };
    if (!Started()) return refuse("the HTTP library could not be started (" + startError_ + ")");
    if (!IsHttpAddress(url)) return refuse("only http:// and https:// addresses are fetched");
    if (call)
        if (std::string why = CallRefusal(*call); !why.empty()) return refuse(why);

    auto t = std::make_unique<Transfer>();
    t->easy = curl_->easy_init();
    if (!t->easy) return refuse("the HTTP library could not make a request");
    t->request = request;
    t->kind = kind;
    t->maxBytes = maxBytes;
    CURL* e = t->easy;
    // libcurl copies string options such as this one, so `url` may go when Start returns. The body
    // and the header list set further down are not copied.
    curl_->easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A call is not repeated at another address: its body and its
    // credentials go to the address given or nowhere.
    const bool follow = !call || call->method == "GET";
    // A POST answered with 302 therefore ends there, and Finish reports it as a failure with
    // status 302.
    curl_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_->easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(settings_.connectTimeoutSeconds));
    curl_->easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(settings_.totalTimeoutSeconds));
    curl_->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without this libcurl may use signals for time-outs in name lookup, which does not go
    // together with more than one thread, and pictures are decoded on a second one.
    curl_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Stops a transfer whose announced length is over the limit before the body is read.
    // Transfer::Write catches bodies that announce no length.
    curl_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_->easy_setopt(e, CURLOPT_USERAGENT, "KeoBurst");
    curl_->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_->easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_->easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (call) {
        const bool hasBody = call->method == "POST" || call->method == "PUT";
        // "Expect:" keeps libcurl from waiting for a 100 Continue before a larger body.
        std::vector<std::string> lines = {"Expect:"};
        if (hasBody) lines.push_back("Content-Type: " + call->contentType);
        for (const auto& [name, value] : call->headers) lines.push_back(name + ": " + value);
        for (const auto& line : lines) {
            // A failed append returns null and leaves the old list as it was. Assigning the result
            // straight to t->headers would lose the list that has to be freed.
            curl_slist* more = curl_->slist_append(t->headers, line.c_str());
            if (!more) {
                curl_->slist_free_all(t->headers);
                curl_->easy_cleanup(e);
                return refuse("the HTTP library could not hold the headers");
            }
            t->headers = more;
        }
        curl_->easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        if (hasBody) {
            // libcurl reads the body from this memory while it sends, so it has to live in the
            // Transfer, and it must be moved there before data() is taken.
            t->sent = std::move(call->body);
            // With an explicit size, a body containing zero bytes is sent whole instead of being
            // measured as a C string.
            curl_->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->sent.size()));
            curl_->easy_setopt(e, CURLOPT_POSTFIELDS, t->sent.data());
        }
        // GET is the default and setting POSTFIELDS selects POST, so those two need no name. A PUT
        // would go out as a POST without this line.
        if (call->method != "GET" && call->method != "POST")
            curl_->easy_setopt(e, CURLOPT_CUSTOMREQUEST, call->method.c_str());
    }
    if (curl_->multi_add_handle(Multi(multi_), e) != CURLM_OK) {
        curl_->easy_cleanup(e);
        if (t->headers) curl_->slist_free_all(t->headers);
        return refuse("the HTTP library could not queue the request");
    }
    transfers_.push_back(std::move(t));
    return request;
}

// The easy handle leaves the multi handle before it is cleaned up, and the headers go after the
// handle that refers to them. Erasing moves later transfers down by one, so a caller must go from
// the back or stop after one call.
void CurlHttp::Drop(std::size_t index) {
    Transfer& t = *transfers_[index];
    curl_->multi_remove_handle(Multi(multi_), t.easy);
    curl_->easy_cleanup(t.easy);
    if (t.headers) curl_->slist_free_all(t.headers);
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CurlHttp::TakeDecoded() {
    // `i` advances only past jobs still in progress. Erasing entry 0 moves entry 1 into its place,
    // so the same index is looked at again.
    for (std::size_t i = 0; i < decoding_.size();) {
        Decoding& d = decoding_[i];
        auto request = d.request.lock();
        if (request && !d.job->done()) {
            ++i;
            continue;
        }
        // A request nobody holds is dropped with its job: a job the worker
        // has not reached is then never decoded.
        if (request && d.job->image())
            request->Succeed(d.status, {}, d.job->image());
        else if (request)
            request->Fail(d.status, d.job->error());
        decoding_.erase(decoding_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Decoded pictures are handed over before the network moves on, so an image whose body arrives in
// this call completes in a later poll at the earliest.
void CurlHttp::Poll() {
    if (!decoding_.empty()) TakeDecoded();
    if (!refused_.empty()) {
        // The list is emptied before any request is completed, so one refused while the loop runs
        // would wait for the next poll and not disturb the iteration. The clear() is there because
        // a moved-from vector has no specified content.
        auto refused = std::move(refused_);
        refused_.clear();
        for (auto& r : refused)
            if (auto request = r.request.lock()) request->Fail(0, r.why);
    }
    // Also guards curl_, which is null when the library never opened; a transfer exists only once
    // it has.
    if (transfers_.empty()) return;
    // Requests nobody holds any more are cancelled.
    for (std::size_t i = transfers_.size(); i-- > 0;)
        if (transfers_[i]->request.expired()) Drop(i);
    if (transfers_.empty()) return;

    int running = 0;
    // Does what can be done now without waiting. The count of running transfers is not used;
    // finished ones are found through the messages below.
    curl_->multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* msg = curl_->multi_info_read(Multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (std::size_t i = 0; i < transfers_.size(); ++i) {
            if (transfers_[i]->easy != msg->easy_handle) continue;
            const int code = msg->data.result;  // read before the handle goes
            // Finish comes before Drop because it still asks the handle for the HTTP status and
            // takes the body.
            Finish(*transfers_[i], code);
            Drop(i);
            // Needed after Drop: the positions in transfers_ have shifted, and `msg` may no longer
            // be valid.
            break;
        }
    }
}

// Judges the transfer itself first, then the HTTP status, then the kind of body. Text completes
// here; a picture is only passed on to the worker.
void CurlHttp::Finish(Transfer& t, int curlCode) {
    auto request = t.request.lock();
    if (!request) return;
    // Must be a long, as getinfo writes one through the pointer. It stays 0 when no answer came,
    // and the request then fails with status 0.
    long status = 0;
    curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    const auto code = static_cast<CURLcode>(curlCode);
    const std::string limit = std::to_string(t.maxBytes);
    // Tested before the status because a transfer can break off after a 200, for instance when its
    // body grows too large.
    if (code != CURLE_OK) {
        std::string why;
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            why = "the body is larger than " + limit + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            why = "no answer within " + Seconds(settings_.totalTimeoutSeconds) + " s (" + t.error + ")";
        } else if (code == CURLE_TOO_MANY_REDIRECTS) {
            why = "more than " + std::to_string(kMaxRedirects) + " redirects";
        } else {
            // libcurl does not fill the buffer for every error; the general text for the code
            // stands in then.
            why = t.error[0] ? t.error : curl_->easy_strerror(code);
        }
        request->Fail(static_cast<int>(status), why);
        return;
    }
    if (status < 200 || status > 299) {
        request->Fail(static_cast<int>(status), "the server answered HTTP " + std::to_string(status),
                      std::move(t.body));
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
    if (!worker_) worker_ = std::make_unique<BackgroundDecoder>(*decoder_);
    // The Transfer is dropped right after this, so the body moves to the job and the status is
    // kept here until TakeDecoded completes the request.
    decoding_.push_back({request, static_cast<int>(status), worker_->Decode(std::move(t.body))});
}

// Between polls a request is in one of the three lists, so none is counted twice. Abandoned ones
// may still be listed until the next Poll and are left out of the count.
std::size_t CurlHttp::inFlight() const {
    std::size_t n = 0;
    for (auto& t : transfers_) n += t->request.expired() ? 0 : 1;
    for (auto& r : refused_) n += r.request.expired() ? 0 : 1;
    for (auto& d : decoding_) n += d.request.expired() ? 0 : 1;
    return n;
}

}  // namespace platform
