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

/// The setup of match `index` of a batch, made when that match is played, so
/// that a batch of millions of matches never holds millions of setups.
using SetupAt = std::function<MatchSetup(std::size_t index)>;

/// Plays matches 0 to `count` - 1 of `setupAt` and returns their results in
/// that order, whatever `jobs` is. `jobs` <= 1 plays them in this process;
/// otherwise that many worker processes play an interleaved share each.
/// Returns false with a message in `error` when a worker fails (the match it
/// was playing is named).
bool PlayMatches(std::size_t count, const SetupAt& setupAt, int jobs, std::vector<MatchResult>& results,
                 std::string& error, const Progress& progress = {});
/// Hands each result over as it arrives, in any order (`index` is the
/// match's), instead of keeping them all: for batches too large to keep.
using ResultSink = std::function<void(std::size_t index, const MatchResult& result)>;
bool PlayMatches(std::size_t count, const SetupAt& setupAt, int jobs, const ResultSink& onResult, std::string& error,
                 const Progress& progress = {});
/// The same for setups made beforehand.
bool PlayMatches(const std::vector<MatchSetup>& setups, int jobs, std::vector<MatchResult>& results, std::string& error,
                 const Progress& progress = {});

/// The number of processors this process may run on.
int AvailableCores();

}  // namespace sim
