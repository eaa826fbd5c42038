// The scene the drawing benchmarks draw: a board of 63 candies under texts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace render_bench {

/// Writes the pictures the scene uses into `<dir>/pictures/`: the game's
/// candy SVGs when `gameAssets` has them, simple stand-ins otherwise, and a
/// background. Returns the candy names.
std::vector<std::string> WriteAssets(const std::filesystem::path& dir, const std::filesystem::path& gameAssets);

struct CandyScene {
    std::vector<platform::SceneObject*> candies;
    std::vector<platform::TextElement*> texts;
};

/// A camera, a background canvas, a 7 x 9 grid of candies drawn at about
/// 44 pixels (scale 0.38) and 20 texts (some outlined) on a front canvas.
CandyScene BuildCandyScene(platform::Scene& scene, const std::vector<std::string>& candyNames);

}  // namespace render_bench
