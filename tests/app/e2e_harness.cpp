// End-to-end harness: process runs, temporary folders, scripts, dump readers
// and the deterministic replay that plays a match through the real binary.
#include "e2e_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "backends/sqlite/sqlite_store.h"
#include "board/rules.h"
#include "platform/log.h"

// The Process constructor filters this list to build the child's environment. The declaration has
// to stand here, outside the namespace, so that it refers to the C library's global variable.
extern char** environ;

namespace e2e {

namespace {

// Scripts are built before the folder of their run exists, so dump and shot lines hold this mark
// until Script::Text puts the real folder in its place.
constexpr const char* kRunPlaceholder = "@RUN@";

// A missing or unreadable file gives an empty string rather than an error, so callers that must
// tell the two apart check for existence first, as GameRun::Dump does.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
    // Truncation drops earlier content, so a rewritten file never keeps the tail of a longer one.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Output is buffered, so a full disk may show up only when the bytes are pushed out. Flushing
    // before the check turns that into an exception here.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::string FrameText(std::int64_t frame) { return std::to_string(frame); }

// Fixed notation with six decimals keeps exponents out of script lines: 0.5 becomes "0.500000".
std::string FloatText(float v) {
    std::ostringstream s;
    s.precision(6);
    s << std::fixed << v;
    return s.str();
}

}  // namespace

const char* BinaryPath() { return KEOBURST_BIN; }
const char* AssetDir() { return KEOBURST_E2E_ASSET_DIR; }

// --- processes ---------------------------------------------------------------------

std::vector<std::string> Outcome::StderrLines() const {
    // Blank lines are dropped, so the count that Describe gives covers only lines with text.
    std::vector<std::string> lines;
    std::istringstream in(stderrText);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Outcome::Describe() const {
    // The order of the tests matters: a run stopped by the timeout normally also carries the
    // SIGKILL from Kill, and it should read as "timed out", not as a signal.
    std::string text = timedOut ? "timed out"
                       : signal ? "killed by signal " + std::to_string(signal)
                                : "exit " + std::to_string(exitCode);
    auto lines = StderrLines();
    // At most eight lines are quoted to keep failure messages short. With 11 lines on stderr, the
    // first eight appear, followed by "(3 more lines)".
    for (std::size_t i = 0; i < lines.size() && i < 8; ++i) text += "\n  stderr: " + lines[i];
    if (lines.size() > 8) text += "\n  stderr: ... (" + std::to_string(lines.size() - 8) + " more lines)";
    return text;
}

// Starts the child at once and sends its output to files in workDir, which must already exist. The
// child still runs in the caller's current directory. A failed start does not throw: it leaves
// pid_ at -1 and a message that Finish hands back as stderr text.
Process::Process(const std::string& binary, const std::vector<std::string>& args, const fs::path& workDir,
                 const std::vector<std::string>& overrides)
    : outFile_(workDir / "stdout.txt"), errFile_(workDir / "stderr.txt"), start_(std::chrono::steady_clock::now()) {
    std::vector<std::string> argvText{binary};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of argvText, so that vector must not grow or change
    // until posix_spawn has returned.
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // No display for the child: a headless run must not need one.
    std::vector<std::string> own = overrides;
    std::vector<char*> env;
    auto overridden = [&](const char* entry) {
        for (const std::string& o : overrides) {
            // The compared prefix includes the equals sign, so whole names are matched: "HOME=/x"
            // gives a length of 5, which replaces "HOME=/root" but leaves "HOMEPAGE=..." alone.
            const std::size_t eq = o.find('=') + 1;
            if (std::strncmp(entry, o.c_str(), eq) == 0) return true;
        }
        return false;
    };
    // Inherited entries that an override replaces are left out, because a name listed twice would
    // leave it to the child which value it sees.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 && !overridden(*e))
            env.push_back(*e);
    // The environment array needs writable char pointers, which the const overrides cannot give,
    // hence the copy in own. It must outlive the spawn call.
    for (std::string& o : own) env.push_back(o.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as standard input, a child that reads from it gets end of file instead of
    // waiting on the terminal of the test run.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files are used rather than pipes so that a child with much output cannot block on a full
    // pipe while Finish is only polling for its end.
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns the error number itself instead of setting errno, so the result is what
    // strerror gets below. The path is used as given, with no search through PATH.
    const int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        spawnError_ = "cannot start " + binary + ": " + std::strerror(spawned);
    }
}

Process::~Process() {
    // An object dropped before Finish has seen the end would leave the child running, so it is
    // killed and reaped here.
    if (pid_ > 0 && !ended_) Kill();
}

// Polls without blocking. The poll that sees the end also reaps the child and stores its status,
// after which ended_ keeps every method from waiting on or signalling a process id the system may
// have given to another process.
bool Process::Running() {
    if (pid_ <= 0 || ended_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return !ended_;
}

void Process::Kill() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGKILL);
    // The wait after SIGKILL collects the status and leaves no zombie. A signal arriving in the
    // test process can interrupt it, so EINTR means try again.
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
}

// Waits for the end, then gathers status and output. The timeout counts from construction, not
// from this call, so time the caller spends in between is used up too.
Outcome Process::Finish(std::chrono::milliseconds timeout) {
    Outcome o;
    // The child never started, so there are no output files of this run to read; only the start
    // error is reported.
    if (pid_ <= 0) {
        o.stderrText = spawnError_;
        return o;
    }
    while (Running()) {
        if (std::chrono::steady_clock::now() - start_ > timeout) {
            Kill();
            o.timedOut = true;
            break;
        }
        // A short sleep keeps the poll from using a full core, at the price of about 2 ms of extra
        // measured time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // A child can exit by itself between the last poll and Kill. The timedOut test keeps that exit
    // code out, so a late run is not taken for a normal one.
    if (!o.timedOut && WIFEXITED(status_)) o.exitCode = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) o.signal = WTERMSIG(status_);
    // The output is read only after the child has ended, so all it wrote is there, including the
    // partial output of a run that was killed.
    o.stdoutText = ReadAll(outFile_);
    o.stderrText = ReadAll(errFile_);
    return o;
}

Outcome RunProcess(const std::string& binary, const std::vector<std::string>& args, const fs::path& workDir,
                   std::chrono::milliseconds timeout, const std::vector<std::string>& overrides) {
    // The temporary Process lives until Finish has returned, by which time the child is reaped and
    // the destructor has nothing to kill.
    return Process(binary, args, workDir, overrides).Finish(timeout);
}

// --- temporary folders -------------------------------------------------------------

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would land directly under the root.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/keoburst-e2e-XXXXXX";
    // mkdtemp replaces the X characters inside pattern itself, so path_ may be taken from it only
    // after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // Setting this variable to any value, even an empty one, keeps the folder for inspection after
    // a failure.
    if (std::getenv("KEOBURST_E2E_KEEP")) return;
    // Errors are collected in ec and ignored, since a destructor must not throw. Each folder gets
    // its permissions back before the iterator advances, because that is when it is entered. Links
    // are passed over so that their targets outside the folder keep their permissions.
    std::error_code ec;
    // Undo any permission changes a test made so that removal can go in.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
}

// --- scripts -------------------------------------------------------------------------

Script& Script::Tap(std::int64_t frame, float x, float y) {
    // Each entry pairs the frame with the finished text. The number is kept apart only for
    // LastFrame; Text writes the lines in the order they were added, without sorting.
    lines_.emplace_back(frame, FrameText(frame) + " tap " + FloatText(x) + " " + FloatText(y));
    return *this;
}

Script& Script::Press(std::int64_t frame, const std::string& name) {
    lines_.emplace_back(frame, FrameText(frame) + " press " + name);
    return *this;
}

Script& Script::Drag(std::int64_t frame, float x0, float y0, float x1, float y1, int frames) {
    lines_.emplace_back(frame, FrameText(frame) + " drag " + FloatText(x0) + " " + FloatText(y0) + " " + FloatText(x1) +
                                   " " + FloatText(y1) + " " + std::to_string(frames));
    return *this;
}

Script& Script::Wheel(std::int64_t frame, float notches) {
    lines_.emplace_back(frame, FrameText(frame) + " wheel " + FloatText(notches));
    return *this;
}

Script& Script::Back(std::int64_t frame) {
    lines_.emplace_back(frame, FrameText(frame) + " back");
    return *this;
}

Script& Script::Dump(std::int64_t frame) {
    // The file name is built from the frame just as GameRun::HasDump and GameRun::Dump build it,
    // so all three must change together. Shot and ShotPath are tied in the same way.
    lines_.emplace_back(frame, FrameText(frame) + " dump " + kRunPlaceholder + "/dump-" + FrameText(frame) + ".json");
    return *this;
}

Script& Script::Shot(std::int64_t frame) {
    lines_.emplace_back(frame, FrameText(frame) + " shot " + kRunPlaceholder + "/shot-" + FrameText(frame) + ".png");
    return *this;
}

Script& Script::Quit(std::int64_t frame) {
    lines_.emplace_back(frame, FrameText(frame) + " quit");
    return *this;
}

Script& Script::Raw(const std::string& line) {
    // The line is not parsed, so it is stored with frame -1 and does not count in LastFrame. The
    // run folder mark is still replaced in it.
    lines_.emplace_back(-1, line);
    return *this;
}

Script& Script::Append(const Script& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
    return *this;
}

// The same script can be rendered for several run folders, since the replacement works on a copy
// of each line. This is what lets a look-ahead run and a real run share one script.
std::string Script::Text(const fs::path& runDir) const {
    std::string out;
    const std::string dir = runDir.string();
    for (const auto& [frame, line] : lines_) {
        std::string text = line;
        for (auto at = text.find(kRunPlaceholder); at != std::string::npos; at = text.find(kRunPlaceholder))
            text.replace(at, std::strlen(kRunPlaceholder), dir);
        out += text + "\n";
    }
    return out;
}

std::int64_t Script::LastFrame() const {
    // This start value is also the answer for a script that is empty or holds only raw lines.
    std::int64_t last = -1;
    for (const auto& line : lines_) last = std::max(last, line.first);
    return last;
}

// --- runs --------------------------------------------------------------------------

bool GameRun::HasDump(std::int64_t frame) const { return fs::exists(dir / ("dump-" + FrameText(frame) + ".json")); }

// The run's outcome goes into the error message because a missing dump often means that the game
// stopped early, and its exit state and stderr tell why.
Json GameRun::Dump(std::int64_t frame) const {
    const fs::path file = dir / ("dump-" + FrameText(frame) + ".json");
    if (!fs::exists(file))
        throw std::runtime_error("the run wrote no dump of frame " + FrameText(frame) + " (" + outcome.Describe() +
                                 ")");
    // Parsing with exceptions off gives a discarded value for bad input, so the error can name the
    // file.
    Json doc = Json::parse(ReadAll(file), nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error("the dump " + file.string() + " is not valid JSON");
    return doc;
}

fs::path GameRun::ShotPath(std::int64_t frame) const { return dir / ("shot-" + FrameText(frame) + ".png"); }

Game::Game(std::uint64_t seed_, std::string clock_, std::vector<std::string> args_)
    : args(std::move(args_)), dataDir(temp_.path() / "data"), seed(seed_), clock(std::move(clock_)) {}

// The common path of Play and Try: it writes the script, builds the command line, runs the binary
// and returns the outcome with its folder. The caller must have created runDir.
GameRun Game::Start(const Script& script, const fs::path& data, const std::vector<std::string>& more,
                    std::chrono::milliseconds timeout, fs::path runDir) {
    GameRun run;
    run.dir = std::move(runDir);
    const fs::path scriptFile = run.dir / "script.txt";
    WriteAll(scriptFile, script.Text(run.dir));

    std::vector<std::string> argv{"--headless",  "--seed",   std::to_string(seed), "--data-dir",
                                  data.string(), "--script", scriptFile.string()};
    if (!clock.empty()) argv.insert(argv.end(), {"--clock", clock});
    if (verbose) argv.push_back("--verbose");
    if (helpSeen) argv.push_back("--help-seen");
    // The game's standing arguments come before those of the single run, and both follow the ones
    // the harness sets.
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), more.begin(), more.end());
    // Home and config folder are pointed into the harness's own home, so a run neither reads nor
    // changes the settings of the user who starts the tests.
    fs::create_directories(home());
    run.outcome = RunProcess(binary, argv, run.dir, timeout,
                             {"HOME=" + home().string(), "XDG_CONFIG_HOME=" + (home() / ".config").string()});
    if (std::getenv("KEOBURST_E2E_TRACE"))
        std::fprintf(stderr, "[e2e] %s: up to frame %lld, %.2f s, %s\n", run.dir.filename().c_str(),
                     static_cast<long long>(script.LastFrame()), run.outcome.seconds,
                     run.outcome.timedOut ? "timed out" : ("exit " + std::to_string(run.outcome.exitCode)).c_str());
    return run;
}

// Runs on the real dataDir, so what the game saves is there for the next Play or Try.
GameRun Game::Play(const Script& script, const std::vector<std::string>& more, std::chrono::milliseconds timeout) {
    // Play, Try and AssetsWithLevels share one counter, so Play, Try, Play gives run-1, try-2,
    // run-3, and the numbers show the order of events.
    const fs::path dir = root() / ("run-" + std::to_string(++runs_));
    fs::create_directories(dir);
    return Start(script, dataDir, more, timeout, dir);
}

// Runs on a copy of the saved data, so a look-ahead starts from the current progress without
// changing it. Before the first Play or SeedStore there may be no data folder, and then the copy
// is skipped.
GameRun Game::Try(const Script& script, const std::vector<std::string>& more, std::chrono::milliseconds timeout) {
    const fs::path dir = root() / ("try-" + std::to_string(++runs_));
    fs::create_directories(dir);
    const fs::path data = dir / "data";
    if (fs::exists(dataDir)) fs::copy(dataDir, data, fs::copy_options::recursive);
    GameRun run = Start(script, data, more, timeout, dir);
    // A look-ahead run's folder is of no use once its dumps are read.
    std::error_code ec;
    fs::remove_all(data, ec);
    return run;
}

// Builds an asset folder that differs from the real one only in its levels, using links instead of
// copies for the rest.
fs::path Game::AssetsWithLevels(const Json& levels) {
    const fs::path dir = root() / ("assets-" + std::to_string(++runs_));
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(AssetDir())) {
        // A link under this name would make the write below go through it and overwrite the real
        // levels file.
        if (entry.path().filename() == "levels.json") continue;
        // Targets must be absolute, because a relative link is resolved from the folder that holds
        // the link, not from the current directory.
        fs::create_symlink(fs::absolute(entry.path()), dir / entry.path().filename());
    }
    WriteAll(dir / "levels.json", levels.dump(1));
    return dir;
}

// Writes the values through the game's own store class into the file in dataDir. Call it between
// runs, so that the next one starts with them.
void Game::SeedStore(const std::map<std::string, std::int32_t>& values) {
    platform::Log log;
    log.SetQuiet(true);
    fs::create_directories(dataDir);
    auto store = platform::SqliteStore::Open(dataDir / "progress.db", log);
    // A store that does not persist would take the values and lose them, and the test would then
    // fail far from the cause.
    if (!store->Persistent()) throw std::runtime_error("cannot seed the saved progress in " + dataDir.string());
    for (const auto& [key, value] : values) store->SetInt(key, value);
    store->Flush();
}

// --- reading dumps -------------------------------------------------------------------

const Json* FindObject(const Json& dump, std::string_view name) {
    for (const auto& o : dump.at("objects"))
        if (o.at("name").get<std::string>() == name) return &o;
    return nullptr;
}

bool Shown(const Json& dump, std::string_view name) { return FindObject(dump, name) != nullptr; }

std::vector<const Json*> FindObjects(const Json& dump, std::string_view name) {
    std::vector<const Json*> out;
    for (const auto& o : dump.at("objects"))
        if (o.at("name").get<std::string>() == name) out.push_back(&o);
    return out;
}

// Objects of that name without a text are skipped, so the result can be shorter than that of
// FindObjects and its positions need not match.
std::vector<std::string> TextsOf(const Json& dump, std::string_view name) {
    std::vector<std::string> out;
    for (const Json* o : FindObjects(dump, name))
        if (o->contains("text")) out.push_back(o->at("text").get<std::string>());
    return out;
}

namespace {

// Turns a missing object or field into an error that names it, instead of a bare JSON exception.
// The result is a reference into the dump.
const Json& Require(const Json& dump, std::string_view name, const char* field) {
    const Json* o = FindObject(dump, name);
    if (!o)
        throw std::runtime_error("no shown object named \"" + std::string(name) + "\" at frame " +
                                 dump.at("frame").dump());
    if (!o->contains(field))
        throw std::runtime_error("the object \"" + std::string(name) + "\" has no " + field + " in the dump");
    return o->at(field);
}

}  // namespace

std::string TextOf(const Json& dump, std::string_view name) { return Require(dump, name, "text").get<std::string>(); }

Rect RectOf(const Json& dump, std::string_view name) {
    const Json& r = Require(dump, name, "rect");
    return {r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(), r.at(3).get<float>()};
}

bool EnabledOf(const Json& dump, std::string_view name) { return Require(dump, name, "enabled").get<bool>(); }

bool LogHas(const Json& dump, std::string_view part) {
    for (const auto& line : dump.at("log"))
        if (line.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// Adds the points still on the board to the score already booked: 1200 in game_data and 300 on the
// board give 1500. Without a board only the booked score counts.
int ScoreWithPending(const Json& dump) {
    int score = dump.at("game_data").at("Score").get<int>();
    const Json& board = dump.at("board");
    if (!board.is_null()) score += board.at("Score").get<int>();
    return score;
}

// --- the board -----------------------------------------------------------------------

bool Cell::AtRest() const { return std::abs(worldX - restX) < 1e-4f && std::abs(worldY - restY) < 1e-4f; }

// Flattens the grid row by row. Empty places are left out, so a cell's index in the result says
// nothing about its place; row and column do.
std::vector<Cell> Cells(const Json& dump) {
    std::vector<Cell> out;
    const Json& board = dump.at("board");
    if (board.is_null()) return out;
    const Json& rows = board.at("cells");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Json& j = rows[r][c];
            if (j.is_null()) continue;
            Cell cell;
            cell.row = static_cast<int>(r);
            cell.column = static_cast<int>(c);
            cell.type = j.at("type").get<std::string>();
            cell.name = j.at("name").get<std::string>();
            cell.collection = j.at("collection").get<std::string>();
            cell.worldX = j.at("world").at(0).get<float>();
            cell.worldY = j.at("world").at(1).get<float>();
            cell.restX = j.at("rest").at(0).get<float>();
            cell.restY = j.at("rest").at(1).get<float>();
            // A cell without a screen position keeps the default coordinates of Cell.
            if (!j.at("screen").is_null()) {
                cell.screenX = j.at("screen").at(0).get<float>();
                cell.screenY = j.at("screen").at(1).get<float>();
            }
            out.push_back(std::move(cell));
        }
    }
    return out;
}

// A group counts only with three or more cells, all at rest. The comparison is strict, so of
// equally large groups the first found stays. The result is empty when none qualifies.
std::vector<Cell> LargestRestingGroup(const Json& dump) {
    std::vector<Cell> best;
    for (auto& g : Groups(dump))
        if (g.size() >= 3 && g.size() > best.size() &&
            std::all_of(g.begin(), g.end(), [](const Cell& c) { return c.AtRest(); }))
            best = g;
    return best;
}

std::vector<std::vector<Cell>> Groups(const Json& dump) {
    // The game's own group search, run over the kinds the dump shows.
    const std::vector<Cell> cells = Cells(dump);
    if (cells.empty()) return {};
    int columns = 0;
    // The grid is made as wide as the longest row, so that each listed cell has a place in it.
    for (const Json& row : dump.at("board").at("cells")) columns = std::max(columns, static_cast<int>(row.size()));
    board::rules::KindGrid grid(static_cast<int>(dump.at("board").at("cells").size()), columns);
    std::map<std::string, int> kinds;
    std::map<std::pair<int, int>, const Cell*> at;
    for (const Cell& c : cells) {
        // Each new type gets the next free number and a known one keeps its own: types A, B, A
        // become 0, 1, 0. The numbers hold only within this call.
        grid.at(c.row, c.column) = kinds.emplace(c.type, static_cast<int>(kinds.size())).first->second;
        // The pointers stay valid because cells is const and never resized. They lead from the row
        // and column that the search returns back to the full cell.
        at[{c.row, c.column}] = &c;
    }
    // One set of marks is passed to the searches from all starting cells; a start for which the
    // search returns nothing adds no group.
    board::rules::Marks marks;
    std::vector<std::vector<Cell>> groups;
    for (const Cell& start : cells) {
        std::vector<Cell> group;
        for (board::rules::Cell c : board::rules::FindGroup(grid, {start.row, start.column}, marks))
            group.push_back(*at.at({c.row, c.column}));
        if (!group.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

// Plans a match by looking ahead: each round replays the prefix and all taps so far from the
// beginning in a fresh run, dumps one frame, and adds taps chosen from it. This works only if
// equal input gives equal frames, so first must come from the same prefix and arguments.
ReplayResult PlayByReplay(Game& game, const Script& prefix, const FoundFrame& first,
                          const std::function<bool(const Json&)>& done, const std::vector<std::string>& more,
                          int maxRounds) {
    constexpr std::int64_t kTapSpacing = 20;  // frames between taps of one round: past a combo's 0.3 s delay
    constexpr std::int64_t kSettle = 60;      // frames after the last tap of a round: the refill has landed
    constexpr std::int64_t kWait = 20;        // frames to wait when nothing can be tapped yet

    ReplayResult result;
    std::int64_t frame = first.frame;
    Json dump = first.dump;
    for (int round = 0; round < maxRounds; ++round) {
        // Round 0 uses the dump the caller already has. The taps chosen in one round are therefore
        // first seen in the dump of the next.
        if (round > 0) {
            Script script = prefix;
            // The dump line precedes the quit line of the same frame, and the run ends there
            // because later frames are of no interest yet.
            script.Append(result.taps).Dump(frame).Quit(frame);
            dump = game.Try(script, more).Dump(frame);
        }
        // The goal is tested before the game-over check, so a goal that the final move reaches, or
        // the end of the match itself, can still be met.
        if (done(dump)) {
            result.lastFrame = frame;
            result.lastDump = std::move(dump);
            return result;
        }
        const Json& board = dump.at("board");
        if (!board.is_null() && board.at("isGameOver").get<bool>())
            throw std::runtime_error("the match ended at frame " + std::to_string(frame) +
                                     " before the replay reached its goal (score " +
                                     std::to_string(ScoreWithPending(dump)) + ")");
        if (board.is_null() || !board.at("click").get<bool>() || board.at("isPause").get<bool>()) {
            // Waiting also uses up a round, so maxRounds has to allow for intros and pauses as
            // well as for taps.
            frame += kWait;
            continue;
        }

        // The largest groups first. A removal moves only the candies above its
        // lowest removed candy of each column, so a later group of the round
        // must lie wholly below those in the columns removed from so far.
        std::vector<std::vector<Cell>> groups;
        for (auto& g : Groups(dump))
            if (g.size() >= 3 && std::all_of(g.begin(), g.end(), [](const Cell& c) { return c.AtRest(); }))
                groups.push_back(std::move(g));
        // The stable sort keeps groups of equal size in the order found, so the same dump yields
        // the same plan.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const auto& a, const auto& b) { return a.size() > b.size(); });
        std::map<int, int> lowestRemoved;  // column -> lowest row removed this round
        std::int64_t tapFrame = frame + 1;
        int taps = 0;
        for (const auto& g : groups) {
            const bool stays = std::all_of(g.begin(), g.end(), [&](const Cell& c) {
                auto it = lowestRemoved.find(c.column);
                // If this round already removed rows 4 and 5 of column 2, the stored value is 4: a
                // group with a cell in row 3 there may still be tapped, one with a cell in row 6
                // may have moved and is skipped.
                return it == lowestRemoved.end() || c.row < it->second;
            });
            if (!stays) continue;
            for (const Cell& c : g) {
                auto [it, fresh] = lowestRemoved.emplace(c.column, c.row);
                if (!fresh) it->second = std::min(it->second, c.row);
            }
            // All taps of a round aim at positions from one dump, which is why groups that could
            // have moved are filtered out above.
            result.taps.Tap(tapFrame, g.front().screenX, g.front().screenY);
            result.plan.push_back({tapFrame, g.front(), static_cast<int>(g.size())});
            tapFrame += kTapSpacing;
            ++taps;
        }
        // With frame at 100 and three groups, the taps fall on 101, 121 and 141, tapFrame ends at
        // 161, and the next dump is taken at 161 - 20 + 60 = 201. With no tap it is taken at 120.
        frame = taps == 0 ? frame + kWait : tapFrame - kTapSpacing + kSettle;
    }
    throw std::runtime_error("the replay did not reach its goal in " + std::to_string(maxRounds) + " rounds");
}

// Finds the frame with a single look-ahead run that dumps all candidates, instead of one run per
// frame. The step must be positive. From 100 to 150 in steps of 20 the candidates are 100, 120 and
// 140.
std::optional<FoundFrame> FirstFrameWhere(Game& game, const Script& script, std::int64_t from, std::int64_t to,
                                          std::int64_t step, const std::function<bool(const Json&)>& found,
                                          const std::vector<std::string>& more) {
    Script probe = script;
    for (std::int64_t f = from; f <= to; f += step) probe.Dump(f);
    probe.Quit(to);
    GameRun run = game.Try(probe, more);
    for (std::int64_t f = from; f <= to; f += step) {
        // Frames are dumped in rising order, so a gap means that the run ended early and later
        // dumps are not to be expected.
        if (!run.HasDump(f)) break;
        Json dump = run.Dump(f);
        if (found(dump)) return FoundFrame{f, std::move(dump)};
    }
    return std::nullopt;
}

// --- pictures --------------------------------------------------------------------------

std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return std::nullopt;
    // The 8 signature bytes and a 4-byte chunk length come first, so the chunk name sits at 12,
    // the width at 16 and the height at 20.
    if (std::memcmp(head.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    // PNG stores numbers with the highest byte first, so they are put together byte by byte,
    // whatever the host's order: 00 00 05 00 gives 1280. The casts come before the shifts to keep
    // a high first byte out of the sign bit of an int.
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(head[at]) << 24 | static_cast<std::uint32_t>(head[at + 1]) << 16 |
               static_cast<std::uint32_t>(head[at + 2]) << 8 | static_cast<std::uint32_t>(head[at + 3]);
    };
    return std::make_pair(be32(16), be32(20));
}

}  // namespace e2e
