// The match record's text: what the writer writes the reader reads back, and
// a record that is not well formed is refused with the line and the reason.
#include "replay/match_record.h"

#include <gtest/gtest.h>

namespace replay {
namespace {

// Tests the text form of a MatchRecord from both sides: records written by WriteMatchRecord must
// read back equal, and ReadMatchRecord must refuse malformed text with a message naming the line
// and the reason. Most texts are built from Header, which supplies a valid header so that a case
// only spells out the lines it is about. The digest is 64 times the letter a, which meets the rule
// of 64 lower-case hex digits.
const std::string kDigest(64, 'a');

std::string Header(const std::string& rest = "") {
    return "record 1\nlevel 7\nseed 4294967295\nx2 1\nextra_seconds 10\nlevels_digest " + kDigest + "\n" + rest;
}

TEST(MatchRecord, WrittenRecordsReadBackEqual) {
    MatchRecord r;
    r.level = 7;
    // The largest unsigned 32-bit value, which a reader going through a signed 32-bit number would
    // not bring back.
    r.seed = 4294967295u;
    r.x2 = true;
    r.extraSeconds = 10;
    r.levelsDigest = kDigest;
    r.rulesCard = true;
    // Fractions of a pixel, as a scaled window gives them, come back exactly.
    r.inputs = {{0, MatchRecord::Input::Kind::Tap, 0, 800},
                {5, MatchRecord::Input::Kind::Tap, 240.5f, 0.1f},
                {5, MatchRecord::Input::Kind::Back},
                {9, MatchRecord::Input::Kind::Tap, 479.999f, 123.456789f},
                {12, MatchRecord::Input::Kind::Tap, 1.5e-7f, 1e-45f},  // written with an exponent
                {20, MatchRecord::Input::Kind::Down, 100.25f, 300},
                {20, MatchRecord::Input::Kind::Clock, 0, 0, 36000.016666666670},
                {24, MatchRecord::Input::Kind::Up, 101, 302.5f},
                {24, MatchRecord::Input::Kind::Hide},
                // A finger beyond the frame's edges, on a screen wider and taller than it.
                {26, MatchRecord::Input::Kind::Down, -35.25f, 812},
                {27, MatchRecord::Input::Kind::Up, 530, -0.5f},
                {30, MatchRecord::Input::Kind::Clock, 0, 0, 1e-7},  // an exponent too
                {31, MatchRecord::Input::Kind::Clock, 0, 0, 86399.999999999985}};
    // The end may not lie before the last input, here in frame 31. Frames may repeat in the list
    // as long as the inputs differ in sort, like the tap and the back key in frame 5.
    r.end = 4000;
    std::string error;
    auto back = ReadMatchRecord(WriteMatchRecord(r), &error);
    ASSERT_TRUE(back) << error;
    // Equality is exact, floats and doubles included, so the writer has to put out enough digits
    // for each number to be read back to the same bits.
    EXPECT_EQ(*back, r);

    // The smallest match: no inputs and an end at frame 0. The header values stay as they were, so
    // the rules card is still written and read.
    MatchRecord empty = r;
    empty.inputs.clear();
    empty.end = 0;
    back = ReadMatchRecord(WriteMatchRecord(empty), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, empty);
}

TEST(MatchRecord, CommentsBlankLinesAndCrlfAreRead) {
    std::string error;
    // Mixes what a hand-edited file may hold: CRLF line ends, a comment line before the header, a
    // blank line, leading spaces and a tab, and a comment after an input.
    auto r = ReadMatchRecord(
        "# a match\r\n" + Header("\r\n  12 tap 10 20   # the first tap\r\n\t13 back\r\nend 13\r\n"), &error);
    ASSERT_TRUE(r) << error;
    // Only the tap and the back key count as inputs; the blank line, the comments and the end line
    // add none.
    ASSERT_EQ(r->inputs.size(), 2u);
    EXPECT_EQ(r->inputs[0], (MatchRecord::Input{12, MatchRecord::Input::Kind::Tap, 10, 20}));
    EXPECT_EQ(r->inputs[1].kind, MatchRecord::Input::Kind::Back);
    EXPECT_EQ(r->end, 13);
}

TEST(MatchRecord, MalformedRecordsAreRefusedWithTheirLine) {
    // `error` is a fragment that the message must contain, not the whole message, so the rest of
    // the wording is free to change.
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string oneHeader = "record 1\nlevel 7\nseed 1\nx2 0\nextra_seconds 0\n";
    // Each text breaks one rule, often by the smallest step: seed 4294967296 is one above the
    // largest 32-bit value, and 10001 one above the coordinate limit. The pairs in frame 10 show
    // that the limit of one per frame holds for each sort of input, and that tap, down and up
    // count together as pointer inputs.
    const Case cases[] = {
        {"", "ends before its header line \"record\""},
        {"record 2\n", "line 1: this is record format 2"},
        {"level 7\nrecord 1\n", "line 1: expected the header line \"record\", got \"level\""},
        {"record 1\nlevel 0\n", "line 2: \"level\" must be a level number"},
        {"record 1\nlevel 07\n", "line 2: \"level\" must be a level number"},
        {"record 1\nlevel 7\nseed 4294967296\n", "line 3: \"seed\" must be a whole number"},
        {"record 1\nlevel 7\nseed -1\n", "line 3: \"seed\""},
        {"record 1\nlevel 7\nseed 1\nx2 2\n", "line 4: \"x2\" must be 0 or 1"},
        {"record 1\nlevel 7\nseed 1\nx2 0\nextra_seconds 99999\n", "line 5: \"extra_seconds\""},
        {oneHeader + "levels_digest ABC\n", "line 6: \"levels_digest\" must be 64 lower-case hex"},
        {oneHeader + "levels_digest " + std::string(64, 'A') + "\n", "line 6: \"levels_digest\""},
        {Header(), "no \"end\" line"},
        {Header("level 8\n"), "line 7: an input line starts with its frame"},
        {Header("10 tap 1 1\n9 tap 1 1\nend 10\n"), "line 8: frame 9 comes after frame 10"},
        {Header("10 tap 1 1\n10 tap 2 2\nend 10\n"), "line 8: two pointer inputs in frame 10"},
        {Header("10 down 1 1\n10 up 1 1\nend 10\n"), "line 8: two pointer inputs in frame 10"},
        {Header("10 up 10001 1\nend 10\n"), "line 7: \"up\" takes X and Y from -10000 to 10000"},
        {Header("10 clock 5\n10 clock 6\nend 10\n"), "line 8: two clock lines in frame 10"},
        {Header("10 hide\n10 hide\nend 10\n"), "line 8: two hides in frame 10"},
        {Header("rules_card 0\nend 10\n"), "line 7: \"rules_card\" takes 1"},
        {Header("rules_card 1\nrules_card 1\nend 10\n"), "line 8: \"rules_card\" belongs to the header, once"},
        {Header("10 back\nrules_card 1\nend 10\n"), "line 8: \"rules_card\" belongs to the header"},
        {Header("10 hide now\nend 10\n"), "line 7: \"hide\" takes no value"},
        {Header("10 clock -5\nend 10\n"), "line 7: \"clock\" takes the clock's reading"},
        {Header("10 clock 1000000000\nend 10\n"), "line 7: \"clock\""},
        {Header("10 clock inf\nend 10\n"), "line 7: \"clock\""},
        {Header("10 clock\nend 10\n"), "line 7: \"clock\""},
        {Header("10 back\n10 back\nend 10\n"), "line 8: two back keys in frame 10"},
        {Header("10 tap 1 -10000.5\nend 10\n"), "line 7: \"tap\" takes X and Y from -10000 to 10000"},
        {Header("10 tap --1 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap +1 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap - 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap 1e5 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap 0x10 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap 1e 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap .e1 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap nan 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 tap 1\nend 10\n"), "line 7: \"tap\""},
        {Header("10 swipe 1 1\nend 10\n"), "line 7: unknown input \"swipe\""},
        {Header("10 back now\nend 10\n"), "line 7: \"back\" takes no value"},
        {Header("10\nend 10\n"), "line 7: the frame is not followed"},
        {Header("10 tap 1 1\nend 9\n"), "line 8: the match ends at frame 9 but has input at frame 10"},
        {Header("end 72001\n"), "line 7: \"end\" takes the frame"},
        {Header("end 5\n1 tap 1 1\n"), "line 8: nothing may follow the \"end\" line"},
        {Header("1 tap 1\x01 1\nend 5\n"), "line 7: the line holds a control character"},
        {std::string(kMaxRecordBytes + 1, '#'), "bytes; at most"},
    };
    for (const auto& c : cases) {
        // The trace is cut to 200 characters because one case is a text longer than
        // kMaxRecordBytes, which would flood the output of a failure.
        SCOPED_TRACE(c.text.substr(0, 200));
        std::string error;
        EXPECT_FALSE(ReadMatchRecord(c.text, &error));
        // Looks for the fragment anywhere in the message and prints the whole message on a
        // mismatch, which shows at once what the reader objected to instead.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(MatchRecord, TooManyInputLinesAreRefused) {
    std::string body;
    // The loop includes its bound, so it writes one line more than allowed: frames 0 to 30000 make
    // 30001 lines. The frames rise by one each time, so the order rule and the limit per frame are
    // kept.
    for (std::size_t i = 0; i <= kMaxRecordInputs; ++i) body += std::to_string(i) + " back\n";
    std::string error;
    // The end at 72000 lies after the last input and just below the 72001 refused in the table
    // above, so the end line is not what gets the record refused.
    EXPECT_FALSE(ReadMatchRecord(Header(body + "end 72000\n"), &error));
    EXPECT_NE(error.find("more than 30000 input lines"), std::string::npos) << error;
}

}  // namespace
}  // namespace replay
