// Reading, checking and applying level definitions.
#include "state/level_def.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

#include "platform/json.h"

namespace {

using platform::Json;

constexpr std::int64_t kMaxWhole = std::numeric_limits<std::int32_t>::max();

constexpr std::array<std::string_view, 6> kKindNames{"DAU", "DUA", "OT", "TAO", "HANH", "NGO"};

// ---------------------------------------------------------------------------
// Lines of the JSON tokens.
//
// nlohmann's SAX events carry no position, so a light scan of the text finds
// the line of every token that starts a value or a key, in document order.
// The SAX parser raises one event per such token in the same order, so the
// n-th event belongs to the n-th token. Past a syntax error the two may part
// ways, but the parse stops there anyway.

std::vector<std::int32_t> TokenLines(std::string_view text) {
    std::vector<std::int32_t> lines;
    std::int32_t line = 1;
    std::size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // the parser skips a byte order mark too
    auto is_delimiter = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':' || c == '{' || c == '}' ||
               c == '[' || c == ']' || c == '"';
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ':' || c == '}' || c == ']') {
            ++i;
        } else if (c == '{' || c == '[') {
            lines.push_back(line);
            ++i;
        } else if (c == '"') {
            lines.push_back(line);
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\n') ++line;  // invalid inside a string, but keep counting
                i += text[i] == '\\' ? 2 : 1;
            }
            ++i;
        } else {  // a number or a literal
            lines.push_back(line);
            while (i < text.size() && !is_delimiter(text[i])) ++i;
        }
    }
    return lines;
}

/// The 1-based line of the character at `offset`; an offset at or past the
/// end means the last line that holds anything but white space.
std::int32_t LineAt(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        offset = text.find_last_not_of(" \t\r\n");
        if (offset == std::string_view::npos) offset = 0;
    }
    return 1 + static_cast<std::int32_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// ---------------------------------------------------------------------------
// A SAX handler that builds the document and notes where things are.

class LineTrackingReader final : public platform::JsonReader {
public:
    explicit LineTrackingReader(std::string_view text) : JsonReader(text), token_lines_(TokenLines(text)) {}

    /// Parses the whole text; false with error() and error_line() set on failure.
    bool Read() {
        if (JsonReader::Read()) return true;
        // A syntax error is placed by its offset; a repeated key or a too deep
        // container by the token that was refused.
        error_line_ = fault() == Fault::Syntax ? LineAt(text(), errorOffset()) : last_line_;
        return false;
    }

    /// Line of the top-level value's first token.
    std::int32_t root_line() const { return root_line_; }
    /// Line of the value of the top-level key "levels", when the top level is an object that has it.
    std::int32_t levels_line() const { return levels_line_; }
    /// Line of the first token of each element of that "levels" value, when it is an array.
    const std::vector<std::int32_t>& element_lines() const { return element_lines_; }
    /// Line of the syntax error (or repeated key), 0 when there was none.
    std::int32_t error_line() const { return error_line_; }

private:
    void OnToken() override {
        last_line_ = next_token_ < token_lines_.size() ? token_lines_[next_token_++] : LineAt(text(), text().size());
    }

    void OnPlaced(Json& value, const Json* parent, const std::string& key) override {
        if (!parent) {
            root_line_ = last_line_;
        } else if (parent == levels_) {
            element_lines_.push_back(last_line_);
        } else if (parent == &root() && key == "levels") {
            levels_line_ = last_line_;
            if (value.is_array()) levels_ = &value;
        }
    }

    std::vector<std::int32_t> token_lines_;
    std::size_t next_token_ = 0;
    std::int32_t last_line_ = 1;  // line of the latest token
    const Json* levels_ = nullptr;

    std::int32_t root_line_ = 1;
    std::int32_t levels_line_ = 0;
    std::vector<std::int32_t> element_lines_;
    std::int32_t error_line_ = 0;
};

// ---------------------------------------------------------------------------
// Checking one level object.

/// A value as shown in a message: its JSON text, shortened when long.
std::string Shown(const Json& value) { return platform::ShownJson(value, 40); }

/// "an object", "an array", "a string" ...
std::string TypeWithArticle(const Json& value) {
    std::string name = value.type_name();
    const bool vowel = !name.empty() && std::string_view("aeiou").find(name[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + name;
}

/// The value as a whole number (clamped to the 64-bit range), or nothing
/// when it is not a whole JSON number.
std::optional<std::int64_t> Whole(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

/// Reads the whole number `object[key]` of at least 1 into `out`; on failure
/// returns the message. `unit` names what the number counts (may be empty).
std::optional<std::string> ReadPositive(const Json& object, const std::string& key, std::string_view unit,
                                        std::int32_t& out) {
    const std::string quoted = "\"" + key + "\"";
    const auto it = object.find(key);
    if (it == object.end()) return quoted + " is missing";
    const std::optional<std::int64_t> whole = Whole(*it);
    if (!whole || *whole < 1) {
        std::string message = quoted + " must be a whole number";
        if (!unit.empty()) message += " of " + std::string(unit);
        return message + " of at least 1, got " + Shown(*it);
    }
    if (*whole > kMaxWhole) return quoted + " must be at most " + std::to_string(kMaxWhole) + ", got " + Shown(*it);
    out = static_cast<std::int32_t>(*whole);
    return std::nullopt;
}

/// Checks one entry of "collect" and reads it; on failure returns the message.
std::optional<std::string> ReadCollection(const Json& entry, std::size_t index, GameData::CollectionList& out) {
    const std::string where = "\"collect\"[" + std::to_string(index) + "]";
    if (!entry.is_object())
        return where + " must be an object like {\"kind\": \"DAU\", \"count\": 20}, got " + Shown(entry);
    for (const auto& item : entry.items()) {
        if (item.key() != "kind" && item.key() != "count")
            return where + ": unknown key \"" + item.key() + "\"; an entry has only \"kind\" and \"count\"";
    }
    const auto kind = entry.find("kind");
    if (kind == entry.end()) return where + ": \"kind\" is missing";
    const auto* name = kind->get_ptr<const Json::string_t*>();
    const auto found = name ? std::find(kKindNames.begin(), kKindNames.end(), *name) : kKindNames.end();
    if (found == kKindNames.end())
        return where + ": \"kind\" must be one of \"DAU\", \"DUA\", \"OT\", \"TAO\", \"HANH\" or \"NGO\", got " +
               Shown(*kind);
    GameData::Collection collection(static_cast<GameData::KEOCOLLECTION>(found - kKindNames.begin()));
    if (auto problem = ReadPositive(entry, "count", "candies", collection.Count)) return where + ": " + *problem;
    out->push_back(collection);
    return std::nullopt;
}

/// What a level check found: the level when valid, else the message and,
/// when it could be read, the level number.
struct LevelCheck {
    std::optional<LevelDef> def;
    std::string problem;
    std::optional<std::int32_t> number;
};

LevelCheck CheckLevel(const Json& object) {
    LevelCheck check;
    auto fail = [&check](std::string problem) {
        check.problem = std::move(problem);
        return std::move(check);
    };
    if (!object.is_object())
        return fail(
            "a level must be a JSON object like {\"level\": 1, \"mission\": \"score\", \"target\": 500, "
            "\"time\": 60}, got " +
            TypeWithArticle(object));

    LevelDef def;
    // The number first, so that every later message can name the level.
    const std::optional<std::string> level_problem = ReadPositive(object, "level", "", def.level);
    if (!level_problem) check.number = def.level;

    // Unknown keys before missing ones: a misspelt key is the likelier fault.
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (key != "level" && key != "mission" && key != "target" && key != "collect" && key != "time")
            return fail("unknown key \"" + key +
                        "\"; a level has only \"level\", \"mission\", \"target\", \"collect\" and \"time\"");
    }
    if (level_problem) return fail(*level_problem);

    const auto mission = object.find("mission");
    if (mission == object.end()) return fail("\"mission\" is missing; it must be \"score\" or \"collection\"");
    if (*mission == "score") {
        def.mission = GameData::SCORE;
    } else if (*mission == "collection") {
        def.mission = GameData::COLLECTION;
    } else {
        return fail("\"mission\" must be \"score\" or \"collection\", got " + Shown(*mission));
    }

    def.collect = std::make_shared<std::vector<GameData::Collection>>();
    if (def.mission == GameData::SCORE) {
        if (object.contains("collect"))
            return fail("\"collect\" is not used by a score mission; remove it or make the mission \"collection\"");
        if (!object.contains("target")) return fail("\"target\" is missing; a score mission needs the score to reach");
        if (auto problem = ReadPositive(object, "target", "points", def.target)) return fail(*problem);
    } else {
        if (object.contains("target"))
            return fail("\"target\" is not used by a collection mission; give the counts in \"collect\" instead");
        const auto collect = object.find("collect");
        if (collect == object.end())
            return fail(
                "\"collect\" is missing; a collection mission needs one or two {\"kind\": ..., \"count\": ...} "
                "entries");
        if (!collect->is_array())
            return fail("\"collect\" must be a list of one or two {\"kind\": ..., \"count\": ...} entries, got " +
                        TypeWithArticle(*collect));
        if (collect->empty() || collect->size() > 2)
            return fail("\"collect\" must have one or two entries, got " + std::to_string(collect->size()));
        for (std::size_t i = 0; i < collect->size(); ++i) {
            if (auto problem = ReadCollection((*collect)[i], i, def.collect)) return fail(*problem);
        }
    }

    if (auto problem = ReadPositive(object, "time", "seconds", def.time)) return fail(*problem);
    check.def = std::move(def);
    return check;
}

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

}  // namespace

bool operator==(const LevelDef& a, const LevelDef& b) {
    auto entries = [](const LevelDef& d) { return d.collect ? d.collect->size() : std::size_t{0}; };
    if (a.level != b.level || a.mission != b.mission || a.target != b.target || a.time != b.time ||
        entries(a) != entries(b))
        return false;
    for (std::size_t i = 0; i < entries(a); ++i) {
        const auto& x = (*a.collect)[i];
        const auto& y = (*b.collect)[i];
        if (x.KeoCollection != y.KeoCollection || x.Count != y.Count) return false;
    }
    return true;
}

std::optional<LevelDef> ParseLevel(std::string_view json, std::string* error) {
    LineTrackingReader reader(json);
    if (!reader.Read()) {
        SetError(error, "the level " + reader.error() + " (line " + std::to_string(reader.error_line()) + ")");
        return std::nullopt;
    }
    LevelCheck check = CheckLevel(reader.root());
    if (!check.def) {
        SetError(error, check.number ? "level " + std::to_string(*check.number) + ": " + check.problem : check.problem);
        return std::nullopt;
    }
    return std::move(check.def);
}

std::optional<std::vector<LevelDef>> ParseLevelSet(std::string_view json, std::string* error) {
    LineTrackingReader reader(json);
    auto fail = [error](std::int32_t line, const std::string& message) {
        SetError(error, "line " + std::to_string(line) + ": " + message);
        return std::nullopt;
    };
    if (!reader.Read()) return fail(reader.error_line(), "the level set " + reader.error());

    const Json& root = reader.root();
    if (!root.is_object())
        return fail(reader.root_line(), "the level set must be a JSON object of the form {\"levels\": [...]}, got " +
                                            TypeWithArticle(root));
    for (const auto& item : root.items()) {
        if (item.key() != "levels")
            return fail(reader.root_line(),
                        "unknown key \"" + item.key() + "\"; the level set has only the key \"levels\"");
    }
    const auto levels = root.find("levels");
    if (levels == root.end())
        return fail(reader.root_line(), "\"levels\" is missing; the level set must be {\"levels\": [...]}");
    if (!levels->is_array())
        return fail(reader.levels_line(),
                    "\"levels\" must be a list of level objects, got " + TypeWithArticle(*levels));
    if (levels->empty()) return fail(reader.levels_line(), "\"levels\" is empty; the level set needs at least level 1");

    const std::vector<std::int32_t>& lines = reader.element_lines();
    std::vector<LevelDef> result;
    result.reserve(levels->size());
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const std::int32_t line = lines[i];
        const std::string index = "levels[" + std::to_string(i) + "]";
        LevelCheck check = CheckLevel((*levels)[i]);
        if (!check.def) {
            const std::string who = check.number ? index + " (level " + std::to_string(*check.number) + ")" : index;
            return fail(line, who + ": " + check.problem);
        }
        const std::int32_t expected = static_cast<std::int32_t>(i) + 1;
        const std::int32_t number = check.def->level;
        if (number < expected) {
            // Levels 1 to expected - 1 came before in order, so this one is a repeat.
            return fail(line, index + " is level " + std::to_string(number) + " again (first at line " +
                                  std::to_string(lines[static_cast<std::size_t>(number) - 1]) +
                                  "); levels must run 1, 2, 3, ... without duplicates");
        }
        if (number > expected) {
            const std::string missing = number == expected + 1 ? "level " + std::to_string(expected) + " is missing"
                                                               : "levels " + std::to_string(expected) + " to " +
                                                                     std::to_string(number - 1) + " are missing";
            return fail(line, index + " is level " + std::to_string(number) + " but should be level " +
                                  std::to_string(expected) + " (" + missing +
                                  "); levels must run 1, 2, 3, ... without gaps");
        }
        result.push_back(std::move(*check.def));
    }
    return result;
}

void ApplyLevel(const LevelDef& def) {
    GameData::TimePlay = def.time;
    GameData::Level = def.level;
    GameData::MissionType = def.mission;
    GameData::TargetScore = def.target;
    GameData::KeoCollection = def.collect;
}

void ApplyLevelPictures(const LevelDef& def) {
    if (def.mission != GameData::COLLECTION || !def.collect) return;
    const auto& targets = *def.collect;
    if (!targets.empty()) GameData::Keo1 = KindPicture(targets[0].KeoCollection);
    if (targets.size() == 2) GameData::Keo2 = KindPicture(targets[1].KeoCollection);
}

platform::Picture KindPicture(GameData::KEOCOLLECTION kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (kind < 0 || index >= kCandyKinds.size()) return {};
    return platform::Picture{std::string(kCandyKinds[index])};
}

std::string_view KindName(GameData::KEOCOLLECTION kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (kind < 0 || index >= kKindNames.size()) return {};
    return kKindNames[index];
}

std::string FormatLevel(const LevelDef& def) {
    std::string text = "{\"level\": " + std::to_string(def.level);
    if (def.mission == GameData::SCORE) {
        text += ", \"mission\": \"score\", \"target\": " + std::to_string(def.target);
    } else {
        text += ", \"mission\": \"collection\", \"collect\": [";
        const std::size_t entries = def.collect ? def.collect->size() : 0;
        for (std::size_t i = 0; i < entries; ++i) {
            const GameData::Collection& c = (*def.collect)[i];
            if (i > 0) text += ", ";
            text += "{\"kind\": \"" + std::string(KindName(c.KeoCollection)) +
                    "\", \"count\": " + std::to_string(c.Count) + "}";
        }
        text += "]";
    }
    text += ", \"time\": " + std::to_string(def.time) + "}";
    return text;
}

std::string FormatLevelSet(const std::vector<LevelDef>& levels) {
    std::string out = "{\"levels\": [\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        out += "  " + FormatLevel(levels[i]);
        out += i + 1 < levels.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}
