// Bounded reads, all-or-nothing writes and the folder lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Exercises file reading, writing and locking against a real temporary folder made anew for each
// test. Results are judged by returned values, exact error texts and what lies in the folder
// afterwards, so where the names are listed a stray temporary fails a test as surely as a wrong
// byte. The tests for a full disk, a killed writer and a lock holder that dies fork a child to
// take the damage, and the parent learns how it went from the exit status or from a byte on a
// pipe.
class FilesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// Names in the folder, to see that no temporary file is left.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    test_support::TempFolder temp_{"kb-files"};
    // Copies the path out of temp_, so it has to be declared after it: members are initialised in
    // declaration order.
    const fs::path dir_ = temp_.Path();
};

TEST_F(FilesTest, ReadsRegularFilesUpToTheLimit) {
    Put(Path("ten"), "0123456789");
    Put(Path("empty"), "");
    std::string error;
    EXPECT_EQ(platform::ReadFileLimited(Path("ten"), 10, error), "0123456789") << error;
    // The result also converts to bool, and an empty file is a success: a read that returned
    // nothing instead of an empty string would fail here.
    EXPECT_EQ(platform::ReadFileLimited(Path("empty"), 10, error), "") << error;
}

TEST_F(FilesTest, RefusesWhatIsNotABoundedRegularFile) {
    Put(Path("eleven"), "0123456789A");
    Put(Path("big"), std::string(platform::kMiB + 1, 'x'));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);  // opening it must not wait for a writer
    // Both oversized files are one byte past their limit, and the message gives a whole MiB as
    // such instead of 1048576 bytes. /dev/zero never ends and reports a size of 0, so the type has
    // to be checked as well as the size.
    const struct {
        std::string path;
        std::size_t limit;
        std::string error;
    } cases[] = {
        {Path("eleven"), 10, Path("eleven") + " is larger than 10 bytes"},
        {Path("big"), platform::kMiB, Path("big") + " is larger than 1 MiB"},
        {Path("missing"), 10, "cannot read " + Path("missing") + ": No such file or directory"},
        {dir_.string(), 10, dir_.string() + " is a folder, not a file"},
        {Path("fifo"), 10, Path("fifo") + " is not a regular file"},
        {"/dev/zero", platform::kMiB, "/dev/zero is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(platform::ReadFileLimited(c.path, c.limit, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(FilesTest, WritesAndReplacesRegularFiles) {
    std::string error;
    ASSERT_TRUE(platform::WriteFileReplacing(Path("out.json"), "first", error)) << error;
    ASSERT_TRUE(platform::WriteFileReplacing(Path("out.json"), "second", error)) << error;
    EXPECT_EQ(Get(Path("out.json")), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.json"});
    struct stat st {};
    ASSERT_EQ(::stat(Path("out.json").c_str(), &st), 0);
    // umask has no read-only form, so it is set to 0 and put back at once. With a mask of 022 the
    // expected mode is 0666 & ~022 = 0644; a file created private and moved into place without
    // widening its mode would fail.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(FilesTest, NeverReplacesOrFollowsWhatIsNotARegularFile) {
    Put(Path("victim"), "precious");
    fs::create_symlink(Path("victim"), Path("link.png"));
    // A link planted where the old writer put its temporary file.
    fs::create_symlink(Path("victim"), Path("planted.png.tmp"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));

    std::string error;
    // A rename onto the link would replace it and an ordinary open would write into victim; the
    // link still being there and victim's text at the end rule out both.
    EXPECT_FALSE(platform::WriteFileReplacing(Path("link.png"), "x", error));
    EXPECT_EQ(error, "cannot write " + Path("link.png") + ": it exists and is not a regular file");
    EXPECT_TRUE(fs::is_symlink(Path("link.png")));
    EXPECT_FALSE(platform::WriteFileReplacing(Path("fifo"), "x", error));
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));
    EXPECT_FALSE(platform::WriteFileReplacing(Path("folder"), "x", error));
    EXPECT_FALSE(platform::WriteFileReplacing(Path("no/such/folder.png"), "x", error));
    EXPECT_EQ(error, "cannot write " + Path("no/such/folder.png") + ": No such file or directory");

    ASSERT_TRUE(platform::WriteFileReplacing(Path("planted.png"), "picture", error)) << error;
    EXPECT_EQ(Get(Path("planted.png")), "picture");
    EXPECT_EQ(Get(Path("victim")), "precious");
    EXPECT_TRUE(fs::is_symlink(Path("planted.png.tmp")));
}

TEST_F(FilesTest, NewFilesOnlyTakeAFreeName) {
    Put(Path("victim"), "precious");
    Put(Path("earlier.png"), "an earlier picture");
    fs::create_symlink(Path("victim"), Path("link.png"));
    struct Case {
        const char* name;
        bool written;
    };
    for (const Case c : {Case{"new.png", true}, Case{"earlier.png", false}, Case{"link.png", false}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        bool taken = !c.written;
        EXPECT_EQ(platform::WriteNewFile(Path(c.name), "picture", error, &taken), c.written) << error;
        EXPECT_EQ(taken, !c.written);
        if (!c.written) {
            EXPECT_EQ(error, "cannot write " + Path(c.name) + ": it exists already");
        }
    }
    EXPECT_EQ(Get(Path("new.png")), "picture");
    EXPECT_EQ(Get(Path("earlier.png")), "an earlier picture");
    EXPECT_EQ(Get(Path("victim")), "precious");
    EXPECT_TRUE(fs::is_symlink(Path("link.png")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"earlier.png", "link.png", "new.png", "victim"}));
    struct stat st {};
    ASSERT_EQ(::stat(Path("new.png").c_str(), &st), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    std::string error;
    // Starts as true so that the false below must come from the call: a missing folder is a
    // failure but not a taken name, and trying another name would not help.
    bool taken = true;
    EXPECT_FALSE(platform::WriteNewFile(Path("no/such/folder.png"), "x", error, &taken));
    EXPECT_FALSE(taken);
}

TEST_F(FilesTest, AFullDiskFailsTheWriteAndLeavesTheOldFile) {
    Put(Path("shot.png"), "old picture");
    // A file size limit stands in for a full disk: write() fails with EFBIG
    // past it (SIGXFSZ ignored), as it fails with ENOSPC on a full disk.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Set in the child alone, since the limit and the ignored signal last as long as the
        // process. The new picture's 100000 bytes run into the limit at 4096, part of the way
        // through the write.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        bool ok = platform::WriteFileReplacing(Path("shot.png"), std::string(100000, 'p'), error);
        // A failed expectation in the child would not reach the parent's test result, so both
        // checks are folded into the exit status. Leaving by _exit also keeps the child from
        // running on into the rest of the test and tearing down the shared folder.
        bool named = error == "cannot write " + Path("shot.png") + ": File too large";
        ::_exit(!ok && named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Get(Path("shot.png")), "old picture");
    EXPECT_EQ(Names(), std::vector<std::string>{"shot.png"});
}

// A process killed while it writes a new file (a screenshot) leaves nothing
// in the folder; one killed while it replaces a file leaves the old file and
// at most the hidden temporary its writer sweeps. A file dropped unfinished
// leaves nothing either way.
TEST_F(FilesTest, AWriterKilledHalfWayLeavesNoNewFileBehind) {
    Put(Path("old.rec"), "old");
    for (auto mode : {platform::StagedFile::Mode::New, platform::StagedFile::Mode::Replace}) {
        const bool isNew = mode == platform::StagedFile::Mode::New;
        SCOPED_TRACE(isNew ? "new" : "replace");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            auto file = platform::StagedFile::Open(Path(isNew ? "shot.png" : "old.rec"), mode, error);
            // Exit status 1 means the writer never got as far as the kill; the parent tells the
            // two endings apart with WIFSIGNALED.
            if (!file || !file->Write(std::string(100000, 'p'))) ::_exit(1);
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";
        for (const std::string& name : Names()) {
            if (name == "old.rec") continue;
            EXPECT_FALSE(isNew) << "a killed new file left " << name;
            EXPECT_TRUE(platform::IsStagedTemporaryOf(name, "old.rec")) << name;
            fs::remove(dir_ / name);
        }
    }
    EXPECT_EQ(Get(Path("old.rec")), "old");
    {
        std::string error;
        auto dropped = platform::StagedFile::Open(Path("dropped.png"), platform::StagedFile::Mode::Replace, error);
        ASSERT_TRUE(dropped) << error;
        EXPECT_TRUE(dropped->Write("half"));
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"old.rec"});
}

TEST_F(FilesTest, OneLockPerFolderUntilItsHolderEnds) {
    std::string error;
    {
        auto first = platform::FolderLock::Acquire(dir_.string(), "progress.lock", error);
        ASSERT_TRUE(first) << error;
        // The same process asks again while first is alive. A POSIX record lock alone would grant
        // this, because such locks never conflict within one process.
        EXPECT_FALSE(platform::FolderLock::Acquire(dir_.string(), "progress.lock", error));
        EXPECT_EQ(error, "the data folder " + dir_.string() +
                             " is in use by another game; close it first, or pass another --data-dir");
    }
    // The inner scope has released first. This lock is a temporary that ends with the statement,
    // so the child below finds the folder free.
    EXPECT_TRUE(platform::FolderLock::Acquire(dir_.string(), "progress.lock", error)) << error;

    // A holder killed outright leaves the folder free.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string e;
        // Stays held through the pause, until the parent's SIGKILL ends the process without
        // running any destructor.
        auto held = platform::FolderLock::Acquire(dir_.string(), "progress.lock", e);
        char c = held ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has tried for the lock, so the refusal checked next cannot run ahead
    // of it.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(platform::FolderLock::Acquire(dir_.string(), "progress.lock", error));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has to come first: once the child is reaped its descriptors are closed, and a lock
    // tied to them is gone.
    EXPECT_TRUE(platform::FolderLock::Acquire(dir_.string(), "progress.lock", error)) << error;
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
