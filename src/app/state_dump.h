// The state dump of an automation run: one JSON document of what the game holds.
#pragma once

#include <string>

#include "engine/engine.h"
#include "platform/json.h"

namespace app {

/// Everything a test reads: frame, screen, shared game values, the board,
/// the store, the shown objects, the sounds and the log.
platform::Json StateDump(platform::Engine& engine);
/// The board controller's values and cells, or null when no board runs.
platform::Json BoardDump(platform::Scene& scene);
/// Writes the dump to `path` through WriteFileReplacing (platform/files.h);
/// false on failure, with one sentence in `error`.
bool WriteStateDump(platform::Engine& engine, const std::string& path, std::string& error);

}  // namespace app
