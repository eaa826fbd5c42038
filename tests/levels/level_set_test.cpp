// Tests of the level set reader, its line-numbered messages, and the shipped assets/levels.json.
#include "state/level_def.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "state/game_data.h"

namespace {

/// Lines joined by newlines, as a level set file.
std::string File(std::initializer_list<const char*> lines) {
    // Every line gets its own newline, the last one too, so the n-th argument is line n of the
    // text. That is how the line numbers in the expected messages below are counted.
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// The comma at the end belongs to the constant, here and in kLevel2, so another entry has to
// follow. With the closing bracket next the text is no longer valid JSON, which the syntax tests
// use on purpose.
constexpr const char* kLevel1 = R"(  {"level": 1, "mission": "score", "target": 500, "time": 60},)";
constexpr const char* kLevel2 =
    R"(  {"level": 2, "mission": "collection", "collect": [{"kind": "HANH", "count": 12}], "time": 60},)";
// No trailing comma, so this entry can close the list. It may only follow an entry that brings its
// own comma.
constexpr const char* kLevel3 = R"(  {"level": 3, "mission": "score", "target": 800, "time": 75})";

// The closing check compares two score levels, whose input has no "collect" key. Two null pointers
// would compare equal, so it also demands that such levels do not both come back without a list.
TEST(ParseLevelSetTest, ReadsLevelsInOrder) {
    // Filled beforehand so that the check further down can tell a reader that leaves the string
    // alone on success from one that clears it.
    std::string error = "untouched";
    const auto levels = ParseLevelSet(File({R"({"levels": [)", kLevel1, kLevel2, kLevel3, "]}"}), &error);

    ASSERT_TRUE(levels.has_value()) << error;
    ASSERT_EQ(levels->size(), 3u);
    EXPECT_EQ((*levels)[0].target, 500);
    EXPECT_EQ((*levels)[1].mission, GameData::COLLECTION);
    // The index is bounds-checked: an empty list throws and fails the test instead of reading past
    // the end.
    EXPECT_EQ((*levels)[1].collect->at(0).KeoCollection, GameData::HANH);
    EXPECT_EQ((*levels)[1].collect->at(0).Count, 12);
    EXPECT_EQ((*levels)[2].time, 75);
    EXPECT_EQ(error, "untouched");
    // Each level owns its list: pressing one level never changes another's targets.
    EXPECT_NE((*levels)[0].collect.get(), (*levels)[2].collect.get());
}

TEST(ParseLevelSetTest, ReadsASingleLevelAndAByteOrderMark) {
    // The three bytes before the brace are the UTF-8 byte order mark. The null second argument
    // also covers a caller that wants no message.
    const auto levels = ParseLevelSet(
        "\xEF\xBB\xBF{\"levels\": [{\"level\": 1, \"mission\": \"score\", \"target\": 1, \"time\": 1}]}", nullptr);
    ASSERT_TRUE(levels.has_value());
    EXPECT_EQ(levels->size(), 1u);
}

// One broken input with the whole message it must give. The text is a std::string because many
// cases are built at run time, while name and message point at literals.
struct BadSet {
    const char* name;
    std::string text;
    const char* message;
};

TEST(ParseLevelSetTest, BrokenSetsNameLineLevelAndFault) {
    const BadSet cases[] = {
        {"gap",
         File({R"({"levels": [)", kLevel1, kLevel2, R"(  {"level": 4, "mission": "score", "target": 800, "time": 75})",
               "]}"}),
         R"(line 4: levels[2] is level 4 but should be level 3 (level 3 is missing); levels must run 1, 2, 3, ... without gaps)"},
        {"wide gap",
         File({R"({"levels": [)", kLevel1, R"(  {"level": 5, "mission": "score", "target": 800, "time": 75})", "]}"}),
         R"(line 3: levels[1] is level 5 but should be level 2 (levels 2 to 4 are missing); levels must run 1, 2, 3, ... without gaps)"},
        {"no level 1",
         File({R"({"levels": [)", R"(  {"level": 2, "mission": "score", "target": 800, "time": 75})", "]}"}),
         R"(line 2: levels[0] is level 2 but should be level 1 (level 1 is missing); levels must run 1, 2, 3, ... without gaps)"},
        {"duplicate",
         File({R"({"levels": [)", kLevel1, kLevel2, R"(  {"level": 2, "mission": "score", "target": 800, "time": 75})",
               "]}"}),
         R"(line 4: levels[2] is level 2 again (first at line 3); levels must run 1, 2, 3, ... without duplicates)"},
        {"bad level in the middle, spread over lines",
         File({R"({"levels": [)", kLevel1, "", "  {", R"(    "level": 2,)", R"(    "mission": "score",)",
               R"(    "target": 600,)", R"(    "time": 0)", "  },", kLevel3, "]}"}),
         R"(line 4: levels[1] (level 2): "time" must be a whole number of seconds of at least 1, got 0)"},
        {"level number missing",
         File({R"({"levels": [)", kLevel1, R"(  {"mission": "score", "target": 800, "time": 75})", "]}"}),
         R"(line 3: levels[1]: "level" is missing)"},
        {"entry not an object", File({R"({"levels": [)", kLevel1, "  5", "]}"}),
         R"(line 3: levels[1]: a level must be a JSON object like {"level": 1, "mission": "score", "target": 500, "time": 60}, got a number)"},
        {"entry with an unknown key",
         File({R"({"levels": [)", kLevel1,
               R"(  {"level": 2, "mission": "score", "target": 800, "time": 75, "hint": 1})", "]}"}),
         R"(line 3: levels[1] (level 2): unknown key "hint"; a level has only "level", "mission", "target", "collect" and "time")"},
        {"top level not an object", "\n\n[" + std::string(kLevel3) + "]\n",
         R"(line 3: the level set must be a JSON object of the form {"levels": [...]}, got an array)"},
        {"unknown top-level key", File({R"({"levels": [)", kLevel3, R"(], "version": 2})"}),
         R"(line 1: unknown key "version"; the level set has only the key "levels")"},
        {"levels missing", "{}", R"(line 1: "levels" is missing; the level set must be {"levels": [...]})"},
        {"levels not a list", File({"{", R"(  "levels":)", R"(    {"level": 1}})"}),
         R"(line 3: "levels" must be a list of level objects, got an object)"},
        {"levels empty", R"({"levels": []})", R"(line 1: "levels" is empty; the level set needs at least level 1)"},
        {"repeated key after a string with brackets, quotes and backslashes",
         File({R"({"levels": [)", R"(  {"level": 1, "mission": "a {[ \" ]} \\", "target": 500, "time": 60,)",
               R"(   "level": 1)", "  }", "]}"}),
         R"(line 3: the level set repeats a key: "level" appears twice in the same object)"},
        {"nested 100 000 deep",
         File({R"({"levels": [)", kLevel1}) + "  " + std::string(100000, '[') + std::string(100000, ']') + "\n]}\n",
         "line 3: the level set nests objects and arrays deeper than 64 levels"},
        {"escapes and CRLF line ends",
         "{\"levels\": [\r\n"
         "  {\"level\": 1, \"mission\": \"sc\\u006fre\", \"target\": 500, \"time\": 60},\r\n"
         "  {\"level\": 2, \"mission\": \"collection\", \"collect\": [{\"kind\": \"\\u0044AU\", \"count\": 3}], "
         "\"time\": 60},\r\n"
         "  {\"level\": 3, \"mission\": \"score\", \"target\": 0, \"time\": 60}\r\n"
         "]}\r\n",
         R"(line 4: levels[2] (level 3): "target" must be a whole number of points of at least 1, got 0)"},
    };
    for (const BadSet& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(ParseLevelSet(c.text, &error).has_value());
        // The whole message is compared, so a change of wording in the reader has to be made in
        // the table too.
        EXPECT_EQ(error, c.message);
    }
}

TEST(ParseLevelSetTest, SyntaxErrorsNameTheirLine) {
    // Unlike BadSet, this holds only the start of the message; whatever follows "syntax error" is
    // left open.
    struct Case {
        const char* name;
        std::string text;
        const char* starts;
    };
    const Case cases[] = {
        {"missing comma between levels",
         File({R"({"levels": [)", kLevel1, R"(  {"level": 2, "mission": "score", "target": 600, "time": 60})", kLevel3,
               "]}"}),
         "line 4: the level set is not valid JSON: syntax error"},
        {"comma before the closing bracket", File({R"({"levels": [)", kLevel1, kLevel2, "]}"}),
         "line 4: the level set is not valid JSON: syntax error"},
        {"bad literal",
         File({R"({"levels": [)", kLevel1, R"(  {"level": 2, "mission": "score", "target": tru, "time": 60})", "]}"}),
         "line 3: the level set is not valid JSON: syntax error"},
        {"cut short", File({R"({"levels": [)", kLevel1, kLevel2, R"(  {"level": 3, "mission": "score")"}),
         "line 4: the level set is not valid JSON: syntax error"},
        {"empty file", "", "line 1: the level set is not valid JSON: syntax error"},
        {"text after the set", File({R"({"levels": [)", kLevel3, "]}", "", "x"}),
         "line 5: the level set is not valid JSON: syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ParseLevelSet(c.text, &error).has_value());
        // Searching backwards from position 0 can only match at the very start, so the result is 0
        // for a matching prefix and npos otherwise.
        EXPECT_EQ(error.rfind(c.starts, 0), 0u) << error;
    }
    // A failure without a place for the message must still return an empty result and not write
    // through the null pointer.
    EXPECT_FALSE(ParseLevelSet("{", nullptr).has_value());
}

// ---------------------------------------------------------------------------
// The shipped level set.

std::string ReadShippedFile() {
    // Binary mode keeps line ends as they are in the file, which matters because the text is later
    // compared byte for byte. If the file can't be opened, nothing is copied and the result is
    // empty, which SetUp reports.
    std::ifstream in(KEOBURST_LEVELS_FILE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest makes a new fixture object for each test, so the file is read and parsed afresh every
// time and no test sees another's changes.
class ShippedLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        text_ = ReadShippedFile();
        // A fatal failure in SetUp keeps the test body from running, so the tests below never work
        // on a set that could not be read or parsed.
        ASSERT_FALSE(text_.empty()) << "cannot read " << KEOBURST_LEVELS_FILE;
        std::string error;
        auto levels = ParseLevelSet(text_, &error);
        ASSERT_TRUE(levels.has_value()) << KEOBURST_LEVELS_FILE << " " << error;
        levels_ = std::move(*levels);
    }

    // The raw bytes are kept beside the parsed levels so that layout as well as content can be
    // checked.
    std::string text_;
    std::vector<LevelDef> levels_;
};

TEST_F(ShippedLevelsTest, HoldsFiftyLevelsOnePerLine) {
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_EQ(levels_.size(), 50u);
    EXPECT_EQ(levels_.back().level, 50);
    // One level per line, level n on line n + 1, so a message's line points at the level.
    std::istringstream in(text_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The opening line, 50 levels and the closing line make 52. Stopping here on a shorter file
    // keeps lines[i + 1] in range, whose highest index is 50.
    ASSERT_GE(lines.size(), 52u);
    EXPECT_EQ(lines[0], R"({"levels": [)");
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        SCOPED_TRACE(i + 1);
        std::string expected = "  " + FormatLevel(levels_[i]);
        // Every level but the last is followed by a comma, as JSON allows none before the closing
        // bracket.
        if (i + 1 < levels_.size()) expected += ",";
        EXPECT_EQ(lines[i + 1], expected);
    }
    // Exactly the form the simulator writes when it retunes the set.
    EXPECT_EQ(text_, FormatLevelSet(levels_));
}

TEST_F(ShippedLevelsTest, OpensGentlyAndMixesMissions) {
    EXPECT_EQ(levels_[0].mission, GameData::SCORE) << "the first level asks for points only";
    EXPECT_EQ(levels_[0].time, 60);
    // Blocks start at index 0, 10, 20, 30 and 40; index 10 is level 11, hence the + 1 in the
    // messages.
    for (std::size_t block = 0; block < 50; block += 10) {
        int score = 0, collection = 0;
        // The conditional yields the variable itself, not a copy, so the increment lands on the
        // chosen counter. With at least 3 of each required, a block may range from 3 and 7 to 7
        // and 3.
        for (std::size_t i = block; i < block + 10; ++i) (levels_[i].mission == GameData::SCORE ? score : collection)++;
        EXPECT_GE(score, 3) << "levels " << block + 1 << " to " << block + 10;
        EXPECT_GE(collection, 3) << "levels " << block + 1 << " to " << block + 10;
    }
    int two_kinds = 0;
    for (const LevelDef& def : levels_) {
        SCOPED_TRACE(def.level);
        if (def.mission != GameData::COLLECTION) continue;
        if (def.level <= 12) {
            EXPECT_EQ(def.collect->size(), 1u) << "early collection levels ask for one kind";
        }
        if (def.collect->size() == 2) {
            ++two_kinds;
            // Two entries of the same kind would really be a one-kind mission, so they must
            // differ.
            EXPECT_NE((*def.collect)[0].KeoCollection, (*def.collect)[1].KeoCollection);
        }
    }
    EXPECT_GE(two_kinds, 10);
}

// How hard each level is, is measured by keoburst-sim (tests/sim checks the
// curve); what holds of the numbers themselves: clocks of 45 s to 2 minutes,
// and a score level never asks for fewer points per second than a score level
// ten or more levels before it (the breathers dip only against their neighbours).
TEST_F(ShippedLevelsTest, ClocksStayInRangeAndScoreTargetsRise) {
    // The pointers refer to elements of levels_, which must not grow or be reassigned while they
    // are in use.
    std::vector<const LevelDef*> scores;
    for (const LevelDef& def : levels_) {
        SCOPED_TRACE(def.level);
        EXPECT_GE(def.time, 45);
        EXPECT_LE(def.time, 120);
        if (def.mission == GameData::SCORE) scores.push_back(&def);
    }
    // Without the cast the division would drop the fraction: 500 points in 60 s is 8.33 a second,
    // not 8.
    auto perSecond = [](const LevelDef* d) { return static_cast<double>(d->target) / d->time; };
    for (const LevelDef* later : scores)
        for (const LevelDef* earlier : scores)
            if (earlier->level + 10 <= later->level) {
                // Only pairs at least ten levels apart get here: level 21 is held against level 11
                // but not against level 12. Equal rates pass.
                EXPECT_GE(perSecond(later), perSecond(earlier))
                    << "level " << later->level << " against " << earlier->level;
            }
    // Collection levels ask for more of their kinds per second at the end than at the start.
    auto collectedPerSecond = [&](int from, int to) {
        double sum = 0;
        int n = 0;
        for (const LevelDef& def : levels_)
            if (def.mission == GameData::COLLECTION && def.level >= from && def.level <= to) {
                // Only the first kind of a mission is measured, so 12 in 60 s adds 0.2 whether or
                // not a second kind is asked for.
                sum += static_cast<double>((*def.collect)[0].Count) / def.time;
                ++n;
            }
        // A range without collection levels gives 0 instead of dividing by zero. Otherwise this is
        // the mean of the levels' rates, each level weighing the same however long its clock.
        return n ? sum / n : 0;
    };
    // The comparison is strict, so equal averages fail, and so does a last block with no
    // collection levels.
    EXPECT_GT(collectedPerSecond(41, 50), collectedPerSecond(1, 10));
}

}  // namespace
