// The shared values' lookups: candy templates, kinds and removal effects.
#include "state/game_data.h"

#include "engine/services.h"

// Loads the candy templates, picks the random source for a match and draws candies from it, and
// maps candy names to collection kinds and removal effects. AllLoadData has to fill the list
// before getBean can return a template, and StartMatchRandom has to run before the first draw of a
// ticketed match. The drawn candy and its name stay in GameData's static members.
void GameData::AllLoadData() { getlistIMGKEO(); }

void GameData::getlistIMGKEO() { listIMGKEO = platform::services().templates.LoadAll("Prefabs/KEO"); }

void GameData::StartMatchRandom() {
    // Drops the previous match's source first, so a match without a ticket cannot go on drawing
    // from it.
    MatchRandom.reset();
    if (TicketSeed) MatchRandom.emplace(*TicketSeed);
    TicketSeed.reset();
}

platform::Random& GameData::BoardRandom() { return MatchRandom ? *MatchRandom : platform::services().random; }

const platform::Template* GameData::getBean() {
    int index = BoardRandom().Range(0, static_cast<int>(listIMGKEO.size()));
    if (listIMGKEO.empty()) {
        platform::services().log.Write("no candy templates under Prefabs/KEO; the board cannot be filled");
        IMGKEO = nullptr;
        Name.clear();
        return nullptr;
    }
    IMGKEO = listIMGKEO[static_cast<std::size_t>(index)];
    Name = IMGKEO->name();
    return IMGKEO;
}

GameData::KEOCOLLECTION GameData::getKeoCollection(std::string_view name) {
    if (name == "Hanh") return HANH;
    if (name == "Ngo") return NGO;
    if (name == "Tao") return TAO;
    if (name == "Ot") return OT;
    if (name == "Dau") return DAU;
    // "Dua" has no test of its own: it ends here together with every unmatched name. Matching is
    // case-sensitive, so "DAU" gives DUA too.
    return DUA;
}

std::string_view GameData::EffectPath(std::string_view type) {
    if (type == "Tao") return "EF/explosionRed";
    if (type == "Ot") return "EF/explosionGreen";
    if (type == "Dau") return "EF/explosionPink";
    if (type == "Ngo") return "EF/explosionYellow";
    if (type == "Hanh") return "EF/explosionYellow";
    if (type == "Dua") return "EF/explosionGreen";
    // An unknown name gets the same effect as "Tao", so the path is never empty.
    return "EF/explosionRed";
}

const platform::Template* GameData::loadEF(std::string_view type) {
    auto path = EffectPath(type);
    const platform::Template* t = platform::services().templates.Load(path);
    if (!t) platform::services().log.Write("removal effect \"" + std::string(path) + "\" is missing");
    return t;
}

void GameData::ResetForTests() {
    TestGame = false;
    FirstStart = true;
    Gold = 0;
    NextLevel = false;
    Mute = false;
    TimePlay = TimePlus = 0;
    X2 = false;
    Level = FinalLevel = 0;
    MissionType = COLLECTION;
    TargetScore = 0;
    KeoCollection.reset();
    NumKeo1 = NumKeo2 = 0;
    Keo1 = Keo2 = {};
    TypePlay = MaxRow = 0;
    IMGKEO = nullptr;
    TargetCombo = {};
    Score = BaseScore = 0;
    Name.clear();
    vecReset = {0, 0, 0};
    KeoScale = {0.38f, 0.38f, 0.38f};
    ScreenShot.reset();
    TicketSeed.reset();
    MatchRandom.reset();
    // After this getBean has nothing to return until AllLoadData runs again.
    listIMGKEO.clear();
}
