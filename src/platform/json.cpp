// The checked JSON reader: depth guard, repeated keys, short messages.
#include "platform/json.h"

#include <cstdio>

namespace platform {

namespace {

/// `text` cut to `max` bytes at a UTF-8 character boundary, ending in "...".
std::string Cut(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    std::size_t cut = max > 3 ? max - 3 : 0;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

/// `text` safe to put into a log line or a message: a byte that is not part
/// of well-formed UTF-8, or a control character (C0, DEL), as \xHH; a C1
/// control or a line or paragraph separator as \uHHHH. Everything else as it is.
std::string Printable(std::string_view text) {
    std::string out;
    char code[8];
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = b < 0x80             ? 1
                             : (b & 0xE0) == 0xC0 ? 2
                             : (b & 0xF0) == 0xE0 ? 3
                             : (b & 0xF8) == 0xF0 ? 4
                                                  : 0;
        char32_t point = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (length > 1 && (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)))
            length = 0;
        if (length == 0 || (length == 1 && (b < 0x20 || b == 0x7f))) {
            std::snprintf(code, sizeof code, "\\x%02X", b);
            out += code;
            ++i;
            continue;
        }
        if ((point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029) {
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(point));
            out += code;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace

template <typename T>
Json* JsonReader::Place(T&& value) {
    OnToken();
    Json* added = nullptr;
    const Json* parent = stack_.empty() ? nullptr : stack_.back();
    if (!parent) {
        root_ = Json(std::forward<T>(value));
        added = &root_;
    } else if (stack_.back()->is_array()) {
        stack_.back()->push_back(Json(std::forward<T>(value)));
        added = &stack_.back()->back();
    } else {
        added = &(*stack_.back())[key_];
        *added = Json(std::forward<T>(value));
    }
    OnPlaced(*added, parent, key_);
    return added;
}

bool JsonReader::Open(Json&& container) {
    if (stack_.size() >= kMaxJsonDepth) {
        OnToken();
        fault_ = Fault::TooDeep;
        error_ = "nests objects and arrays deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    stack_.push_back(Place(std::move(container)));
    return true;
}

bool JsonReader::Read() {
    if (Json::sax_parse(text_.begin(), text_.end(), this)) return true;
    if (fault_ == Fault::None) {
        fault_ = Fault::Syntax;
        error_ = "is not valid JSON";
    }
    // What was built so far is of no use, and a half-built document is not
    // to be handed out.
    root_ = nullptr;
    return false;
}

bool JsonReader::null() { return Place(nullptr) != nullptr; }
bool JsonReader::boolean(bool value) { return Place(value) != nullptr; }
bool JsonReader::number_integer(number_integer_t value) { return Place(value) != nullptr; }
bool JsonReader::number_unsigned(number_unsigned_t value) { return Place(value) != nullptr; }
bool JsonReader::number_float(number_float_t value, const string_t& /*text*/) { return Place(value) != nullptr; }
bool JsonReader::string(string_t& value) { return Place(std::move(value)) != nullptr; }

bool JsonReader::binary(binary_t& /*value*/) {
    // Text JSON has no binary values; the parser never calls this.
    fault_ = Fault::Syntax;
    error_ = "is not valid JSON: binary values are not part of JSON text";
    return false;
}

bool JsonReader::start_object(std::size_t /*elements*/) { return Open(Json::object()); }
bool JsonReader::start_array(std::size_t /*elements*/) { return Open(Json::array()); }

bool JsonReader::key(string_t& value) {
    OnToken();
    if (stack_.back()->contains(value)) {
        fault_ = Fault::RepeatedKey;
        error_ = "repeats a key: " + ShownJson(Json(value)) + " appears twice in the same object";
        return false;
    }
    key_ = std::move(value);
    return true;
}

bool JsonReader::end_object() {
    stack_.pop_back();
    return true;
}

bool JsonReader::end_array() {
    stack_.pop_back();
    return true;
}

bool JsonReader::parse_error(std::size_t position, const std::string& /*lastToken*/,
                             const nlohmann::detail::exception& ex) {
    fault_ = Fault::Syntax;
    // The position is one past the character that gave the error away.
    errorOffset_ = position > 0 ? position - 1 : 0;
    std::string_view what = ex.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error while ..."
    if (auto column = what.find(", column "); column != std::string_view::npos) {
        if (auto colon = what.find(": ", column); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    } else if (auto bracket = what.find("] "); bracket != std::string_view::npos) {
        what.remove_prefix(bracket + 2);
    }
    // The parser quotes the last token it read, which may be long and hold
    // any byte of the text.
    error_ = "is not valid JSON: " + Cut(Printable(what), 2 * kMaxShownJson);
    return false;
}

std::optional<Json> ParseJson(std::string_view text, std::string& error) {
    JsonReader reader(text);
    if (!reader.Read()) {
        error = reader.error();
        return std::nullopt;
    }
    return std::move(reader.root());
}

std::string ShownJson(const Json& value, std::size_t max) {
    return Cut(Printable(value.dump(-1, ' ', false, Json::error_handler_t::replace)), max);
}

}  // namespace platform
