// Desktop platform code: the pictures folder from xdg-user-dir, and kept
// pictures written as new files.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "backends/desktop/background_photos.h"
#include "backends/desktop/folder_photos.h"
#include "backends/desktop/user_folders.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::desktop::FolderPhotos;
using platform::desktop::PicturesFolder;
using test_support::ReadBytes;
using test_support::TempFolder;

/// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Points PATH and HOME into a temporary folder, so that PicturesFolder() meets the fake tool or
// none, and never the one installed on the machine.
class PicturesFolderTest : public ::testing::Test {
protected:
    // PATH holds this one folder and nothing else, so the fake scripts must use shell built-ins or
    // full paths.
    PicturesFolderTest() : path_("PATH", (folder.Path() / "bin").string()), home_("HOME", home.string()) {
        fs::create_directories(folder.Path() / "bin");
        log.SetKeepLines(true);
        log.SetQuiet(true);
    }
    /// Puts a fake xdg-user-dir on the PATH that runs `body` (a shell script).
    void FakeTool(const std::string& body) {
        const fs::path tool = folder.Path() / "bin" / "xdg-user-dir";
        // The stream is a temporary, closed at the end of the statement. Linux refuses to run a
        // file that is still open for writing.
        std::ofstream(tool) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(tool, fs::perms::owner_all);
    }

    // The order matters: `home` is made from `folder`, and the two ScopedEnv from both. On the way
    // out the environment is restored before the folder object goes.
    TempFolder folder{"kb-desktop"};
    fs::path home = folder.Path() / "home";
    ScopedEnv path_, home_;
    platform::Log log;
};

TEST_F(PicturesFolderTest, TakesTheToolsAnswerOnlyWhenItIsAFolderOfItsOwn) {
    struct Case {
        const char* name;
        std::string tool;  ///< empty: no tool on the PATH
        fs::path expected;
    };
    // An answer counts only if the tool succeeds and prints an absolute path other than the home
    // folder; otherwise Pictures under the home folder is used. The first script answers only to
    // the argument PICTURES, and its folder has a space and need not exist.
    const Case cases[] = {
        {"the folder set for pictures", "[ \"$1\" = PICTURES ] && echo '/data/My Pictures'", "/data/My Pictures"},
        {"no tool", "", home / "Pictures"},
        {"no folder set: the home folder", "echo \"$HOME\"", home / "Pictures"},
        {"the home folder with a slash", "echo \"$HOME/\"", home / "Pictures"},
        {"a relative answer", "echo Pictures", home / "Pictures"},
        {"an empty answer", "echo", home / "Pictures"},
        {"a failing tool", "echo /data/x; exit 1", home / "Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the script of the case before; removing a file that is not there is no error.
        fs::remove(folder.Path() / "bin" / "xdg-user-dir");
        if (!c.tool.empty()) FakeTool(c.tool);
        EXPECT_EQ(PicturesFolder(log), c.expected);
    }
}

TEST_F(PicturesFolderTest, AToolThatHangsIsNotWaitedForLong) {
    // exec turns the shell itself into sleep, so the tool is one process, with no child that could
    // outlive it.
    FakeTool("exec /bin/sleep 30");
    EXPECT_EQ(PicturesFolder(log), home / "Pictures");
}

// A tool that hangs after starting a child of its own: at the limit the
// whole process group ends, the child with it.
TEST_F(PicturesFolderTest, AToolThatHangsEndsWithWhatItStarted) {
    const fs::path pidFile = folder.Path() / "child.pid";
    FakeTool("/bin/sleep 30 & echo $! > '" + pidFile.string() + "'; exec /bin/sleep 30");
    EXPECT_EQ(PicturesFolder(log), home / "Pictures");
    std::ifstream in(pidFile);
    pid_t child = 0;
    ASSERT_TRUE(in >> child) << "the tool did not start its child";
    // The child is gone, or a zombie waiting for its new parent to reap it.
    for (int i = 0; i < 200 && ::kill(child, 0) == 0; ++i) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string pid, name, state;
        if (stat >> pid >> name >> state && state == "Z") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (i == 199) ADD_FAILURE() << "the tool's child " << child << " still runs";
    }
}

TEST_F(PicturesFolderTest, NoHomeAndNoAnswerMeansNoFolder) {
    // Nested inside the fixture's own HOME: this one ends first and puts back the temporary home,
    // then the fixture puts back the real one. No fake tool is made, so there is no answer either.
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(PicturesFolder(log), fs::path());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("cannot be saved"), std::string::npos);
}

TEST(LoginName, NamesTheUserRunningTheGame) { EXPECT_FALSE(platform::desktop::LoginName().empty()); }

// A name is shown on one line ("Signed in as ..."): no line break of any kind
// can push it over the label above.
TEST(LoginName, IsShownOnOneLine) {
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"ana", "ana"},     {"ana\nmaria", "ana maria"},
        {"ana\r\n", "ana"}, {"\tana\u0085maria\u2028x\u2029", "ana maria x"},
        {"zoë", "zoë"},     {"\n\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::desktop::OneLineName(c.raw), c.shown) << c.raw;
}

class FolderPhotosTest : public ::testing::Test {
protected:
    FolderPhotos Album(FolderPhotos::Encoder encode = [](const platform::RgbImage& image) {
        return std::optional<std::string>("PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height));
    }) {
        return FolderPhotos(target, "Pictures/Keo Burst", std::move(encode), [] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mon = 11;
            t.tm_mday = 24;
            t.tm_hour = 8;
            t.tm_min = 30;
            t.tm_sec = 5;
            return t;
        });
    }
    TempFolder folder{"kb-desktop"};
    fs::path target = folder.Path() / "Pictures" / "Keo Burst";
    platform::RgbImage image{2, 1, {1, 2, 3, 4, 5, 6}};
};

TEST_F(FolderPhotosTest, WritesANewFileNamedAfterTheTimeInAFolderMadeForIt) {
    FolderPhotos album = Album();
    const auto kept = album.Keep(image);
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.name, "Keo Burst 2026-12-24 08-30-05.png");
    // This is the label given to the constructor, not the real path, which is in `path`.
    EXPECT_EQ(kept.folder, "Pictures/Keo Burst");
    EXPECT_EQ(fs::path(kept.path), target / kept.name);
    EXPECT_EQ(ReadBytes(kept.path), "PNG of 2x1");
    EXPECT_EQ(fs::status(kept.path).permissions() & fs::perms::others_write, fs::perms::none);
}

// Finding the pictures folder runs xdg-user-dir: not at start, once at the first picture.
TEST_F(FolderPhotosTest, LooksForItsFolderOnceWhenTheFirstPictureIsKept) {
    int asked = 0;
    // Here the place comes from a function instead of a fixed path. The clock returns the same
    // time twice, so the second picture also needs a free name.
    FolderPhotos album(
        [&] {
            ++asked;
            return FolderPhotos::Place{target, "Pictures/Keo Burst"};
        },
        [](const platform::RgbImage&) { return std::optional<std::string>("PNG"); }, [] { return std::tm{}; });
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(album.Keep(image).ok);
    const auto second = album.Keep(image);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fs::path(second.path).parent_path(), target);
    EXPECT_EQ(second.folder, "Pictures/Keo Burst");
}

TEST_F(FolderPhotosTest, NeverReplacesAFileOrFollowsALink) {
    fs::create_directories(target);
    std::ofstream(target / "Keo Burst 2026-12-24 08-30-05.png") << "an earlier picture";
    const fs::path elsewhere = folder.Path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "not ours";
    // The plain name is taken by a file and "(2)" by a link. Writing through the link would change
    // elsewhere.txt, so the first free name is "(3)".
    fs::create_symlink(elsewhere, target / "Keo Burst 2026-12-24 08-30-05 (2).png");

    FolderPhotos album = Album();
    const auto kept = album.Keep(image);
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.name, "Keo Burst 2026-12-24 08-30-05 (3).png");
    EXPECT_EQ(ReadBytes(target / "Keo Burst 2026-12-24 08-30-05.png"), "an earlier picture");
    EXPECT_EQ(ReadBytes(elsewhere), "not ours");
    // "(3)" now exists, so the same time leads on to "(4)".
    EXPECT_EQ(album.Keep(image).name, "Keo Burst 2026-12-24 08-30-05 (4).png");
}

// What a game killed while it wrote a picture left (on a file system
// without unnamed files) is removed when the folder is next used; a
// temporary still being written by another game, and the player's own
// files, stay.
TEST_F(FolderPhotosTest, TemporariesOfAKilledGameAreSweptAtTheNextPicture) {
    fs::create_directories(target);
    const char* stale = ".Keo Burst 2026-12-24 08-30-04.png.Ab12Cd";
    const char* fresh = ".Keo Burst 2026-12-24 08-30-05.png.Zz99Yy";
    for (const char* name : {stale, fresh, ".Keo Burst notes.txt", ".hidden.png.Ab12Cd", "mine.png"})
        std::ofstream(target / name) << "x";
    fs::last_write_time(target / stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time(target / ".hidden.png.Ab12Cd", fs::file_time_type::clock::now() - std::chrono::hours(1));
    FolderPhotos album = Album();
    ASSERT_TRUE(album.Keep(image).ok);
    EXPECT_FALSE(fs::exists(target / stale));
    for (const char* kept : {fresh, ".Keo Burst notes.txt", ".hidden.png.Ab12Cd", "mine.png"})
        EXPECT_TRUE(fs::exists(target / kept)) << kept;
}

/// A picture kept under `name`.
platform::Photos::Kept Kept(const std::string& name) {
    platform::Photos::Kept kept;
    kept.ok = true;
    kept.name = name;
    return kept;
}

// The pictures are kept on a worker thread: Keep returns while the keeper
// is still busy (a lookup that hangs, a slow disk), and the answer reaches
// the main thread only through Poll and the Completions of a later frame.
TEST(BackgroundPhotos, KeepsOffTheCallingThreadAndAnswersInALaterFrame) {
    platform::Completions completions;
    std::mutex mutex;
    std::condition_variable release;
    bool go = false;
    std::thread::id keeperThread;
    platform::desktop::BackgroundPhotos album(
        [&](const platform::RgbImage& image) {
            std::unique_lock<std::mutex> lock(mutex);
            release.wait(lock, [&] { return go; });
            keeperThread = std::this_thread::get_id();
            return Kept(std::to_string(image.width));
        },
        completions);
    std::vector<std::string> answers;
    auto frame = [&] {
        album.Poll();
        completions.BeginFrame();
        completions.RunDue();
    };
    for (int width : {3, 4})
        album.Keep(std::make_shared<const platform::RgbImage>(platform::RgbImage{width, 1, {}}),
                   [&](const platform::Photos::Kept& kept) { answers.push_back(kept.name); });
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(answers.empty()) << "an answer came while the keeper was still busy";
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    release.notify_all();
    for (int i = 0; i < 2000 && answers.size() < 2; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"3", "4"})) << "in the order kept";
    EXPECT_NE(keeperThread, std::this_thread::get_id());
}

// A headless run answers in the frame after the Keep, whatever the keeper's
// speed, so a script replays the same; and pictures in hand are finished
// when the album goes (the game quitting right after Share keeps them).
TEST(BackgroundPhotos, AnswersTheNextFrameWhenAskedAndFinishesWhatItHolds) {
    platform::Completions completions;
    std::atomic<int> kept{0};
    auto slow = [&](const platform::RgbImage&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++kept;
        return Kept("");
    };
    int answered = 0;
    {
        platform::desktop::BackgroundPhotos album(slow, completions, true);
        album.Keep(std::make_shared<const platform::RgbImage>(), [&](const platform::Photos::Kept&) { ++answered; });
        album.Poll();
        completions.BeginFrame();
        completions.RunDue();
        EXPECT_EQ(answered, 1);
    }
    {
        platform::desktop::BackgroundPhotos album(slow, completions);
        for (int i = 0; i < 3; ++i) album.Keep(std::make_shared<const platform::RgbImage>(), nullptr);
    }
    EXPECT_EQ(kept, 4);
}

TEST_F(FolderPhotosTest, FailuresSayWhyAndLeaveNoFile) {
    {
        FolderPhotos album = Album([](const platform::RgbImage&) { return std::optional<std::string>(); });
        const auto kept = album.Keep(image);
        EXPECT_FALSE(kept.ok);
        EXPECT_NE(kept.error.find("PNG"), std::string::npos);
        EXPECT_FALSE(fs::exists(target)) << "nothing made for a picture that cannot be encoded";
    }
    {
        fs::create_directories(target.parent_path());
        std::ofstream(target) << "a file where the folder should be";
        const auto kept = Album().Keep(image);
        EXPECT_FALSE(kept.ok);
        EXPECT_NE(kept.error.find("cannot create the folder"), std::string::npos) << kept.error;
    }
    {
        FolderPhotos none(
            fs::path(), "", [](const platform::RgbImage&) { return std::optional<std::string>("x"); },
            [] { return std::tm{}; });
        EXPECT_FALSE(none.Keep(image).ok);
    }
}

}  // namespace
