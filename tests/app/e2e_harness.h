// End-to-end harness: runs the real keoburst binary headless with a script and
// reads back what it wrote (state dumps, screenshots, exit code, stderr).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <nlohmann/json.hpp>

namespace e2e {

using Json = nlohmann::json;
namespace fs = std::filesystem;

/// Path of the keoburst binary under test (set by the build).
const char* BinaryPath();
/// The game's asset folder in the source tree (set by the build).
const char* AssetDir();

/// What one run of the binary left behind.
struct Outcome {
    int exitCode = -1;       ///< exit status, or -1 when killed by a signal or the timeout
    int signal = 0;          ///< the signal that ended the process, 0 when it exited
    bool timedOut = false;   ///< the run outlived its timeout and was killed
    std::string stderrText;  ///< everything written to standard error
    std::string stdoutText;  ///< everything written to standard output
    double seconds = 0;      ///< wall-clock time of the run

    /// One line for failure messages: exit status and the first stderr lines.
    std::string Describe() const;
    /// The non-empty lines of standard error.
    std::vector<std::string> StderrLines() const;
};

/// `binary` with `args` (argv[1..]) started in the background, both output
/// streams captured into files under `workDir`. SIGKILLed (it alone) if it
/// still runs when the object goes.
class Process {
public:
    /// `env` entries ("NAME=value") replace the variables of those names.
    Process(const std::string& binary, const std::vector<std::string>& args, const fs::path& workDir,
            const std::vector<std::string>& env = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    /// Whether it has not ended yet.
    bool Running();
    /// SIGKILL, then waits for the end.
    void Kill();
    /// Waits for the end (SIGKILL once `timeout` has passed since the start)
    /// and reads what it wrote.
    Outcome Finish(std::chrono::milliseconds timeout);

private:
    fs::path outFile_, errFile_;
    std::chrono::steady_clock::time_point start_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string spawnError_;
};

/// Runs `binary` with `args` (argv[1..]) in `workDir`, capturing both output
/// streams into files under `workDir`. Kills the process (and only it) with
/// SIGKILL once `timeout` has passed. `env` entries ("NAME=value") replace
/// the variables of those names.
Outcome RunProcess(const std::string& binary, const std::vector<std::string>& args, const fs::path& workDir,
                   std::chrono::milliseconds timeout, const std::vector<std::string>& env = {});

/// A fresh folder under the system temporary folder, removed with everything
/// in it on destruction (kept when KEOBURST_E2E_KEEP is set, for debugging).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

/// An automation script built line by line: "FRAME COMMAND [ARGS]". Dump and
/// shot paths are left as placeholders and resolved per run by `Game::Play`.
class Script {
public:
    Script& Tap(std::int64_t frame, float x, float y);
    Script& Press(std::int64_t frame, const std::string& name);
    Script& Back(std::int64_t frame);
    /// A drag from (x0, y0) to (x1, y1) over `frames` frames.
    Script& Drag(std::int64_t frame, float x0, float y0, float x1, float y1, int frames);
    /// Wheel notches (positive scrolls up) where the pointer is.
    Script& Wheel(std::int64_t frame, float notches);
    /// A dump of frame `frame`, read back with `GameRun::Dump(frame)`.
    Script& Dump(std::int64_t frame);
    /// A screenshot of frame `frame`, found at `GameRun::ShotPath(frame)`.
    Script& Shot(std::int64_t frame);
    Script& Quit(std::int64_t frame);
    /// A line exactly as written (for malformed-script tests).
    Script& Raw(const std::string& line);
    /// Appends every line of `other`.
    Script& Append(const Script& other);

    /// The script text with placeholders replaced by files in `runDir`.
    std::string Text(const fs::path& runDir) const;
    /// The largest frame number named by any line, or -1 when there is none.
    std::int64_t LastFrame() const;

private:
    std::vector<std::pair<std::int64_t, std::string>> lines_;  // frame (-1 for raw lines), text
};

/// One run of the game inside a `Game`'s folder.
class GameRun {
public:
    Outcome outcome;
    fs::path dir;  ///< the run's own folder: script, dumps, shots

    int exitCode() const { return outcome.exitCode; }
    /// Whether the dump of `frame` was written.
    bool HasDump(std::int64_t frame) const;
    /// The dump of `frame`; throws with the run's stderr when it is missing.
    Json Dump(std::int64_t frame) const;
    fs::path ShotPath(std::int64_t frame) const;
};

/// A player's device: one temporary folder holding the data directory, shared
/// by every run of the binary made through it, so progress carries over from
/// one process to the next as it would for a player restarting the game.
class Game {
    TempDir temp_;  // declared first: the folder exists before dataDir is set
    int runs_ = 0;

    GameRun Start(const Script& script, const fs::path& data, const std::vector<std::string>& more,
                  std::chrono::milliseconds timeout, fs::path runDir);

public:
    /// `seed` and `clock` are passed to every run (--seed, --clock; no
    /// --clock when it is empty), and so are `args`.
    explicit Game(std::uint64_t seed = 7, std::string clock = "2026-03-14T10:00:00",
                  std::vector<std::string> args = {});

    /// Flags added to every run after the common ones (e.g. --scene, --level).
    std::vector<std::string> args;
    /// Runs pass --verbose, so that their log lines are on standard error as
    /// well as in the dumps.
    bool verbose = true;
    /// Runs pass --help-seen, so that a fresh profile's first match starts
    /// without the rules card; the card's own tests turn it off.
    bool helpSeen = true;
    /// The data directory passed with --data-dir: "data" in the game's folder
    /// unless a test points it elsewhere. It is not made before the first run.
    fs::path dataDir;
    std::uint64_t seed;
    std::string clock;
    /// The program every run starts: the build's binary unless a test runs
    /// an installed copy.
    std::string binary = BinaryPath();

    const fs::path& root() const { return temp_.path(); }
    /// The player's home folder (HOME, and XDG_CONFIG_HOME under it) for
    /// every run, so that what the game keeps for the user (screenshots)
    /// stays in the game's folder. Not made before the first run.
    fs::path home() const { return root() / "home"; }

    /// Runs `keoburst --headless --seed --clock --data-dir --script` plus `args`
    /// and `more`. Each run has its own folder for its script and dumps.
    GameRun Play(const Script& script, const std::vector<std::string>& more = {},
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));
    /// Like `Play`, but on a copy of the saved progress made for this run: the
    /// game's data directory stays as it was. Replays and look-ahead runs use
    /// it, so that every one of them starts from the same progress.
    GameRun Try(const Script& script, const std::vector<std::string>& more = {},
                std::chrono::milliseconds timeout = std::chrono::seconds(60));

    /// Writes `levels` as the level set of a copy of the game's assets (the
    /// pictures are linked, not copied) and returns its folder for --assets.
    fs::path AssetsWithLevels(const Json& levels);

    /// Puts integer `values` into the saved progress in the data directory,
    /// as an earlier session of the game would have left them.
    void SeedStore(const std::map<std::string, std::int32_t>& values);
};

// --- reading dumps -------------------------------------------------------------

/// The first shown object named `name`, or null.
const Json* FindObject(const Json& dump, std::string_view name);
/// Whether an object named `name` is shown.
bool Shown(const Json& dump, std::string_view name);
/// The text of the shown object `name`; throws when it is not shown or has no text.
std::string TextOf(const Json& dump, std::string_view name);
/// Every shown object named `name`.
std::vector<const Json*> FindObjects(const Json& dump, std::string_view name);
/// The texts of every shown object named `name` that has one, in scene order.
std::vector<std::string> TextsOf(const Json& dump, std::string_view name);

/// A rectangle in reference-frame pixels (origin top left, y down).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float CentreX() const { return x + w / 2; }
    float CentreY() const { return y + h / 2; }
};
/// The rectangle of the shown button `name`; throws when there is none.
Rect RectOf(const Json& dump, std::string_view name);
/// The enabled flag of the shown button `name`; throws when there is none.
bool EnabledOf(const Json& dump, std::string_view name);

/// Whether any log line of the dump contains `part`.
bool LogHas(const Json& dump, std::string_view part);

/// GameData.Score plus the board's pending score (0 without a board).
int ScoreWithPending(const Json& dump);

// --- the board ------------------------------------------------------------------

/// One candy of a dump's `board.cells`.
struct Cell {
    int row = 0, column = 0;
    std::string type, name, collection;
    float worldX = 0, worldY = 0, restX = 0, restY = 0;
    float screenX = 0, screenY = 0;  ///< the reference pixel that taps this candy
    /// Whether the candy stands in its cell (not falling, not gathering).
    bool AtRest() const;
};

/// Every candy on the board, row by row from the bottom; empty without a board.
std::vector<Cell> Cells(const Json& dump);
/// The groups of the board as the game's group search finds them: candies of
/// one `type` joined through any of their eight neighbours, in its search
/// order (the candy searched from first). Groups come in the order of their
/// first candy in `Cells`.
std::vector<std::vector<Cell>> Groups(const Json& dump);
/// The largest group of three or more whose candies all stand in their cells
/// (empty when there is none).
std::vector<Cell> LargestRestingGroup(const Json& dump);

/// A frame found by `FirstFrameWhere`, with its dump.
struct FoundFrame {
    std::int64_t frame = 0;
    Json dump;
};

/// One planned tap on a group.
struct PlannedTap {
    std::int64_t frame = 0;
    Cell candy;  ///< the candy tapped
    int groupSize = 0;
};

/// What `PlayByReplay` ended with.
struct ReplayResult {
    Script taps;                   ///< every tap, to add to the run's script
    std::vector<PlannedTap> plan;  ///< the same taps with what they were aimed at
    std::int64_t lastFrame = 0;    ///< the frame of the dump that met `done`
    Json lastDump;                 ///< that dump
};

/// Plays a match by deterministic replay. Tries `prefix` with a dump at frame
/// F (or takes `first`, the dump of F already made); taps the largest groups
/// that stand still and that the round's earlier removals leave in place
/// (candies move only above a removed one), spaced past the removal delay;
/// tries again from scratch with the longer script, dumping once the board has
/// settled, until `done(dump)` holds. Throws when the match ends first or
/// after `maxRounds` rounds. Every run is a `Game::Try` with `more`.
ReplayResult PlayByReplay(Game& game, const Script& prefix, const FoundFrame& first,
                          const std::function<bool(const Json&)>& done, const std::vector<std::string>& more = {},
                          int maxRounds = 40);

/// Tries `script` once (on a copy of the progress) with a dump every `step`
/// frames from `from` to `to`, and returns the first of those frames whose
/// dump satisfies `found`.
std::optional<FoundFrame> FirstFrameWhere(Game& game, const Script& script, std::int64_t from, std::int64_t to,
                                          std::int64_t step, const std::function<bool(const Json&)>& found,
                                          const std::vector<std::string>& more = {});

// --- pictures --------------------------------------------------------------------

/// Width and height of a PNG file from its IHDR chunk; nullopt when the file
/// does not start with the PNG signature and an IHDR chunk.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(const fs::path& file);

}  // namespace e2e
