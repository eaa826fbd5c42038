// The remote record fetched by the real HTTP client from a server on
// 127.0.0.1: every kind of answer ends as the manager expects, without a
// crash and with no field changed on failure.
#include <chrono>
#include <thread>

#include "ads_fixture.h"
#include "backends/curl/curl_http.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "support/http_server.h"
#include "support/png_bytes.h"

namespace ads::test {
namespace {

// The word IMAGE stands in for the picture's address and is swapped per route. The other values
// make the announcement certain: the version equals the program's 1.0.0, so no update notice comes
// first, and equal bounds of 1 draw 1, which is within the limit of 1.
const char* kFull = R"({"AppId": "rec-app", "Banner": "rec-banner", "Inters": "rec-inters", "Video": "rec-video",
  "TitlePopUp": "A new game", "DescpPopUp": "From the makers of Keo Burst.", "BtnTxt": "Open",
  "ImagePopUp": "IMAGE", "GamecurrentVersionIs": "1.0.0", "DoesShowPopUp": "Yes", "NewGameURL": "org.other.Game",
  "CurrentBtnNumber": 1, "OtherURL": "https://other.test", "MaxForRandom": 1, "MinForRandom": 1, "LimitNumber": 1})";

// Puts the real client in the place of the fake one and gives each kind of answer its own path on
// the local server. A test picks an answer through jsonURL, then lets RunFetch step the engine
// while the transfer runs.
class OverHttp : public AdsTest {
protected:
    OverHttp() {
        auto& s = server.server();
        // The handler holds its own copy of the body, since it runs long after the constructor's
        // strings are gone.
        auto serve = [&s](const std::string& path, std::string body, const char* type, int status = 200) {
            s.Get(path, [body, type, status](const httplib::Request&, httplib::Response& res) {
                res.status = status;
                res.set_content(body, type);
            });
        };
        server.Start();
        std::string full = kFull;
        // The search minds upper and lower case, so it passes over the key "ImagePopUp" and finds
        // the value.
        full.replace(full.find("IMAGE"), 5, server.Url("/popup.png"));
        serve("/full", full, "application/json");
        // No handler exists for /missing.png, so the record is good and only its picture fails,
        // with a 404.
        std::string badImage = kFull;
        badImage.replace(badImage.find("IMAGE"), 5, server.Url("/missing.png"));
        serve("/bad-image", badImage, "application/json");
        std::string fakeImage = kFull;
        fakeImage.replace(fakeImage.find("IMAGE"), 5, server.Url("/fake.png"));
        serve("/fake-image", fakeImage, "application/json");
        std::string hugeGif = kFull;
        hugeGif.replace(hugeGif.find("IMAGE"), 5, server.Url("/huge.gif"));
        serve("/huge-gif", hugeGif, "application/json");
        serve("/popup-only", R"({"TitlePopUp": "Hi", "DoesShowPopUp": "Yes", "CurrentBtnNumber": 2})",
              "application/json");
        // AppId is well formed here, yet it must not be copied: one value of the wrong type
        // refuses the whole record.
        serve("/wrong-type", R"({"AppId": "x", "LimitNumber": "ten"})", "application/json");
        serve("/malformed", R"({"AppId": "x",)", "application/json");
        serve("/html", "<!doctype html><html><body>Welcome</body></html>", "text/html");
        serve("/500", "oops", "text/plain", 500);
        // Well-formed JSON of a little over 300 KB, so only its size can be the reason for
        // refusing it.
        serve("/big", "{\"AppId\": \"" + std::string(300 * 1024, 'a') + "\"}", "application/json");
        serve("/popup.png", test_support::PngBytes(8, 6, 10, 200, 30), "image/png");
        serve("/fake.png", "<html>not a picture</html>", "image/png");
        // 35 bytes: a 10x10 screen whose one frame asks for 65535x65535 pixels.
        serve("/huge.gif",
              std::string("GIF89a\x0a\0\x0a\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\xff\xff\xff\xff\0\2\2\x44\1\0;", 35),
              "image/gif");
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        services.http = &curl;
    }

    /// Steps frames, in real time, until the manager has its answer (or 5 s pass).
    void RunFetch(Admanager2& m, const std::string& doneLine = "") {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Zero requests at the first check would skip the loop, so the record's fetch must be
        // under way when Make returns. Likewise the picture's request must be in flight by the end
        // of the frame that took the record.
        while (std::chrono::steady_clock::now() < until && curl.inFlight() > 0) {
            Step();
            // Each pass waits at least 1 ms but moves the game by 1/60 s, so game time outruns
            // real time. The five-second setup is 300 frames away, which leaves a local answer at
            // least 300 ms to come first.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Step();
        (void)m;
        (void)doneLine;
    }

    test_support::HttpServer server;
    test_support::SilentServer silent;
    platform::SdlImageDecoder decoder;
    // Declared after the decoder it points to, so it is destroyed before it. Half a second ends a
    // request that gets no answer well within RunFetch's five.
    platform::CurlHttp curl{{.connectTimeoutSeconds = 0.5f, .totalTimeoutSeconds = 0.5f}, &decoder};
};

TEST_F(OverHttp, EachAnswerEndsAsExpected) {
    // Three endings are told apart: the record was read; an answer came but could not be used,
    // which is not logged as "Not connected"; or no acceptable answer came, which is.
    const struct {
        std::string url;
        bool read;                 // the record was copied in
        bool notConnected;         // "Not connected" was logged
        const char* image;         // the popup's image afterwards: "downloaded" or the scene's picture
        const char* refused = "";  // the one line logged for a picture that arrived but was not taken
    } cases[] = {
        {server.Url("/full"), true, false, "downloaded"},
        {server.Url("/popup-only"), true, false, "app_icon"},
        {server.Url("/bad-image"), true, false, "app_icon"},
        {server.Url("/fake-image"), true, false, "app_icon",
         "The popup picture was not taken: the body is not a PNG, JPEG, GIF or BMP picture, or its header is cut or "
         "broken"},
        {server.Url("/huge-gif"), true, false, "app_icon",
         "The popup picture was not taken: the GIF picture asks for 65535x65535 pixels; at most 4096 a side is "
         "taken"},
        {server.Url("/wrong-type"), false, false, "app_icon"},
        {server.Url("/malformed"), false, false, "app_icon"},
        {server.Url("/html"), false, false, "app_icon"},
        {server.Url("/404"), false, true, "app_icon"},
        {server.Url("/500"), false, true, "app_icon"},
        {server.Url("/big"), false, true, "app_icon"},
        {server.Url("/loop"), false, true, "app_icon"},
        {silent.Url("/record"), false, true, "app_icon"},
        {test_support::RefusingUrl("/record"), false, true, "app_icon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh log keeps one case's lines out of the next one's counts, and its two switches
        // have to be set again.
        services.log = {};
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
        AdManagerSettings settings = Scene();
        settings.jsonURL = c.url;
        Admanager2& m = Make(settings);
        RunFetch(m);
        EXPECT_EQ(m.recordRead, c.read);
        EXPECT_EQ(Logged("Not connected"), c.notConnected ? 1 : 0);
        // Only a picture that arrived and was refused is logged this way; the 404 of /bad-image
        // must leave no such line.
        EXPECT_EQ(LoggedPart("popup picture"), *c.refused != '\0');
        if (*c.refused) {
            EXPECT_EQ(Logged(c.refused), 1);
        }
        if (!c.read) {
            EXPECT_EQ(m.AppID, "scene-app");
            EXPECT_EQ(m.RewardVideoAdID, "scene-video");
            EXPECT_FALSE(m.myDoesShowPop.has_value());
            EXPECT_EQ(m.myImgPopURL, nullptr);
        }
        const bool downloaded = m.ImagePopUp->texture() != nullptr;
        EXPECT_EQ(downloaded ? std::string("downloaded") : m.ImagePopUp->picture().name, c.image);
        if (std::string(c.image) == "downloaded") {
            EXPECT_EQ(m.ImagePopUp->texture()->width, 8);
            EXPECT_EQ(m.AppID, "rec-app");
        }
        // The next case needs an empty `instance`, because a manager that finds another one there
        // removes itself.
        engine.reset();
        Admanager2::instance = nullptr;
    }
}

TEST_F(OverHttp, TheFullRecordShowsTheAnnouncementWithItsPicture) {
    AdManagerSettings settings = Scene();
    settings.jsonURL = server.Url("/full");
    Admanager2& m = Make(settings);
    RunFetch(m);
    // The order matters: the announcement is decided once, at the setup, so the record has to be
    // in before it.
    PastSetup();
    ASSERT_TRUE(m.popUpShown());
    EXPECT_EQ(m.TitlePopUp->text, "A new game");
    EXPECT_NE(m.ImagePopUp->texture(), nullptr);
    EXPECT_EQ(adverts->appId(), "rec-app");
    m.PopUpBtnClick();
    EXPECT_EQ(opener.opened().back(), "appstream://org.other.Game");
}

}  // namespace
}  // namespace ads::test
