// Tests of the one-level JSON form, its messages, and a level reaching GameData.
#include "state/level_def.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/game_data.h"

namespace {

TEST(ParseLevelTest, ReadsScoreMission) {
    // Holds a marker text, because a successful parse must leave the caller's string alone.
    // Failure is told by the empty optional, not by the string.
    std::string error = "untouched";
    const std::optional<LevelDef> def =
        ParseLevel(R"({"level": 1, "mission": "score", "target": 500, "time": 60})", &error);

    // Stops the test on failure, since the lines below read through the optional.
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->level, 1);
    EXPECT_EQ(def->mission, GameData::SCORE);
    EXPECT_EQ(def->target, 500);
    EXPECT_EQ(def->time, 60);
    ASSERT_NE(def->collect, nullptr);  // an empty list, so the board never meets a null list
    EXPECT_TRUE(def->collect->empty());
    EXPECT_EQ(error, "untouched");
}

// Keys may come in any order, both in the level and in an entry, but the entries themselves keep
// the order of the list. Code that treats the first and second target differently can rely on
// that.
TEST(ParseLevelTest, ReadsCollectionMissionInEntryOrder) {
    const std::optional<LevelDef> def = ParseLevel(
        R"({"time": 90, "collect": [{"count": 20, "kind": "DAU"}, {"kind": "OT", "count": 15}],
            "mission": "collection", "level": 3})",
        nullptr);

    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->level, 3);
    EXPECT_EQ(def->mission, GameData::COLLECTION);
    // A collection level has no target score, and the field reads 0 rather than some leftover
    // number.
    EXPECT_EQ(def->target, 0);
    EXPECT_EQ(def->time, 90);
    ASSERT_NE(def->collect, nullptr);
    ASSERT_EQ(def->collect->size(), 2u);
    EXPECT_EQ((*def->collect)[0].KeoCollection, GameData::DAU);
    EXPECT_EQ((*def->collect)[0].Count, 20);
    EXPECT_EQ((*def->collect)[1].KeoCollection, GameData::OT);
    EXPECT_EQ((*def->collect)[1].Count, 15);
}

TEST(ParseLevelTest, ReadsEveryKindNameAndLimits) {
    struct Case {
        const char* name;
        GameData::KEOCOLLECTION kind;
        const char* picture;
    };
    // Each row ties the name used in the JSON to its enum value and to the name of its picture.
    // The two spellings are not interchangeable: as a kind, DAU is accepted and Dau is refused.
    const Case cases[] = {
        {"DAU", GameData::DAU, "Dau"}, {"DUA", GameData::DUA, "Dua"},    {"OT", GameData::OT, "Ot"},
        {"TAO", GameData::TAO, "Tao"}, {"HANH", GameData::HANH, "Hanh"}, {"NGO", GameData::NGO, "Ngo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level and count sit at the largest signed 32-bit value and time at its smallest, 1, so
        // the limits themselves must be accepted. A level one higher, 2147483648, is among the
        // refused ones further down.
        const std::string json =
            std::string(R"({"level": 2147483647, "mission": "collection", "collect": [{"kind": ")") + c.name +
            R"(", "count": 2147483647}], "time": 1})";
        std::string error;
        const std::optional<LevelDef> def = ParseLevel(json, &error);
        ASSERT_TRUE(def.has_value()) << error;
        EXPECT_EQ(def->level, 2147483647);
        EXPECT_EQ(def->time, 1);
        EXPECT_EQ((*def->collect)[0].KeoCollection, c.kind);
        EXPECT_EQ((*def->collect)[0].Count, 2147483647);
        EXPECT_EQ(KindName(c.kind), c.name);
        EXPECT_EQ(KindPicture(c.kind).name, c.picture);
    }
    // Numbers that belong to none of the six kinds, on either side of them, give an empty picture
    // or name, so callers can test for empty instead of checking the range first.
    EXPECT_TRUE(KindPicture(static_cast<GameData::KEOCOLLECTION>(6)).empty());
    EXPECT_TRUE(KindPicture(static_cast<GameData::KEOCOLLECTION>(-1)).empty());
    EXPECT_TRUE(KindName(static_cast<GameData::KEOCOLLECTION>(6)).empty());
}

TEST(ParseLevelTest, TwoEntriesOfTheSameKindAreAllowed) {
    // The board counts one removal into both counters; the form does not forbid it.
    const auto def = ParseLevel(
        R"({"level": 4, "mission": "collection", "collect": [{"kind": "TAO", "count": 5}, {"kind": "TAO", "count": 8}], "time": 60})",
        nullptr);
    ASSERT_TRUE(def.has_value());
    // The entries are not merged into a single one of 13, so code that walks the list has to
    // expect the same kind twice.
    EXPECT_EQ(def->collect->size(), 2u);
}

// One refused level and the complete message it must give. The comparison is exact, so a change of
// wording in the parser needs the same change in this table.
struct Malformed {
    const char* json;
    // Starts with the level's number once a usable one has been read. Trouble with the number
    // itself, or a misspelt key in its place, leaves that prefix out. Entries of the collect list
    // are counted from 0.
    const char* message;
};

// Each malformed level gives its own sentence naming the field.
const Malformed kMalformed[] = {
    // Shape and keys.
    {R"([1, 2])",
     R"(a level must be a JSON object like {"level": 1, "mission": "score", "target": 500, "time": 60}, got an array)"},
    {R"("level")",
     R"(a level must be a JSON object like {"level": 1, "mission": "score", "target": 500, "time": 60}, got a string)"},
    {R"({"level": 2, "mission": "score", "target": 500, "time": 60, "bonus": 1})",
     R"(level 2: unknown key "bonus"; a level has only "level", "mission", "target", "collect" and "time")"},
    {R"({"levle": 2, "mission": "score", "target": 500, "time": 60})",
     R"(unknown key "levle"; a level has only "level", "mission", "target", "collect" and "time")"},
    // level
    {R"({"mission": "score", "target": 500, "time": 60})", R"("level" is missing)"},
    {R"({"level": 0, "mission": "score", "target": 500, "time": 60})",
     R"("level" must be a whole number of at least 1, got 0)"},
    {R"({"level": -3, "mission": "score", "target": 500, "time": 60})",
     R"("level" must be a whole number of at least 1, got -3)"},
    {R"({"level": "1", "mission": "score", "target": 500, "time": 60})",
     R"("level" must be a whole number of at least 1, got "1")"},
    {R"({"level": 1.5, "mission": "score", "target": 500, "time": 60})",
     R"("level" must be a whole number of at least 1, got 1.5)"},
    {R"({"level": 2147483648, "mission": "score", "target": 500, "time": 60})",
     R"("level" must be at most 2147483647, got 2147483648)"},
    {R"({"level": 18446744073709551615, "mission": "score", "target": 500, "time": 60})",
     R"("level" must be at most 2147483647, got 18446744073709551615)"},
    // mission
    {R"({"level": 5, "target": 500, "time": 60})",
     R"(level 5: "mission" is missing; it must be "score" or "collection")"},
    {R"({"level": 5, "mission": "Score", "target": 500, "time": 60})",
     R"(level 5: "mission" must be "score" or "collection", got "Score")"},
    {R"({"level": 5, "mission": 1, "target": 500, "time": 60})",
     R"(level 5: "mission" must be "score" or "collection", got 1)"},
    // time
    {R"({"level": 7, "mission": "score", "target": 500})", R"(level 7: "time" is missing)"},
    {R"({"level": 7, "mission": "score", "target": 500, "time": "abc"})",
     R"(level 7: "time" must be a whole number of seconds of at least 1, got "abc")"},
    {R"({"level": 7, "mission": "score", "target": 500, "time": 0})",
     R"(level 7: "time" must be a whole number of seconds of at least 1, got 0)"},
    {R"({"level": 7, "mission": "score", "target": 500, "time": 60.5})",
     R"(level 7: "time" must be a whole number of seconds of at least 1, got 60.5)"},
    {R"({"level": 7, "mission": "score", "target": 500, "time": null})",
     R"(level 7: "time" must be a whole number of seconds of at least 1, got null)"},
    // score mission
    {R"({"level": 8, "mission": "score", "time": 60})",
     R"(level 8: "target" is missing; a score mission needs the score to reach)"},
    {R"({"level": 8, "mission": "score", "target": 0, "time": 60})",
     R"(level 8: "target" must be a whole number of points of at least 1, got 0)"},
    {R"({"level": 8, "mission": "score", "target": true, "time": 60})",
     R"(level 8: "target" must be a whole number of points of at least 1, got true)"},
    {R"({"level": 8, "mission": "score", "target": 500, "collect": [], "time": 60})",
     R"(level 8: "collect" is not used by a score mission; remove it or make the mission "collection")"},
    // collection mission
    {R"({"level": 9, "mission": "collection", "target": 500, "collect": [{"kind": "DAU", "count": 3}], "time": 60})",
     R"(level 9: "target" is not used by a collection mission; give the counts in "collect" instead)"},
    {R"({"level": 9, "mission": "collection", "time": 60})",
     R"(level 9: "collect" is missing; a collection mission needs one or two {"kind": ..., "count": ...} entries)"},
    {R"({"level": 9, "mission": "collection", "collect": {"kind": "DAU", "count": 3}, "time": 60})",
     R"(level 9: "collect" must be a list of one or two {"kind": ..., "count": ...} entries, got an object)"},
    {R"({"level": 9, "mission": "collection", "collect": [], "time": 60})",
     R"(level 9: "collect" must have one or two entries, got 0)"},
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": "DAU", "count": 3}, {"kind": "OT", "count": 3}, {"kind": "TAO", "count": 3}], "time": 60})",
     R"(level 9: "collect" must have one or two entries, got 3)"},
    {R"({"level": 9, "mission": "collection", "collect": ["DAU"], "time": 60})",
     R"(level 9: "collect"[0] must be an object like {"kind": "DAU", "count": 20}, got "DAU")"},
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": "DAU", "count": 3}, {"kind": "OT", "amount": 3}], "time": 60})",
     R"(level 9: "collect"[1]: unknown key "amount"; an entry has only "kind" and "count")"},
    {R"({"level": 9, "mission": "collection", "collect": [{"count": 3}], "time": 60})",
     R"(level 9: "collect"[0]: "kind" is missing)"},
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": "Dau", "count": 3}], "time": 60})",
     R"(level 9: "collect"[0]: "kind" must be one of "DAU", "DUA", "OT", "TAO", "HANH" or "NGO", got "Dau")"},
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": 0, "count": 3}], "time": 60})",
     R"(level 9: "collect"[0]: "kind" must be one of "DAU", "DUA", "OT", "TAO", "HANH" or "NGO", got 0)"},
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": "DAU"}], "time": 60})",
     R"(level 9: "collect"[0]: "count" is missing)"},
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": "DAU", "count": 3}, {"kind": "OT", "count": 0}], "time": 60})",
     R"(level 9: "collect"[1]: "count" must be a whole number of candies of at least 1, got 0)"},
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": "DAU", "count": "12"}], "time": 60})",
     R"(level 9: "collect"[0]: "count" must be a whole number of candies of at least 1, got "12")"},
    // Long values are shortened in the message.
    {R"({"level": 9, "mission": "collection", "collect": [{"kind": "DAU", "count": 3}], "time": "a very long text that goes on and on and on"})",
     R"(level 9: "time" must be a whole number of seconds of at least 1, got "a very long text that goes on and on...)"},
    // Text that is not one JSON value.
    {R"({"level": 1, "level": 2, "mission": "score", "target": 500, "time": 60})",
     R"(the level repeats a key: "level" appears twice in the same object (line 1))"},
};

// The rows also fix which fault is named when there are two. The level with the key levle lacks
// level as well, yet the unknown key is reported; in an entry, the unknown amount likewise goes
// before the missing count.
TEST(ParseLevelTest, MalformedLevelsGiveTheirOwnMessage) {
    // The row with 18446744073709551615 holds the largest unsigned 64-bit value, which would turn
    // into -1 if it were narrowed to an int before the range check. The message has to show the
    // number as written.
    for (const Malformed& c : kMalformed) {
        SCOPED_TRACE(c.json);
        // A new string for each row, so that a message left by the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseLevel(c.json, &error).has_value());
        EXPECT_EQ(error, c.message);
    }
}

TEST(ParseLevelTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // 65 000 levels deep once overflowed the stack (about 10 000 under ASan).
    const struct {
        // Counts the brackets inside the outer object, which is a level of its own, so 65 brackets
        // nest 66 deep.
        std::size_t depth;
        bool closed;
    } cases[] = {{65, true}, {65000, true}, {65000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        std::string json = "{\"level\": 1,\n \"time\": " + std::string(c.depth, '[');
        // Left open, the text is broken JSON as well. The depth limit is met long before the end
        // of the text, so the message must still be about nesting and not about syntax.
        if (c.closed) json += std::string(c.depth, ']') + "}";
        std::string error;
        EXPECT_FALSE(ParseLevel(json, &error).has_value());
        EXPECT_EQ(error, "the level nests objects and arrays deeper than 64 levels (line 2)");
    }
    // 64 deep is still read (and refused for what it holds).
    std::string error;
    // The outer object and 63 arrays make exactly 64 levels. The prefix with the level's number
    // shows that the text got through the reader and was refused by the checks on the fields.
    EXPECT_FALSE(ParseLevel("{\"level\": 1, \"time\": " + std::string(63, '[') + std::string(63, ']') + "}", &error));
    EXPECT_EQ(error.rfind("level 1: ", 0), 0u) << error;
}

TEST(ParseLevelTest, SyntaxErrorsNameTheLine) {
    struct Case {
        const char* json;
        const char* starts;
    };
    // The rows are a missing closing brace, text after the end, no text at all and a doubled
    // comma. Even the empty text gets a line number, 1.
    const Case cases[] = {
        {R"({"level": 1, "mission": "score", "target": 500, "time": 60)", "the level is not valid JSON: "},
        {R"({"level": 1, "mission": "score", "target": 500, "time": 60} x)", "the level is not valid JSON: "},
        {"", "the level is not valid JSON: "},
        {"{\"level\": 1,\n \"mission\": \"score\",\n \"target\": 500,,\n \"time\": 60}",
         "the level is not valid JSON: "},
    };
    // Runs parallel to cases, entry by entry. The loop counts by the size of cases, so a row added
    // there needs its line here at the same place, or the loop reads past the end.
    const char* lines[] = {"(line 1)", "(line 1)", "(line 1)", "(line 3)"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].json);
        std::string error;
        EXPECT_FALSE(ParseLevel(cases[i].json, &error).has_value());
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. What follows the prefix is checked just for the line and the words "syntax
        // error".
        EXPECT_EQ(error.rfind(cases[i].starts, 0), 0u) << error;
        EXPECT_NE(error.find(lines[i]), std::string::npos) << error;
        EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
    }
    // A null error pointer is allowed.
    EXPECT_FALSE(ParseLevel("{", nullptr).has_value());
    // The lone brace above fails as syntax, while level 0 fails in the check of the fields, so
    // both ways of reporting have to cope with a null pointer.
    EXPECT_FALSE(ParseLevel(R"({"level": 0})", nullptr).has_value());
}

TEST(FormatLevelTest, ReadsBackToTheSameLevel) {
    // Written exactly as FormatLevel() writes: level, mission, then target or collect, then time,
    // with a space after each colon and comma. Another key order would parse just as well but fail
    // the comparison of the texts.
    const char* forms[] = {
        R"({"level": 1, "mission": "score", "target": 500, "time": 60})",
        R"({"level": 3, "mission": "collection", "collect": [{"kind": "DAU", "count": 20}, {"kind": "OT", "count": 15}], "time": 90})",
        R"({"level": 12, "mission": "collection", "collect": [{"kind": "NGO", "count": 7}], "time": 45})",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const auto def = ParseLevel(form, nullptr);
        ASSERT_TRUE(def.has_value());
        EXPECT_EQ(FormatLevel(*def), form);
        // Both sides are optionals and each parse makes its own list, so this comparison holds
        // only because levels are equal by the content of their lists.
        EXPECT_EQ(ParseLevel(FormatLevel(*def), nullptr), def);
    }
}

TEST(LevelDefTest, EqualityComparesListsByContent) {
    const auto a = ParseLevel(
        R"({"level": 3, "mission": "collection", "collect": [{"kind": "DAU", "count": 20}], "time": 90})", nullptr);
    auto b = ParseLevel(
        R"({"level": 3, "mission": "collection", "collect": [{"kind": "DAU", "count": 20}], "time": 90})", nullptr);
    ASSERT_TRUE(a && b);
    // Two parses of the same text give two separate lists, so the pointers differ although the
    // levels are equal. An equality that compared the pointers would fail on the next line.
    EXPECT_NE(a->collect, b->collect);
    EXPECT_EQ(*a, *b);
    (*b->collect)[0].Count = 21;
    EXPECT_FALSE(*a == *b);
}

// GameData keeps its values outside any object, so they would carry over from test to test. The
// reset before gives each test known values, and the reset after keeps what it applied away from
// the tests that follow.
class ApplyLevelTest : public ::testing::Test {
protected:
    void SetUp() override { GameData::ResetForTests(); }
    void TearDown() override { GameData::ResetForTests(); }
};

TEST_F(ApplyLevelTest, CollectionLevelSharesItsListWithGameData) {
    const auto def = ParseLevel(
        R"({"level": 3, "mission": "collection", "collect": [{"kind": "DAU", "count": 20}, {"kind": "OT", "count": 15}], "time": 90})",
        nullptr);
    ASSERT_TRUE(def.has_value());
    // Applying a collection level has to overwrite this with 0; a field skipped because the
    // mission does not use it would leave 777 behind.
    GameData::TargetScore = 777;  // left over from an earlier score level
    GameData::Keo1 = platform::Picture{"Tao"};

    ApplyLevel(*def);

    EXPECT_EQ(GameData::TimePlay, 90);
    EXPECT_EQ(GameData::Level, 3);
    EXPECT_EQ(GameData::MissionType, GameData::COLLECTION);
    EXPECT_EQ(GameData::TargetScore, 0);
    // The very list of the level, not a copy: a change made through one is seen through the other.
    EXPECT_EQ(GameData::KeoCollection.get(), def->collect.get());
    (*def->collect)[1].Count = 16;
    EXPECT_EQ((*GameData::KeoCollection)[1].Count, 16);
    // Pictures are the caller's business.
    EXPECT_EQ(GameData::Keo1.name, "Tao");
    // Still as the reset left it. ApplyLevel() writes neither picture; that is the work of
    // ApplyLevelPictures().
    EXPECT_TRUE(GameData::Keo2.empty());
}

TEST_F(ApplyLevelTest, ScoreLevelReplacesAnEarlierSelection) {
    const auto collection = ParseLevel(
        R"({"level": 3, "mission": "collection", "collect": [{"kind": "DAU", "count": 20}], "time": 90})", nullptr);
    const auto score = ParseLevel(R"({"level": 4, "mission": "score", "target": 1500, "time": 75})", nullptr);
    ASSERT_TRUE(collection && score);

    // There is no reset between the two calls, so the score level has to replace every value
    // checked below. That includes the list: its own empty one takes the place of the earlier
    // targets, which would otherwise still be there.
    ApplyLevel(*collection);
    ApplyLevel(*score);

    EXPECT_EQ(GameData::TimePlay, 75);
    EXPECT_EQ(GameData::Level, 4);
    EXPECT_EQ(GameData::MissionType, GameData::SCORE);
    EXPECT_EQ(GameData::TargetScore, 1500);
    EXPECT_EQ(GameData::KeoCollection.get(), score->collect.get());
    EXPECT_TRUE(GameData::KeoCollection->empty());
    // The match start adds boosters to TimePlay; applying a level never touches them.
    EXPECT_EQ(GameData::TimePlus, 0);
    EXPECT_FALSE(GameData::X2);
}

TEST_F(ApplyLevelTest, TargetPicturesFollowTheCollectionTargets) {
    // A score level leaves both pictures alone, a single entry sets only Keo1, and a second entry
    // sets Keo2 too. After a level with one entry, Keo2 may therefore still hold a picture from an
    // earlier level.
    const struct {
        const char* json;
        const char* keo1;
        const char* keo2;
    } cases[] = {
        {R"({"level": 1, "mission": "score", "target": 500, "time": 60})", "Old1", "Old2"},
        {R"({"level": 2, "mission": "collection", "collect": [{"kind": "HANH", "count": 9}], "time": 60})", "Hanh",
         "Old2"},
        {R"({"level": 3, "mission": "collection", "collect": [{"kind": "NGO", "count": 9}, {"kind": "DUA", "count": 4}], "time": 60})",
         "Ngo", "Dua"},
    };
    for (const auto& c : cases) {
        // Both are set afresh in each round, so a picture left by the round before cannot be
        // mistaken for one written now.
        GameData::Keo1 = platform::Picture{"Old1"};
        GameData::Keo2 = platform::Picture{"Old2"};
        ApplyLevelPictures(*ParseLevel(c.json, nullptr));
        EXPECT_EQ(GameData::Keo1.name, c.keo1) << c.json;
        EXPECT_EQ(GameData::Keo2.name, c.keo2) << c.json;
    }
    // A level put together by hand whose collect list was never filled in. The pictures then stay
    // as they are: Ngo is what the last row above wrote, so this check depends on that row staying
    // last.
    LevelDef noList;
    noList.mission = GameData::COLLECTION;
    ApplyLevelPictures(noList);
    EXPECT_EQ(GameData::Keo1.name, "Ngo");
}

}  // namespace
