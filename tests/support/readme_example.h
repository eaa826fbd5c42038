// The README's examples of what a deployer writes, read from the README
// itself, so that the tests that feed them to the game's own readers fail as
// soon as an example stops being true.
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#ifndef KEOBURST_README_FILE
#error "the test target must define KEOBURST_README_FILE (the README's path)"
#endif

namespace test_support {

/// The text of the fenced block that follows the line "<!-- example: NAME -->"
/// in the README (between its ``` lines, without them). Throws, naming what
/// is missing, when there is no such marker or no whole block after it.
inline std::string ReadmeExample(const std::string& name) {
    std::ifstream in(KEOBURST_README_FILE, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + KEOBURST_README_FILE);
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string marker = "<!-- example: " + name + " -->\n";
    const auto at = readme.find(marker);
    if (at == std::string::npos) throw std::runtime_error("the README has no example marked \"" + name + "\"");
    const auto fence = readme.find("```", at + marker.size());
    const auto open = readme.find('\n', fence);
    if (fence == std::string::npos || fence != at + marker.size() || open == std::string::npos)
        throw std::runtime_error("the README's example \"" + name + "\" is not a fenced block right after its marker");
    const auto close = readme.find("\n```", open);
    if (close == std::string::npos) throw std::runtime_error("the README's example \"" + name + "\" is not closed");
    return readme.substr(open + 1, close + 1 - (open + 1));
}

}  // namespace test_support
