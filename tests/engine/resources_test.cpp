// Templates by path, copies of them in the scene, and text resources.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "support/temp_folder.h"

namespace platform::test {
namespace {

// Checks how named content is found and used. Template tests share a set of registered paths, look
// them up singly or by folder, and run a template's builder through Instantiate to see the copy's
// place, parent and order of calls. Text tests use no engine: they write real files to a temporary
// folder and read them back through TextAssets, including the reasons given when a file is
// refused.
class TemplateTest : public EngineTest {
protected:
    // "Prefabs/KEO" is both a template and a folder, "Prefabs/KEOX" shares its first letters
    // without being inside it, and "sub/Deep" lies one level further down. The builders are empty
    // because just the paths matter here.
    TemplateTest() {
        // Registered out of order on purpose.
        for (const char* path : {"Prefabs/KEO/Tao", "EF/Burst", "Prefabs/KEO/Dau", "Prefabs/KEOX/Other",
                                 "Prefabs/KEO/Ngo", "Prefabs/KEO/sub/Deep", "Prefabs/KEO"}) {
            services.templates.Register(path, [](SceneObject&) {});
        }
    }
    std::vector<std::string> PathsUnder(std::string_view folder) {
        std::vector<std::string> out;
        for (const Template* t : services.templates.LoadAll(folder)) out.push_back(t->path());
        return out;
    }
};

// The folder's own template and the KEOX one are left out, while nested paths are included.
// "sub/Deep" sorts last because lower-case letters come after upper-case ones in byte order.
TEST_F(TemplateTest, LoadAllListsTheFolderSortedByPath) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(PathsUnder("Prefabs/KEO"),
              (Paths{"Prefabs/KEO/Dau", "Prefabs/KEO/Ngo", "Prefabs/KEO/Tao", "Prefabs/KEO/sub/Deep"}));
    EXPECT_EQ(PathsUnder("Prefabs/KEO/"), PathsUnder("Prefabs/KEO"));
    EXPECT_EQ(PathsUnder("EF"), (Paths{"EF/Burst"}));
    EXPECT_EQ(PathsUnder("Nothing"), Paths{});
}

TEST_F(TemplateTest, LoadFindsExactPathsAndNamesAreTheLastSegment) {
    const Template* dau = services.templates.Load("Prefabs/KEO/Dau");
    ASSERT_NE(dau, nullptr);
    EXPECT_EQ(dau->name(), "Dau");
    EXPECT_EQ(services.templates.Load("Prefabs/KEO")->name(), "KEO");
    // The start of a path is no match, and neither is another letter case on the next line. Both
    // give null.
    EXPECT_EQ(services.templates.Load("Prefabs/KEO/Da"), nullptr);
    EXPECT_EQ(services.templates.Load("prefabs/keo/dau"), nullptr);
    services.templates.Register("Plain", [](SceneObject&) {});
    EXPECT_EQ(services.templates.Load("Plain")->name(), "Plain");
}

// Callers may keep a template pointer for long, so registering again has to change the builder
// inside the existing template, not replace the template.
TEST_F(TemplateTest, RegisteringAPathAgainKeepsHandedOutPointersValid) {
    const Template* before = services.templates.Load("EF/Burst");
    int built = 0;
    services.templates.Register("EF/Burst", [&built](SceneObject&) { ++built; });
    EXPECT_EQ(services.templates.Load("EF/Burst"), before);
    // Goes through the old pointer on purpose: the new builder must run.
    scene().Instantiate(*before, {});
    EXPECT_EQ(built, 1);
}

TEST_F(TemplateTest, InstantiateBuildsTheWholeCopyBeforeCreatingItsComponents) {
    services.templates.Register("Prefabs/KEO/Dua", [this](SceneObject& root) {
        root.tag = "keo";
        // The hook looks for a child that the builder adds further down, so it finds it only if
        // creation waits for the whole builder to finish.
        AddProbe(root, "root").onCreate = [this](Probe& p) {
            calls.push_back(p.object().FindChild("shadow") ? "child seen" : "child missing");
        };
        SceneObject& shadow = root.scene().CreateObject("shadow", &root);
        shadow.localPosition = {0, -0.1f, 0};
        AddProbe(shadow, "shadow");
    });
    SceneObject& board = scene().CreateObject("board");
    board.localPosition = {1, 1, 0};
    // The position given is in world space. Under a board at {1, 1, 0}, {3, 4, 0} becomes the
    // local {2, 3, 0}.
    SceneObject& copy = scene().Instantiate(*services.templates.Load("Prefabs/KEO/Dua"), {3, 4, 0}, &board);
    EXPECT_EQ(Take(), (Calls{"root.create", "child seen", "shadow.create"}));
    EXPECT_EQ(copy.name, "Dua");
    EXPECT_EQ(copy.tag, "keo");
    EXPECT_EQ(copy.parent(), &board);
    EXPECT_EQ(copy.position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(copy.localPosition, (Vec3{2, 3, 0}));
    // The shadow lies 0.1 below its parent at y = 4. The sum is in floats, so it is compared with
    // a tolerance.
    EXPECT_NEAR(copy.FindChild("shadow")->position().y, 3.9f, 1e-5);
    Step();
    EXPECT_EQ(Take(), (Calls{"root.start", "shadow.start", "root.update", "shadow.update"}));
}

class TextAssetsTest : public ::testing::Test {
protected:
    TextAssetsTest() {
        std::filesystem::create_directories(dir / "pictures");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement.
        std::ofstream(dir / "levels.json") << R"({"levels": []})";
        std::ofstream(dir / "New.txt") << "1 2 3\n4 5 6\n";
        std::ofstream(dir / "exact") << "no extension";
    }
    // Must stay above dir, which is initialised from it; both are ready before the constructor
    // body runs.
    test_support::TempFolder temp{"kb-assets"};
    const std::filesystem::path dir = temp.Path();
};

TEST_F(TextAssetsTest, LoadsByNameWithOrWithoutExtension) {
    TextAssets texts(dir.string());
    EXPECT_EQ(texts.Load("levels"), std::optional<std::string>(R"({"levels": []})"));
    EXPECT_EQ(texts.Load("New"), std::optional<std::string>("1 2 3\n4 5 6\n"));
    EXPECT_EQ(texts.Load("New.txt"), texts.Load("New"));
    EXPECT_EQ(texts.Load("exact"), std::optional<std::string>("no extension"));
    EXPECT_EQ(texts.Load("missing"), std::nullopt);
    EXPECT_EQ(texts.Load("pictures"), std::nullopt) << "a folder is not a text";
    // PathOf just joins the names: no such picture was written.
    EXPECT_EQ(texts.PathOf("pictures/a.svg"), (dir / "pictures/a.svg").string());
}

// A level set is read once, as a regular file of at most 1 MiB: a huge file
// or a pipe in its place is refused with the reason, never read without end.
TEST_F(TextAssetsTest, RefusesWhatIsNotABoundedRegularFile) {
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(dir / "huge.json") << std::string(TextAssets::kMaxBytes + 1, ' ');
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. A
    // plain open in Load would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    TextAssets texts(dir.string());
    const struct {
        const char* name;
        std::string error;
    } cases[] = {
        {"huge", (dir / "huge.json").string() + " is larger than 1 MiB"},
        {"pipe", (dir / "pipe.json").string() + " is not a regular file"},
        {"missing", "no " + (dir / "missing.json").string()},
    };
    for (const auto& c : cases) {
        // A fresh string per case, so a reason left from the case before cannot pass for this one.
        std::string error;
        EXPECT_EQ(texts.Load(c.name, &error), std::nullopt) << c.name;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace platform::test
