// Which addresses may be opened, and how an identifier goes into a store link.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/log.h"
#include "platform/url_opener.h"

namespace platform {
namespace {

// Runs a table of addresses through UrlOpener::Refusal and through Open, and expects the two to
// agree: an empty refusal means opened, any other text means not opened. The order of the table
// counts, because the closing checks find their log lines by position from the end. The second
// test covers the other half, how Application puts an identifier behind the store link's prefix.
TEST(UrlOpener, OpensWebAndStoreAddressesOnly) {
    const struct {
        const char* url;
        const char* refusal;  // empty: opened
    } cases[] = {
        {"https://keoburst.test/privacy", ""},
        {"HTTP://keoburst.test", ""},
        {"appstream://io.keoburst.KeoBurst", ""},
        {"file:///etc/passwd", "only http, https and appstream addresses are opened"},
        {"javascript:alert(1)", "only http, https and appstream addresses are opened"},
        {"data:text/html,<script>x</script>", "only http, https and appstream addresses are opened"},
        {"/usr/bin/xterm", "only http, https and appstream addresses are opened"},
        {"--help", "only http, https and appstream addresses are opened"},
        {"", "only http, https and appstream addresses are opened"},
        {"https:", "it names nothing to open"},
        {"https://", "it names nothing to open"},
        {"https://a.test/\tb", "it holds a control character"},
        {"https://a.test/\x7f", "it holds a control character"},
        {"https://a.test/\nfile:///x", "it holds a control character"},
        {"https://a.test/\u0085x", "it holds a control character"},  // NEL, C1 as UTF-8
        {"https://a.test/\u0080", "it holds a control character"},
        {"https://a.test/\u009f", "it holds a control character"},
        {"https://a.test/\u2028x", "it holds a control character"},  // line separator
        {"https://a.test/\u2029x", "it holds a control character"},  // paragraph separator
        {"https://a.test/\u00a0\u2027\u202a\u00e9", ""},             // their neighbours are letters and spaces
    };
    Log log;
    log.SetKeepLines(true);
    log.SetQuiet(true);
    RecordingUrlOpener opener(log);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlOpener::Refusal(c.url), c.refusal);
        const bool opened = opener.Open(c.url);
        EXPECT_EQ(opened, std::string(c.refusal).empty());
    }
    // Opened addresses are kept in table order and unchanged, upper-case scheme included.
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://keoburst.test/privacy", "HTTP://keoburst.test",
                                                         "appstream://io.keoburst.KeoBurst",
                                                         "https://a.test/\u00a0\u2027\u202a\u00e9"}));
    // Each refusal logs one line and the opened last row adds none after them. So the last line
    // belongs to U+2029, and the sixth from the end to the row with the newline; a refused row
    // added after that one shifts these positions. A separator of three UTF-8 bytes shows as a
    // single question mark.
    const auto& lines = log.Lines();
    EXPECT_EQ(lines[lines.size() - 1], "not opening \"https://a.test/?x\": it holds a control character")
        << "a separator reached the log";
    EXPECT_EQ(lines[lines.size() - 6], "not opening \"https://a.test/?file:///x\": it holds a control character");
}

// Escaping works on UTF-8 bytes, so one letter such as ü becomes two escapes, %C3%BC.
TEST(UrlOpener, StorePagesPercentEncodeTheIdentifier) {
    Application app{.identifier = "io.keoburst.KeoBurst", .version = "1.0", .storeLink = "appstream://"};
    EXPECT_EQ(app.StorePage(app.identifier), "appstream://io.keoburst.KeoBurst");
    // An unescaped & or # would end the identifier early inside a link, and a bare % would be read
    // as the start of an escape.
    EXPECT_EQ(app.StorePage("a&b c\"d'e/f?g#h%"), "appstream://a%26b%20c%22d%27e%2Ff%3Fg%23h%25");
    EXPECT_EQ(app.StorePage("ünï"), "appstream://%C3%BCn%C3%AF");
    // The prefix is used as it stands: its own ? and = are not escaped, only the identifier is.
    app.storeLink = "https://store.test/details?id=";
    EXPECT_EQ(app.StorePage("x\ny"), "https://store.test/details?id=x%0Ay") << "no control character survives";
}

}  // namespace
}  // namespace platform
