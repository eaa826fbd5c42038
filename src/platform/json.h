// The JSON reader the game uses for its data files and settings.
#pragma once

#include <nlohmann/json.hpp>

namespace platform {
using Json = nlohmann::json;
}
