// The number-grid reader: the tokenizer over a table of texts, and the
// component filling its grid and log from the text resource "New".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/services.h"
#include "map_fixture.h"
#include "menu/read_txt.h"

namespace {

using number_grid::ReadNumbers;
using Values = std::vector<std::int32_t>;

struct ReadCase {
    const char* name;
    std::string text;
    Values values;
    const char* error;  ///< a part of the error, or null when the reading ends cleanly
};

TEST(NumberGridReader, ReadsTokensBetweenSeparators) {
    const ReadCase cases[] = {
        {"three bracketed rows", "[1 2 3]\n[4 5 6]\n[7 8 9]\n", {1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr},
        {"last number without a separator", "[1 2 3]\n[4 5 6]\n[7 8 9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr},
        {"empty text", "", {}, nullptr},
        {"separators only", "[ ]\n[]  \n", {}, nullptr},
        {"eleven numbers", "1 2 3 4 5 6 7 8 9 10 11\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, nullptr},
        {"carriage return stays in the token", "1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}, nullptr},
        {"carriage return after a bracket", "[1 2 3]\r\n[4 5 6]\r\n", {1, 2, 3, 4, 5, 6}, nullptr},
        {"tabs around numbers and signs", "+7 -0 \t007\t\n-12\n", {7, 0, 7, -12}, nullptr},
        {"the ends of 32 bits", "2147483647 -2147483648\n", {2147483647, -2147483647 - 1}, nullptr},
        {"one past the top", "1 2147483648 3\n", {1}, "line 1: \"2147483648\" does not fit in 32 bits"},
        {"one past the bottom", "1 -2147483649\n", {1}, "does not fit in 32 bits"},
        {"very long number", "5 99999999999999999999999999\n", {5}, "does not fit in 32 bits"},
        {"letter stops the reading", "4\n5 x6 7\n", {4, 5}, "line 2: \"x6\" is not a whole number"},
        {"comma is no separator", "1,2 3\n", {}, "\"1,2\" is not a whole number"},
        {"sign alone", "8 - 5\n", {8}, "\"-\" is not a whole number"},
        {"space between sign and digits", "[- 5]", {}, "\"-\" is not a whole number"},
        {"bad last token", "1 2 3a", {1, 2}, "\"3a\" is not a whole number"},
        {"control characters shown escaped", "1 2\t3\r\n", {1}, "\"2\\t3\\r\" is not a whole number"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const number_grid::Reading r = ReadNumbers(c.text);
        EXPECT_EQ(r.values, c.values);
        if (c.error) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        } else {
            EXPECT_EQ(r.error, "");
        }
    }
}

TEST(NumberGridReader, LongBadTokenIsCutInTheMessage) {
    const number_grid::Reading r = ReadNumbers(std::string(5000, 'z') + "\n");
    EXPECT_TRUE(r.values.empty());
    EXPECT_LT(r.error.size(), 120u);
    EXPECT_NE(r.error.find("...\""), std::string::npos);
}

/// A ReadTXT on a logic-only engine whose assets folder holds `text` as "New".
class ReadTxtTest : public menu_test::MapScreenTest {
protected:
    // ctest runs each case in its own process, in parallel: each gets its own folder.
    ReadTxtTest()
        : dir(std::filesystem::path(::testing::TempDir()) /
              ("read_txt_test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        services.texts = platform::TextAssets(dir.string());
    }
    ~ReadTxtTest() override { std::filesystem::remove_all(dir); }

    ReadTXT& Run(std::optional<std::string> text) {
        if (text) std::ofstream(dir / "New.txt", std::ios::binary) << *text;
        engine = std::make_unique<platform::Engine>(services, nullptr);
        auto& reader = engine->scene().CreateObject("ReadTXT").AddComponent<ReadTXT>();
        Step();
        return reader;
    }
    std::vector<std::string> Log() const {
        const auto& lines = services.log.Lines();
        return {lines.begin(), lines.end()};
    }
    using Grid = std::array<std::array<std::int32_t, 3>, 3>;

    std::filesystem::path dir;
};

TEST_F(ReadTxtTest, NineValuesFillTheGridRowByRowAndAreLoggedInOrder) {
    ReadTXT& r = Run("[1 2 3]\n[4 5 6]\n[7 8 9]\n");
    EXPECT_EQ(r.list, (Grid{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(r.textasset, "[1 2 3]\n[4 5 6]\n[7 8 9]\n");
}

TEST_F(ReadTxtTest, TenthAndLaterValuesOverwriteTheLastCell) {
    ReadTXT& r = Run("1 2 3 4 5 6 7 8 9 10 11\n");
    EXPECT_EQ(r.list, (Grid{{{1, 2, 3}, {4, 5, 6}, {7, 8, 11}}}));
    EXPECT_EQ(Log().size(), 11u);
    EXPECT_EQ(Log()[9], "10");
    EXPECT_EQ(Log()[10], "11");
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 2);
}

TEST_F(ReadTxtTest, EmptyTextStoresAndLogsNothing) {
    ReadTXT& r = Run("");
    EXPECT_EQ(r.list, Grid{});
    EXPECT_TRUE(Log().empty());
}

TEST_F(ReadTxtTest, MissingResourceLogsAnErrorAndLeavesTheGridAtZero) {
    ReadTXT& r = Run(std::nullopt);
    EXPECT_FALSE(r.asset.has_value());
    EXPECT_EQ(r.list, Grid{});
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(Log()[0].find("\"New\""), std::string::npos);
    EXPECT_NE(Log()[0].find("could not be read"), std::string::npos);
}

TEST_F(ReadTxtTest, BadTokenStopsTheReadingAndKeepsWhatCameBefore) {
    ReadTXT& r = Run("[1 2 3]\n[4 five 6]\n");
    EXPECT_EQ(r.list, (Grid{{{1, 2, 3}, {4, 0, 0}, {0, 0, 0}}}));
    ASSERT_EQ(Log().size(), 5u);
    EXPECT_EQ(Log()[3], "4");
    EXPECT_EQ(Log()[4],
              "text resource \"New\" line 2: \"five\" is not a whole number; reading stopped after 4 number(s)");
}

using MapReadTxtTest = menu_test::MapScreenTest;

TEST_F(MapReadTxtTest, TheMapScreenReadsTheShippedGrid) {
    OpenAgain();
    Step();
    auto* reader = Get("ReadTXT").GetComponent<ReadTXT>();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->list, (std::array<std::array<std::int32_t, 3>, 3>{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
}

}  // namespace
