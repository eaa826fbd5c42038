// Root-element rewriting for SVG pictures rasterised at their drawn size.
#include "backends/sdl/svg_size.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Finds the root tag of an SVG text, reads its attributes and writes the document out again with a
// new opening tag, copying what stands before and after that tag unchanged. FindRoot gives the
// tag's position, SvgAtSize walks the attributes from there, and Length turns the old width and
// height into numbers for a view box. The attributes are views into the caller's text, so they
// hold only while that text does. A tag that cannot be parsed gives an empty string, not a partly
// rewritten document.
struct Attribute {
    std::string_view name;
    std::string_view value;
    char quote;
};

// The cast matters because isspace is undefined for negative values, which UTF-8 bytes become
// where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

/// Position of the root element's '<', skipping the prolog, comments and
/// doctype; npos when the first element is not <svg>.
std::size_t FindRoot(std::string_view s) {
    std::size_t i = 0;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        std::string_view rest = s.substr(i);
        std::size_t end = std::string_view::npos;
        // Comments are tested before the general "<!" case, which would match them too and end at
        // the first '>' inside the comment.
        if (rest.starts_with("<!--")) {
            end = s.find("-->", i + 4);
            if (end == std::string_view::npos) return end;
            i = end + 3;
        } else if (rest.starts_with("<?")) {
            end = s.find("?>", i + 2);
            if (end == std::string_view::npos) return end;
            i = end + 2;
        } else if (rest.starts_with("<!")) {
            end = s.find('>', i + 2);
            if (end == std::string_view::npos) return end;
            i = end + 1;
        } else if (rest.starts_with("<svg") && rest.size() > 4 &&
                   (IsSpace(rest[4]) || rest[4] == '>' || rest[4] == '/')) {
            return i;
        } else {
            // Any other element ends the search, "<svg:svg" and "<svgx" included, so an <svg>
            // nested in another root is not taken.
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

/// A length attribute as a number of user units ("100", "100px"); 0 if not one.
double Length(std::string_view value) {
    std::string text(value);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return 0;
    // Whatever strtod left over is the unit: "50px" gives 50, while "10mm" and "100%" give 0.
    std::string_view unit(end);
    // "1e999" reads as infinity, which would make the view box "0 0 inf inf".
    return (unit.empty() || unit == "px") && v > 0 && std::isfinite(v) ? v : 0;
}

}  // namespace

std::string SvgAtSize(std::string_view svg, int width, int height) {
    std::size_t root = FindRoot(svg);
    if (root == std::string_view::npos) return {};

    // Read the root tag's attributes.
    std::vector<Attribute> attrs;
    std::size_t i = root + 4;
    bool selfClosing = false;
    for (;;) {
        while (i < svg.size() && IsSpace(svg[i])) ++i;
        if (i >= svg.size()) return {};
        // The loop leaves i on the closing '>' or on the '/' of "/>"; the copy of the rest of the
        // document counts from there.
        if (svg[i] == '>') break;
        if (svg.substr(i).starts_with("/>")) {
            selfClosing = true;
            break;
        }
        std::size_t nameStart = i;
        while (i < svg.size() && !IsSpace(svg[i]) && svg[i] != '=' && svg[i] != '>' && svg[i] != '/') ++i;
        std::string_view name = svg.substr(nameStart, i - nameStart);
        while (i < svg.size() && IsSpace(svg[i])) ++i;
        // An attribute needs a name and a value. A stray '/' gives an empty name and is refused
        // here.
        if (i >= svg.size() || svg[i] != '=' || name.empty()) return {};
        ++i;
        while (i < svg.size() && IsSpace(svg[i])) ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return {};
        char quote = svg[i++];
        // Only the same kind of quote closes the value, so a '>' or the other quote inside it does
        // no harm.
        std::size_t close = svg.find(quote, i);
        if (close == std::string_view::npos) return {};
        attrs.push_back({name, svg.substr(i, close - i), quote});
        i = close + 1;
    }

    std::string out(svg.substr(0, root));
    out += "<svg";
    double oldW = 0, oldH = 0;
    bool hasViewBox = false;
    for (const Attribute& a : attrs) {
        if (a.name == "width") {
            // The old size is remembered but not copied, since XML forbids the same attribute
            // twice in one tag.
            oldW = Length(a.value);
            continue;
        }
        if (a.name == "height") {
            oldH = Length(a.value);
            continue;
        }
        if (a.name == "preserveAspectRatio") continue;
        if (a.name == "viewBox") hasViewBox = true;
        out += ' ';
        out += a.name;
        out += '=';
        out += a.quote;
        out += a.value;
        out += a.quote;
    }
    // The view box keeps the drawing's old coordinates: width="100" height="50px" gives viewBox="0
    // 0 100.000000 50.000000". Without two usable lengths none is added.
    if (!hasViewBox && oldW > 0 && oldH > 0) {
        out += " viewBox=\"0 0 " + std::to_string(oldW) + ' ' + std::to_string(oldH) + '"';
    }
    out += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" preserveAspectRatio=\"none\"";
    out += selfClosing ? "/>" : ">";
    out += svg.substr(i + (selfClosing ? 2 : 1));
    return out;
}

}  // namespace platform
