// The libcurl client against real servers on 127.0.0.1: bodies, statuses,
// limits, redirects, time-outs, refusals, images and cancellation.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "backends/curl/curl_http.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "platform/display.h"
#include "platform/image_decoder.h"
#include "support/http_server.h"
#include "support/png_bytes.h"

namespace {

using platform::CurlHttp;
using platform::HttpRequest;
using test_support::HttpServer;

// The routes are registered before the server starts, and one of them captures the fixture to read
// its picture. Tests start requests on the shared client and then drive them with Run, because
// transfers advance only while something polls.
class CurlHttpTest : public ::testing::Test {
protected:
    CurlHttpTest() {
        auto& s = server.server();
        s.Get("/text",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("hello, board", "text/plain"); });
        s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // A 204 answer has no body by definition, so none is set; the client must still count
            // it as a success.
            if (res.status != 204) res.set_content("<html><body>status page</body></html>", "text/html");
        });
        s.Get("/bytes/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            // The whole body is known here, so the answer carries a Content-Length and a client
            // can refuse it by the announced size.
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        // The same body without a Content-Length, so only the count while
        // downloading can stop it.
        s.Get("/chunked/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t n = std::stoul(req.matches[1]);
            res.set_chunked_content_provider("text/plain", [n](std::size_t offset, httplib::DataSink& sink) {
                // The provider is called again with the offset reached so far until it reports
                // done. For 300000 bytes it writes 18 blocks of 16384, then one of 5088, and ends
                // at the next call.
                if (offset >= n) {
                    sink.done();
                    return true;
                }
                std::string block(std::min<std::size_t>(16 * 1024, n - offset), 'y');
                return sink.write(block.data(), block.size());
            });
        });
        s.Get("/hop/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            // The number in the path is the count of redirects still to come: /hop/5 redirects
            // five times and is answered at /hop/0, while /hop/6 needs a sixth.
            const int left = std::stoi(req.matches[1]);
            if (left == 0) return res.set_content("arrived", "text/plain");
            res.set_redirect("/hop/" + std::to_string(left - 1));
        });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // This redirect leaves HTTP for a local file, so the scheme must be checked on the
        // redirect's target as well as on the first address.
        s.Get("/to-file",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        s.Get("/icon.png",
              [this](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
        s.Get("/fake.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "image/png");
        });
        // A web API's answers: echoes what a call sent, refuses with an
        // explanation, and redirects a call elsewhere.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            // A different status for POST lets a test tell which method reached the server,
            // besides the method named in the body.
            res.status = req.method == "POST" ? 201 : 200;
            // The bars keep the fields apart, and a missing header leaves its field empty. A
            // DELETE without a body or type therefore ends in two bars.
            res.set_content(req.method + "|" + req.get_header_value("Authorization") + "|" +
                                req.get_header_value("Content-Type") + "|" + req.body,
                            "text/plain");
        };
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Delete("/echo", echo);
        s.Post("/refuse", [](const httplib::Request&, httplib::Response& res) {
            res.status = 409;
            res.set_content(R"({"error": {"code": "ticket_used", "message": "Used."}})", "application/json");
        });
        // A 307 asks the client to repeat the same method and body at the new address. If it were
        // followed, the POST would reach /echo and come back as 201.
        s.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
        server.Start();
    }

    /// Polls until the request is done, as the frame loop would (5 s at most).
    void Run(const std::shared_ptr<HttpRequest>& request) {
        // The steady clock is used because a change of the system time must not shorten or stretch
        // the wait.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!request->IsDone() && std::chrono::steady_clock::now() < until) {
            http.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion leaves only this helper, so the calling test still runs on to its own
        // checks.
        ASSERT_TRUE(request->IsDone()) << request->url();
    }

    // The picture is declared before the server because a route handler reads it; members are
    // destroyed in reverse order, so it outlives the server.
    const std::string png = test_support::PngBytes(5, 3, 200, 40, 90);
    HttpServer server;
    platform::SdlImageDecoder decoder;
    // The client keeps a pointer to the decoder, so it is declared after it and destroyed first.
    // Its limits of 2 s lie below the 5 s of Run, so a stalled transfer ends as a reported failure
    // before the wait runs out.
    CurlHttp http{{.connectTimeoutSeconds = 2, .totalTimeoutSeconds = 2}, &decoder};
};

TEST_F(CurlHttpTest, TextBodyArrivesOnALaterPoll) {
    ASSERT_TRUE(http.ready());
    auto request = http.GetText(server.Url("/text"));
    EXPECT_FALSE(request->IsDone());  // never within the call that started it
    EXPECT_EQ(http.inFlight(), 1u);
    Run(request);
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->body(), "hello, board");
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(CurlHttpTest, FailuresSayWhy) {
    // No server answers at this address, so the request fails before there is a status and its
    // status stays 0.
    const std::string refused = test_support::RefusingUrl("/record");
    struct Case {
        std::string url;
        std::size_t limit;
        int status;
        std::string reason;  // a fragment of error()
    };
    // The status is that of the last answer received, even when the request fails: an oversized
    // body still reports 200 and a refused redirect 302. It is 0 when no answer came or the
    // address was refused before sending. The fragment "onnect" matches with or without a capital
    // C.
    const Case cases[] = {
        {server.Url("/status/404"), platform::kHttpTextLimit, 404, "HTTP 404"},
        {server.Url("/status/500"), platform::kHttpTextLimit, 500, "HTTP 500"},
        {server.Url("/status/204"), platform::kHttpTextLimit, 204, ""},  // success: no body
        {server.Url("/bytes/1001"), 1000, 200, "larger than 1000 bytes"},
        {server.Url("/chunked/300000"), platform::kHttpTextLimit, 200, "larger than 262144 bytes"},
        {server.Url("/loop"), platform::kHttpTextLimit, 302, "more than 5 redirects"},
        {server.Url("/hop/6"), platform::kHttpTextLimit, 302, "more than 5 redirects"},
        {server.Url("/to-file"), platform::kHttpTextLimit, 302, "file"},
        {refused, platform::kHttpTextLimit, 0, "onnect"},
        {"file:///etc/passwd", platform::kHttpTextLimit, 0, "only http:// and https://"},
        {"ftp://127.0.0.1/x", platform::kHttpTextLimit, 0, "only http:// and https://"},
        {"", platform::kHttpTextLimit, 0, "only http:// and https://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = http.GetText(c.url, c.limit);
        // Even an address refused at once does not finish inside the call. Callers can rely on
        // completion coming from a later poll, whatever the cause.
        EXPECT_FALSE(request->IsDone());
        Run(request);
        EXPECT_EQ(request->status(), c.status);
        // An empty reason marks the case that must succeed; searching for an empty fragment would
        // match every error text and prove nothing.
        if (c.reason.empty()) {
            EXPECT_TRUE(request->succeeded()) << request->error();
        } else {
            EXPECT_FALSE(request->succeeded());
            EXPECT_NE(request->error().find(c.reason), std::string::npos) << request->error();
        }
    }
}

TEST_F(CurlHttpTest, BodiesUpToTheLimitAndRedirectsUpToFiveArrive) {
    // These sit exactly on the limits that the failing cases pass by a little: 1000 bytes against
    // 1001, five redirects against six, and a chunked body of 262144 bytes, which is 16 blocks of
    // 16384.
    for (const std::string path : {"/bytes/1000", "/hop/5", "/chunked/262144"}) {
        SCOPED_TRACE(path);
        auto request = http.GetText(server.Url(path), path == "/bytes/1000" ? 1000 : platform::kHttpTextLimit);
        Run(request);
        EXPECT_TRUE(request->succeeded()) << request->error();
        EXPECT_EQ(request->status(), 200);
    }
}

platform::HttpCall Call(std::string method, std::string url, std::string body = {},
                        std::vector<std::pair<std::string, std::string>> headers = {},
                        std::string contentType = "application/json") {
    // The fields are filled by position, with the content type before the headers, while the
    // parameters have them the other way round. A change to the order of the fields in HttpCall
    // must be followed here.
    return {std::move(method), std::move(url), std::move(body), std::move(contentType), std::move(headers)};
}

TEST_F(CurlHttpTest, CallsSendTheirMethodBodyAndHeaders) {
    struct Case {
        const char* method;
        int status;
        std::string answer;
    };
    // All three calls are given the same body, but the DELETE answer shows that the client sends
    // neither it nor its type.
    const Case cases[] = {
        {"POST", 201, "POST|Bearer abc-_1|application/json|{\"level\": 7}"},
        {"PUT", 200, "PUT|Bearer abc-_1|application/json|{\"level\": 7}"},
        {"DELETE", 200, "DELETE|Bearer abc-_1||"},  // no body sent, so no type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        auto request =
            http.Send(Call(c.method, server.Url("/echo"), R"({"level": 7})", {{"Authorization", "Bearer abc-_1"}}));
        EXPECT_FALSE(request->IsDone());
        // The method can be read as soon as the call is made, before the transfer has moved.
        EXPECT_EQ(request->method(), c.method);
        Run(request);
        EXPECT_TRUE(request->succeeded()) << request->error();
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->body(), c.answer);
    }
}

TEST_F(CurlHttpTest, ACallsRefusalKeepsItsExplanation) {
    auto request = http.Send(Call("POST", server.Url("/refuse"), "{}"));
    Run(request);
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->status(), 409);
    // The body must survive a failed status, because the server's reason for refusing is in it.
    EXPECT_NE(request->body().find("ticket_used"), std::string::npos) << request->body();
}

TEST_F(CurlHttpTest, CallsThatCouldGoAstrayAreNotSent) {
    const std::string url = server.Url("/echo");
    struct Case {
        platform::HttpCall call;
        int status;
        std::string reason;
    };
    // Only the first case reaches the server, and its 307 is returned as a failure. The others end
    // with status 0 because they are refused before sending: a line break in a header value or
    // content type could start another header, a header name may not contain a space, and the long
    // body is one byte over the limit.
    const Case cases[] = {
        // A redirect would carry the body and the credentials elsewhere.
        {Call("POST", server.Url("/moved"), "{}"), 307, "HTTP 307"},
        {Call("POST", url, "{}", {{"Authorization", "Bearer x\r\nX-Admin: 1"}}), 0, "not one line"},
        {Call("POST", url, "{}", {{"Bad Name", "1"}}), 0, "not a token"},
        {Call("POST", url, "{}", {}, "a\nb"), 0, "content type"},
        {Call("PATCH", url), 0, "GET, POST, PUT or DELETE"},
        {Call("POST", url, std::string(platform::kHttpTextLimit + 1, 'x')), 0, "larger than"},
        {Call("POST", "file:///etc/passwd"), 0, "only http:// and https://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        auto request = http.Send(c.call);
        EXPECT_FALSE(request->IsDone());
        Run(request);
        EXPECT_FALSE(request->succeeded());
        EXPECT_EQ(request->status(), c.status);
        EXPECT_NE(request->error().find(c.reason), std::string::npos) << request->error();
    }
}

TEST_F(CurlHttpTest, AServerThatNeverAnswersTimesOut) {
    test_support::SilentServer silent;
    // A client of its own with limits of 0.3 s keeps the test short. The error text repeats the
    // configured limit, so changing the number here means changing the expected text too.
    CurlHttp quick({.connectTimeoutSeconds = 0.3f, .totalTimeoutSeconds = 0.3f}, &decoder);
    auto request = quick.GetText(silent.Url("/record"));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!request->IsDone() && std::chrono::steady_clock::now() < until) {
        quick.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->succeeded());
    EXPECT_NE(request->error().find("no answer within 0.3 s"), std::string::npos) << request->error();
}

TEST_F(CurlHttpTest, ImagesAreDecodedAndNonImagesFail) {
    auto good = http.GetImage(server.Url("/icon.png"));
    auto fake = http.GetImage(server.Url("/fake.png"));
    auto missing = http.GetImage(server.Url("/status/404"));
    // The same picture is asked for with a limit of 10 bytes, fewer than a PNG needs for its
    // signature and header, so the size check stops it before decoding.
    auto tooBig = http.GetImage(server.Url("/icon.png"), 10);
    // The four transfers share one client, so polling for the first also moves the others, and the
    // later calls may find their request already done.
    for (auto* r : {&good, &fake, &missing, &tooBig}) Run(*r);

    ASSERT_TRUE(good->succeeded()) << good->error();
    // This is fatal because the lines below read through the pointer.
    ASSERT_NE(good->image(), nullptr);
    EXPECT_EQ(good->image()->width, 5);
    EXPECT_EQ(good->image()->height, 3);
    // Pixels are packed as three bytes each with no padding between rows: 5 * 3 * 3 = 45.
    ASSERT_EQ(good->image()->pixels.size(), 5u * 3 * 3);
    EXPECT_EQ(good->image()->pixels[0], 200);
    EXPECT_EQ(good->image()->pixels[1], 40);
    EXPECT_EQ(good->image()->pixels[2], 90);

    EXPECT_FALSE(fake->succeeded());
    EXPECT_NE(fake->error().find("not a PNG"), std::string::npos) << fake->error();
    EXPECT_EQ(fake->image(), nullptr);
    EXPECT_FALSE(missing->succeeded());
    EXPECT_EQ(missing->status(), 404);
    EXPECT_FALSE(tooBig->succeeded());
    EXPECT_NE(tooBig->error().find("larger than 10 bytes"), std::string::npos) << tooBig->error();
}

TEST_F(CurlHttpTest, ImagesFailWithoutADecoder) {
    // The client is built without a decoder. The download itself can work, so the failure has to
    // come from the client and not from the server's answer.
    CurlHttp plain;
    auto request = plain.GetImage(server.Url("/icon.png"));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!request->IsDone() && std::chrono::steady_clock::now() < until) plain.Poll();
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->error(), "no image decoder");
}

/// A decoder that holds each picture until the test lets it go, and says
/// which thread decoded it.
class HeldDecoder final : public platform::ImageDecoder {
public:
    // The start is counted and announced before the wait, so a test can know that a worker is
    // inside. Waiting gives up the mutex, which lets the test call started() and Release()
    // meanwhile. The real decoding then runs with the mutex held. The method is const in the
    // interface, hence the mutable members.
    std::shared_ptr<const platform::RgbImage> Decode(std::string_view bytes, std::string& error) const override {
        std::unique_lock lock(mutex_);
        started_++;
        changed_.notify_all();
        // The condition is tested before sleeping and after each wake-up, so a release that came
        // earlier is not missed and a spurious wake-up does not let the picture through.
        changed_.wait(lock, [this] { return released_; });
        thread_ = std::this_thread::get_id();
        return real_.Decode(bytes, error);
    }
    // The wait ends after 5 s even if the count was not reached, so a broken client makes the test
    // fail instead of hang.
    void WaitUntilStarted(int n) const {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return started_ >= n; });
    }
    void Release() const {
        std::lock_guard lock(mutex_);
        // The flag is not set back, so pictures decoded after the release pass straight through.
        released_ = true;
        changed_.notify_all();
    }
    int started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    std::thread::id thread() const {
        std::lock_guard lock(mutex_);
        return thread_;
    }

private:
    platform::SdlImageDecoder real_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int started_ = 0;
    mutable bool released_ = false;
    mutable std::thread::id thread_;
};

TEST_F(CurlHttpTest, PicturesAreDecodedOffTheFrameLoopAndTakenInALaterPoll) {
    // The decoder is declared before the client that points to it, so the client is destroyed
    // first, while the decoder still exists.
    HeldDecoder held;
    CurlHttp client({.connectTimeoutSeconds = 2, .totalTimeoutSeconds = 2}, &held);
    auto request = client.GetImage(server.Url("/icon.png"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (held.started() == 0 && std::chrono::steady_clock::now() < until) client.Poll();
    held.WaitUntilStarted(1);
    // A second body arrives while the first picture is held in the decoder:
    // the polls, the frames, go on meanwhile.
    auto dropped = client.GetImage(server.Url("/icon.png"));
    // Fifty polls about 1 ms apart give the second body time to arrive from the local server and
    // be queued. Each poll must return although the worker is blocked.
    for (int i = 0; i < 50; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(request->IsDone()) << "done only once its picture is";
    // A request whose body has arrived still counts as in flight until its picture has been
    // decoded and taken in.
    EXPECT_EQ(client.inFlight(), 2u);
    // Queued behind the first: never decoded. The client lets go of its job
    // at its next poll (the next frame), before the worker is free again:
    // released at once, the worker could reach the job first.
    dropped.reset();
    client.Poll();
    held.Release();
    while (!request->IsDone() && std::chrono::steady_clock::now() < until) client.Poll();
    ASSERT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->image()->width, 5);
    // The decoder noted the thread it ran on; had the client decoded inside Poll, it would be this
    // one.
    EXPECT_NE(held.thread(), std::this_thread::get_id());
    EXPECT_EQ(client.inFlight(), 0u);
    // The pause gives the worker time to start on a job that was wrongly left in its queue;
    // checked at once, the count could be 1 merely because the worker was slow.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(held.started(), 1) << "the dropped request's picture was decoded";
}

TEST_F(CurlHttpTest, DroppingARequestCancelsItsTransfer) {
    test_support::SilentServer silent;
    auto kept = http.GetText(server.Url("/text"));
    // The returned pointer is a temporary destroyed at the end of this statement, which cancels
    // the transfer before the first poll.
    http.GetText(silent.Url("/never"));  // dropped at once
    auto dropped = http.GetText(silent.Url("/never"));
    http.Poll();
    // The two are the kept and the dropped request; the one let go at once no longer counts.
    EXPECT_EQ(http.inFlight(), 1u + 1u);
    dropped.reset();
    // The count falls as soon as the last reference is gone, without another poll.
    EXPECT_EQ(http.inFlight(), 1u);
    Run(kept);
    EXPECT_TRUE(kept->succeeded());
    EXPECT_EQ(http.inFlight(), 0u);
}

/// Whether this process has libcurl mapped.
bool LibcurlMapped() {
    // On Linux this file lists the libraries mapped into the process. If it cannot be opened the
    // loop reads no line and the answer is false.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libcurl.so") != std::string::npos) return true;
    return false;
}

// The game is not linked with libcurl: a run that makes no request never
// maps it (nor the TLS libraries behind it), and the first request opens it.
// A fresh process, since other tests here have opened it already.
TEST(CurlHttpLibrary, IsOpenedByTheFirstRequestOnly) {
    // In this style the test program is started anew for the statement, where the default style
    // forks the running process and would inherit a libcurl that is already mapped.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's variables cannot be read from here, so it prints what it saw to stderr, which is
    // matched against the pattern. The server is started inside the statement so that its thread
    // runs in the child.
    EXPECT_EXIT(
        {
            HttpServer server;
            server.server().Get("/text", [](const httplib::Request&, httplib::Response& res) {
                res.set_content("hello", "text/plain");
            });
            server.Start();
            CurlHttp http;
            http.Poll();  // polling with nothing to do opens nothing
            const bool before = LibcurlMapped();
            auto request = http.GetText(server.Url("/text"));
            const bool after = LibcurlMapped();
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!request->IsDone() && std::chrono::steady_clock::now() < until) http.Poll();
            std::fprintf(stderr, "mapped before %d, after %d, body \"%s\"\n", before, after, request->body().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "mapped before 0, after 1, body \"hello\"");
}

}  // namespace
