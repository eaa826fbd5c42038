// Desktop platform code: the pictures folder from xdg-user-dir, and kept
// pictures written as new files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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
    const char* name_;
    std::optional<std::string> old_;
};

class PicturesFolderTest : public ::testing::Test {
protected:
    PicturesFolderTest() : path_("PATH", (folder.Path() / "bin").string()), home_("HOME", home.string()) {
        fs::create_directories(folder.Path() / "bin");
        log.SetKeepLines(true);
        log.SetQuiet(true);
    }
    /// Puts a fake xdg-user-dir on the PATH that runs `body` (a shell script).
    void FakeTool(const std::string& body) {
        const fs::path tool = folder.Path() / "bin" / "xdg-user-dir";
        std::ofstream(tool) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(tool, fs::perms::owner_all);
    }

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
        fs::remove(folder.Path() / "bin" / "xdg-user-dir");
        if (!c.tool.empty()) FakeTool(c.tool);
        EXPECT_EQ(PicturesFolder(log), c.expected);
    }
}

TEST_F(PicturesFolderTest, AToolThatHangsIsNotWaitedForLong) {
    FakeTool("exec /bin/sleep 30");
    EXPECT_EQ(PicturesFolder(log), home / "Pictures");
}

TEST_F(PicturesFolderTest, NoHomeAndNoAnswerMeansNoFolder) {
    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(PicturesFolder(log), fs::path());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("cannot be saved"), std::string::npos);
}

TEST(LoginName, NamesTheUserRunningTheGame) { EXPECT_FALSE(platform::desktop::LoginName().empty()); }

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
    EXPECT_EQ(kept.folder, "Pictures/Keo Burst");
    EXPECT_EQ(fs::path(kept.path), target / kept.name);
    EXPECT_EQ(ReadBytes(kept.path), "PNG of 2x1");
    EXPECT_EQ(fs::status(kept.path).permissions() & fs::perms::others_write, fs::perms::none);
}

// Finding the pictures folder runs xdg-user-dir: not at start, once at the first picture.
TEST_F(FolderPhotosTest, LooksForItsFolderOnceWhenTheFirstPictureIsKept) {
    int asked = 0;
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
    fs::create_symlink(elsewhere, target / "Keo Burst 2026-12-24 08-30-05 (2).png");

    FolderPhotos album = Album();
    const auto kept = album.Keep(image);
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.name, "Keo Burst 2026-12-24 08-30-05 (3).png");
    EXPECT_EQ(ReadBytes(target / "Keo Burst 2026-12-24 08-30-05.png"), "an earlier picture");
    EXPECT_EQ(ReadBytes(elsewhere), "not ours");
    EXPECT_EQ(album.Keep(image).name, "Keo Burst 2026-12-24 08-30-05 (4).png");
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
