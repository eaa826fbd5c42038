// The checked JSON reader: nesting limit, repeated keys, short messages.
#include <gtest/gtest.h>

#include <string>

#include "platform/json.h"

namespace {

using platform::Json;

// Builds arrays inside one another: depth 2 gives "[[]]", or "[[" when not closed.
std::string Nested(std::size_t depth, bool closed = true) {
    return std::string(depth, '[') + (closed ? std::string(depth, ']') : "");
}

TEST(JsonReaderTest, ReadsDocumentsUpToTheNestingLimit) {
    std::string error;
    auto doc = platform::ParseJson(R"({"a": [1, 2.5, "x", null, true, {"b": []}]})", error);
    // Stops the test here on failure, since the next check dereferences the result.
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ((*doc)["a"][5]["b"], Json::array());
    // The limit itself is still allowed; the next test refuses 65 levels.
    EXPECT_TRUE(platform::ParseJson(Nested(platform::kMaxJsonDepth), error)) << error;
}

TEST(JsonReaderTest, RefusesWhatTheGameMustNotRead) {
    const struct {
        std::string text;
        platform::JsonReader::Fault fault;
        std::string error;
    } cases[] = {
        {Nested(65), platform::JsonReader::Fault::TooDeep, "nests objects and arrays deeper than 64 levels"},
        // Deep enough to overflow the stack of a recursive parser or destructor.
        {Nested(1'000'000), platform::JsonReader::Fault::TooDeep, "nests objects and arrays deeper than 64 levels"},
        {Nested(1'000'000, false), platform::JsonReader::Fault::TooDeep,
         "nests objects and arrays deeper than 64 levels"},
        {std::string(40, '{'), platform::JsonReader::Fault::Syntax,
         "is not valid JSON: syntax error while parsing object key - unexpected '{'; expected string literal"},
        {R"({"a": {"k": 1, "k": 2}})", platform::JsonReader::Fault::RepeatedKey,
         R"(repeats a key: "k" appears twice in the same object)"},
        // The bytes that are not UTF-8 are named, never echoed into the log.
        {"{\"a\": \"\xC3\x28\"}", platform::JsonReader::Fault::Syntax,
         "is not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
         "'\"\\xC3('"},
        {"[\"ok\", \"\xFF\"]", platform::JsonReader::Fault::Syntax,
         "is not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
         "'\"\\xFF'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        platform::JsonReader reader(c.text);
        EXPECT_FALSE(reader.Read());
        EXPECT_EQ(reader.fault(), c.fault);
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_TRUE(reader.root().is_null());
    }
}

TEST(JsonReaderTest, ParserMessagesQuoteALongTokenOnlyInPart) {
    std::string error;
    // The x makes the long number invalid, so the parser's message has a token of over 100000
    // characters to quote.
    EXPECT_FALSE(platform::ParseJson("[" + std::string(100000, '7') + "x]", error));
    EXPECT_LE(error.size(), 200u) << error;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(error.rfind("is not valid JSON: ", 0), 0u) << error;
}

TEST(JsonReaderTest, ShownValuesAreCutAtACharacterBoundary) {
    EXPECT_EQ(platform::ShownJson(Json("short")), "\"short\"");
    const std::string cut = platform::ShownJson(Json(std::string(200, 'x')));
    // The opening quote, 76 letters and three dots make 80 bytes; the closing quote is cut off
    // with the rest.
    EXPECT_EQ(cut, "\"" + std::string(76, 'x') + "...");
    EXPECT_EQ(cut.size(), platform::kMaxShownJson);
    // "é" is two bytes; a cut through it backs up to before it.
    EXPECT_EQ(platform::ShownJson(Json("abcdéfg"), 8), "\"abcd...");
    // With 9 bytes, three go to the dots and five to the quote and "abcd". The one left cannot
    // hold the two-byte letter, so the result is the same as for 8.
    EXPECT_EQ(platform::ShownJson(Json("abcdéfg"), 9), "\"abcd...");
}

TEST(JsonReaderTest, ShownValuesHoldNoLineBreakOfAnyKind) {
    // C0 controls are escaped by JSON itself; C1 controls and the Unicode
    // separators are valid in a JSON string but would break a log line.
    EXPECT_EQ(platform::ShownJson(Json("a\nb\u0085c\u2028d\u2029é")), "\"a\\nb\\u0085c\\u2028d\\u2029é\"");
}

}  // namespace
