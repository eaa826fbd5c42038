// The remote record reader: keys by exact name, defaults for missing keys,
// and whole-record failure on a wrong kind of value.
#include <gtest/gtest.h>

#include <string>

#include "ads/remote_record.h"
#include "support/readme_example.h"

namespace {

TEST(ReadData, FillsEveryFieldByItsExactName) {
    std::string error;
    // Two keys go beyond the fields. "appid" differs from "AppId" only in case and holds a number,
    // so a reader that ignored case would fail the record or lose "app". "Extra" shows that an
    // unknown key may hold a value of another kind.
    auto d = ReadData(R"({"AppId": "app", "Banner": "b", "Inters": "i", "Video": "v", "TitlePopUp": "T",
        "DescpPopUp": "D", "BtnTxt": "Go", "ImagePopUp": "https://x.test/i.png", "GamecurrentVersionIs": "2.0",
        "DoesShowPopUp": "Yes", "NewGameURL": "org.other.Game", "CurrentBtnNumber": 3, "OtherURL": "https://x.test",
        "MaxForRandom": 10, "MinForRandom": -4, "LimitNumber": 2147483647, "Extra": {"deep": [1, [2, [3]]]},
        "appid": 7})",
                      error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->AppId, "app");
    EXPECT_EQ(d->Video, "v");
    EXPECT_EQ(d->ImagePopUp, "https://x.test/i.png");
    EXPECT_EQ(d->NewGameURL, "org.other.Game");
    EXPECT_EQ(d->CurrentBtnNumber, 3);
    EXPECT_EQ(d->MinForRandom, -4);
    // The largest signed 32-bit value still fits; one more is refused in the failure table below.
    EXPECT_EQ(d->LimitNumber, 2147483647);
}

// The README's record is one the reader takes, and it shows every key.
TEST(ReadData, TheReadmesExampleGivesEveryField) {
    std::string error;
    auto d = ReadData(test_support::ReadmeExample("remote-record"), error);
    ASSERT_TRUE(d) << error;
    // Pointers to the members let one loop cover the text keys. has_value() comes first because
    // reading an empty optional is undefined, and && stops there.
    for (const auto* text : {&d->AppId, &d->Banner, &d->Inters, &d->Video, &d->TitlePopUp, &d->DescpPopUp, &d->BtnTxt,
                             &d->ImagePopUp, &d->GamecurrentVersionIs, &d->DoesShowPopUp, &d->NewGameURL, &d->OtherURL})
        EXPECT_TRUE(text->has_value() && !(*text)->empty()) << "the example leaves out a text key";
    EXPECT_EQ(d->DoesShowPopUp, "Yes");
    EXPECT_EQ(d->CurrentBtnNumber, 1) << "the example's button names another game's store page";
    // 1 to 10 drawn, shown at 3 or under: as the README says, 3 starts of 10.
    EXPECT_EQ(d->MaxForRandom, 1);
    // The draw runs from MaxForRandom up to but not including MinForRandom, so 1 and 11 give 1 to
    // 10.
    EXPECT_EQ(d->MinForRandom, 11);
    EXPECT_EQ(d->LimitNumber, 3);
}

TEST(ReadData, MissingKeysLeaveNoValueAndZero) {
    std::string error;
    auto d = ReadData(R"({"TitlePopUp": "", "DoesShowPopUp": "Yes"})", error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->TitlePopUp, "") << "an empty text is a value";
    EXPECT_FALSE(d->AppId.has_value());
    EXPECT_FALSE(d->GamecurrentVersionIs.has_value());
    EXPECT_EQ(d->CurrentBtnNumber, 0);
    // A failed read would not equal Data{}, so this checks both that an empty object is accepted
    // and that the fields keep their defaults.
    EXPECT_EQ(ReadData("{}", error), Data{});
}

TEST(ReadData, ABodyThatIsNotARecordFailsWithAReason) {
    // Three bodies do not parse, two parse to something other than an object, and the rest hold a
    // wrong value under a known key. A whole number out of range is quoted itself, while a wrong
    // kind, 1.5 included, is named by its JSON type.
    const struct {
        const char* body;
        const char* reason;
    } cases[] = {
        {"{\"AppId\": ", "the body is not valid JSON"},
        {"<html><body>Service unavailable</body></html>", "the body is not valid JSON"},
        {"", "the body is not valid JSON"},
        {"[1, 2]", "the body must be one JSON object, got array"},
        {"\"Yes\"", "the body must be one JSON object, got string"},
        {R"({"AppId": 12})", "\"AppId\" must be a text, got number"},
        {R"({"Banner": null})", "\"Banner\" must be a text, got null"},
        {R"({"OtherURL": ["https://x.test"]})", "\"OtherURL\" must be a text, got array"},
        {R"({"CurrentBtnNumber": "2"})", "\"CurrentBtnNumber\" must be a whole number of 32 bits, got string"},
        {R"({"CurrentBtnNumber": 1.5})", "\"CurrentBtnNumber\" must be a whole number of 32 bits, got number"},
        {R"({"LimitNumber": 2147483648})", "\"LimitNumber\" must be a whole number of 32 bits, got 2147483648"},
        {R"({"MinForRandom": -2147483649})", "\"MinForRandom\" must be a whole number of 32 bits, got -2147483649"},
        {R"({"MaxForRandom": {}})", "\"MaxForRandom\" must be a whole number of 32 bits, got object"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadData(c.body, error)) << c.body;
        // rfind from position 0 matches only at the start, so the reason must open the message and
        // more detail may follow it.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.body << " gave: " << error;
    }
}

TEST(ReadData, DeepOrRepeatedValuesAreRefusedWholesale) {
    // The brackets balance and sit under a key the reader does not use, so the refusal comes from
    // the depth and not from the syntax.
    const std::string deep =
        "{\"Extra\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"AppId\": \"a\"}";
    std::string error;
    EXPECT_FALSE(ReadData(deep, error));
    EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
    EXPECT_FALSE(ReadData(R"({"AppId": "a", "AppId": "b"})", error));
    EXPECT_NE(error.find("repeats a key"), std::string::npos) << error;
    // The record, "Extra" and three arrays make five levels, which are accepted.
    auto shallow = ReadData(R"({"Extra": {"deep": [1, [2, [3]]]}, "AppId": "a"})", error);
    ASSERT_TRUE(shallow) << error;
    EXPECT_EQ(shallow->AppId, "a");
}

}  // namespace
