// The desktop opener: the address reaches the program as its one argument,
// untouched by any shell; a refused address starts nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/xdg/xdg_url_opener.h"
#include "platform/log.h"

namespace {

// Follows one opener through a refused address and an accepted one, with a helper program that
// reports its argument through a file, then tries an opener whose program does not exist.
TEST(XdgUrlOpener, HandsTheAddressOverAsOneArgument) {
    const std::string out = std::filesystem::temp_directory_path() / ("kb-opened-" + std::to_string(getpid()));
    // A file left by an earlier process with the same id would fail the check that nothing was
    // started.
    std::filesystem::remove(out);
    setenv("KEOBURST_OPENED", out.c_str(), 1);
    platform::Log log;
    log.SetKeepLines(true);
    log.SetQuiet(true);
    platform::XdgUrlOpener opener(log, KEOBURST_RECORD_ARGS);

    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing was started";

    // A shell would expand `$(...)` and the backquotes, split at `&` and `;` and strip the quotes,
    // so only an address passed directly comes back unchanged.
    const std::string url = "https://a.test/p?q=$(touch /tmp/x)&r='1' \"2\";`id`";
    ASSERT_TRUE(opener.Open(url));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!opener.ReapFinished() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), url + "\n");
    std::filesystem::remove(out);
    EXPECT_EQ(opener.opened(), std::vector<std::string>{url}) << "a real opener lists what it opened, for the dump";

    platform::XdgUrlOpener missing(log, "/nonexistent/opener");
    EXPECT_FALSE(missing.Open("https://a.test"));
    EXPECT_NE(log.Lines().back().find("could not start /nonexistent/opener"), std::string::npos);
}

}  // namespace
