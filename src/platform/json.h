// The JSON reader the game uses for its data files, settings and records.
//
// Every JSON text from outside (the level set, a --level record, the settings
// file) is read through JsonReader, which builds the document and refuses
// what nlohmann's own parser would accept but the game must not:
//   - nesting deeper than kMaxJsonDepth (the parser, dump() and a long error
//     path all recurse, so a deep text would overflow the stack);
//   - a key repeated in one object (the parser keeps the last one silently).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

/// Deepest nesting of objects and arrays accepted; the game's files use 4.
constexpr std::size_t kMaxJsonDepth = 64;
/// Longest piece of a value echoed into a message, in bytes.
constexpr std::size_t kMaxShownJson = 80;

/// Builds a document from JSON text with the checks above. Subclasses hear of
/// every token and every placed value, in document order (the level set notes
/// the lines of its levels that way).
class JsonReader : public nlohmann::json_sax<Json> {
public:
    enum class Fault { None, Syntax, RepeatedKey, TooDeep };

    explicit JsonReader(std::string_view text) : text_(text) {}
    ~JsonReader() override = default;

    /// Parses the whole text; false with fault() and error() set on failure.
    bool Read();

    /// The document; null until Read() succeeded.
    Json& root() { return root_; }
    Fault fault() const { return fault_; }
    /// Byte offset of a syntax error in the text.
    std::size_t errorOffset() const { return errorOffset_; }
    /// What is wrong, as the rest of a sentence whose subject is the text:
    /// "is not valid JSON: ...", "repeats a key: ...", "nests ... deeper than 64".
    const std::string& error() const { return error_; }

    // nlohmann::json_sax
    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t& text) override;
    bool string(string_t& value) override;
    bool binary(binary_t& value) override;
    bool start_object(std::size_t elements) override;
    bool key(string_t& value) override;
    bool end_object() override;
    bool start_array(std::size_t elements) override;
    bool end_array() override;
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override;

protected:
    /// Once per token that starts a value or a key, before it is checked.
    virtual void OnToken() {}
    /// Once per value placed in the document: `parent` is null for the top
    /// level, and `key` names the member when the parent is an object.
    virtual void OnPlaced(Json& /*value*/, const Json* /*parent*/, const std::string& /*key*/) {}

    std::string_view text() const { return text_; }

private:
    /// Puts a new value into the open container (or at the top); never null.
    template <typename T>
    Json* Place(T&& value);
    bool Open(Json&& container);

    std::string_view text_;
    Json root_;
    std::vector<Json*> stack_;  // the open objects and arrays, innermost last; they do not move while open
    std::string key_;
    Fault fault_ = Fault::None;
    std::size_t errorOffset_ = 0;
    std::string error_;
};

/// Reads a JSON text through JsonReader; on failure returns nothing and sets
/// `error` to JsonReader::error().
std::optional<Json> ParseJson(std::string_view text, std::string& error);

/// A value's JSON text for a message, cut to `max` bytes (at a character
/// boundary, ending in "...") when longer.
std::string ShownJson(const Json& value, std::size_t max = kMaxShownJson);

}  // namespace platform
