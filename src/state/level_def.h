// Level definitions: the one-level JSON form, the level set file, and how a level reaches GameData.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"
#include "state/game_data.h"

/// One level of the world map, as a level button holds it.
///
/// JSON form, one object per level:
///   {"level": 1, "mission": "score", "target": 500, "time": 60}
///   {"level": 3, "mission": "collection",
///    "collect": [{"kind": "DAU", "count": 20}, {"kind": "OT", "count": 15}], "time": 90}
struct LevelDef {
    /// Level number; the first level is 1.
    std::int32_t level = 0;
    GameData::MISSIONTYPE mission = GameData::SCORE;
    /// Score to reach, in points, for a score mission; 0 for a collection mission.
    std::int32_t target = 0;
    /// Collection targets: one or two entries for a collection mission, an
    /// empty list for a score mission; never null once parsed. The list is
    /// shared: ApplyLevel hands this very object to GameData::KeoCollection,
    /// and the board only reads it.
    GameData::CollectionList collect;
    /// Starting value of the match clock, in seconds.
    std::int32_t time = 0;

    /// Same values (the collection lists are compared by content).
    friend bool operator==(const LevelDef& a, const LevelDef& b);
};

/// Reads one level in its JSON form. Strict: every key is required except
/// the one the other mission uses ("target" for score, "collect" for
/// collection), unknown keys and repeated keys are refused, numbers must be
/// whole and in range. On failure returns nothing and, when `error` is not
/// null, stores one sentence naming the field and what is wrong, prefixed
/// with "level N: " once the level number is known. `error` is left alone
/// on success.
std::optional<LevelDef> ParseLevel(std::string_view json, std::string* error);

/// Reads a level set file, {"levels": [ ...level objects... ]}, and checks
/// that it holds levels 1 to N (N >= 1) in order without gaps or duplicates,
/// each valid as for ParseLevel. On failure returns nothing and, when
/// `error` is not null, stores one sentence that starts with the 1-based
/// line of the offending level object's opening brace (or of the JSON syntax
/// error), then its index and level number, then what is wrong, e.g.
///   line 9: levels[7] (level 8): "time" must be a whole number of seconds of at least 1, got 0
/// Nothing is returned unless the whole set is valid.
std::optional<std::vector<LevelDef>> ParseLevelSet(std::string_view json, std::string* error);

/// Copies a level into the shared game state as a level button press does,
/// in this order: TimePlay, Level, MissionType, TargetScore, KeoCollection
/// (the same list object, not a copy). The target pictures Keo1 and Keo2 are
/// the caller's business (see ApplyLevelPictures).
void ApplyLevel(const LevelDef& def);

/// Sets the target pictures GameData::Keo1 and, for two kinds, Keo2 of a
/// collection level from its kinds (what the level card leaves there when
/// a level is started from the map); a score level changes nothing.
void ApplyLevelPictures(const LevelDef& def);

/// The candy picture of a kind: "Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo";
/// an empty picture for any other value.
platform::Picture KindPicture(GameData::KEOCOLLECTION kind);

/// The kind's name in the JSON form: "DAU", "DUA", "OT", "TAO", "HANH",
/// "NGO"; empty for any other value.
std::string_view KindName(GameData::KEOCOLLECTION kind);

/// The level in its one-line JSON form, keys in the order level, mission,
/// target or collect, time; ParseLevel reads it back to an equal level.
std::string FormatLevel(const LevelDef& def);

/// A level set in its file form, {"levels": [ ... ]} with one level per line
/// (level n on line n + 1); ParseLevelSet reads it back to equal levels.
std::string FormatLevelSet(const std::vector<LevelDef>& levels);
