// An HTTP client that answers from a table, for tests of game logic.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/http.h"

namespace platform {

/// Answers each GET from the responses set with Serve(), and each call from
/// the responses set with Serve(method, url, ...) or else from the handler
/// set with Handle() (a fake server), a given number of polls after it was
/// started; an address with no response is refused on the next poll.
/// Records every address asked for and every call sent.
class FakeHttp final : public HttpClient {
public:
    struct Response {
        int status = 200;
        std::string body;
        /// The picture an image request gets; an image request to a
        /// response without one fails as "not a picture".
        std::shared_ptr<const RgbImage> image;
        /// Polls before the answer; a request started in a frame's step is
        /// answered at the start of the frame after `polls` - 1 more frames.
        int polls = 1;
    };
    static Response Text(std::string body, int polls = 1) {
        Response r;
        r.body = std::move(body);
        r.polls = polls;
        return r;
    }
    static Response Status(int status, std::string body = {}) {
        Response r = Text(std::move(body));
        r.status = status;
        return r;
    }
    static Response Picture(std::shared_ptr<const RgbImage> image, int polls = 1) {
        Response r = Text({}, polls);
        r.image = std::move(image);
        return r;
    }

    void Serve(std::string url, Response response) { responses_[std::move(url)] = std::move(response); }
    /// The answer to calls with `method` to `url`.
    void Serve(const std::string& method, const std::string& url, Response response) {
        responses_[method + " " + url] = std::move(response);
    }
    /// Answers the calls that no Serve() names; returning nullopt refuses the
    /// connection, as an address nobody serves.
    using Handler = std::function<std::optional<Response>(const HttpCall&)>;
    void Handle(Handler handler) { handler_ = std::move(handler); }

    std::shared_ptr<HttpRequest> GetText(std::string url, std::size_t maxBytes = kHttpTextLimit) override {
        return Start(HttpRequest::Kind::Text, std::move(url), maxBytes);
    }
    std::shared_ptr<HttpRequest> GetImage(std::string url, std::size_t maxBytes = kHttpImageLimit) override {
        return Start(HttpRequest::Kind::Image, std::move(url), maxBytes);
    }

    std::shared_ptr<HttpRequest> Send(HttpCall call, std::size_t maxBytes = kHttpTextLimit) override {
        requested_.push_back(call.url);
        calls_.push_back(call);
        auto request = std::make_shared<HttpRequest>(HttpRequest::Kind::Text, call.url, maxBytes, call.method);
        Pending p{request, {}, false, {}};
        if (std::string why = CallRefusal(call); !why.empty()) {
            p.response = Status(0, why);
            p.refusal = std::move(why);
        } else if (auto it = responses_.find(call.method + " " + call.url); it != responses_.end()) {
            p.response = it->second;
            p.known = true;
        } else if (handler_) {
            if (auto answer = handler_(call)) {
                p.response = std::move(*answer);
                p.known = true;
            }
        }
        pending_.push_back(std::move(p));
        return request;
    }

    void Poll() override {
        std::vector<Pending> still;
        for (auto& p : pending_) {
            auto request = p.request.lock();
            if (!request) continue;  // released: cancelled
            if (--p.response.polls > 0) {
                still.push_back(std::move(p));
                continue;
            }
            if (!p.refusal.empty())
                request->Fail(0, p.refusal);
            else
                Answer(*request, p.response, p.known);
        }
        pending_ = std::move(still);
    }

    std::size_t inFlight() const override {
        std::size_t n = 0;
        for (auto& p : pending_) n += p.request.expired() ? 0 : 1;
        return n;
    }

    /// Every address asked for, in order.
    const std::vector<std::string>& requested() const { return requested_; }
    /// Every call sent with Send(), in order.
    const std::vector<HttpCall>& calls() const { return calls_; }

private:
    struct Pending {
        std::weak_ptr<HttpRequest> request;
        Response response;
        bool known = false;
        std::string refusal;  // a call no client may send
    };

    std::shared_ptr<HttpRequest> Start(HttpRequest::Kind kind, std::string url, std::size_t maxBytes) {
        requested_.push_back(url);
        auto request = std::make_shared<HttpRequest>(kind, url, maxBytes);
        Pending p{request, {}, false, {}};
        if (auto it = responses_.find(url); it != responses_.end()) {
            p.response = it->second;
            p.known = true;
        }
        pending_.push_back(std::move(p));
        return request;
    }

    static void Answer(HttpRequest& request, const Response& r, bool known) {
        if (!known) return request.Fail(0, "could not connect to " + request.url() + " (connection refused)");
        if (r.status < 200 || r.status > 299)
            return request.Fail(r.status, "the server answered HTTP " + std::to_string(r.status),
                                r.body.size() <= request.maxBytes() ? r.body : std::string());
        if (r.body.size() > request.maxBytes())
            return request.Fail(r.status, "the body is larger than " + std::to_string(request.maxBytes()) + " bytes");
        if (request.kind() == HttpRequest::Kind::Image) {
            if (!r.image) return request.Fail(r.status, "the body is not a picture");
            return request.Succeed(r.status, {}, r.image);
        }
        request.Succeed(r.status, r.body);
    }

    std::map<std::string, Response, std::less<>> responses_;
    std::vector<Pending> pending_;
    std::vector<std::string> requested_;
    std::vector<HttpCall> calls_;
    Handler handler_;
};

}  // namespace platform
