// Many simulated matches at once: spread over worker processes, one match at a
// time in each (the game's state is process-wide, so matches cannot share a
// process at the same time), with progress reported as results arrive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/match.h"

namespace sim {

/// Called now and then from the calling process with the matches finished so far.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

/// Plays every match of `setups` and returns their results in the same order,
/// whatever `jobs` is. `jobs` <= 1 plays them in this process; otherwise that
/// many worker processes play an interleaved share each. Returns false with
/// a message in `error` when a worker fails (the match it was playing is named).
bool PlayMatches(const std::vector<MatchSetup>& setups, int jobs, std::vector<MatchResult>& results, std::string& error,
                 const Progress& progress = {});

/// The number of processors this process may run on.
int AvailableCores();

}  // namespace sim
