// Rasters kept on disk: what is written reads back exactly, anything that is
// not the very same raster misses, failures cost nothing, the folder stays bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "backends/sdl/raster_store.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using platform::RasterStore;

// Each test gets a folder of its own and a log that keeps its lines, so a test can write through
// one store, read through another on the same folder, and then check that nothing, or exactly one
// line, was logged.
class RasterStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so this must be a writable array, and
        // root_ can take the name only after the call.
        char pattern[] = "/tmp/kb-raster-store-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        log_.SetKeepLines(true);
        log_.SetQuiet(true);
    }
    void TearDown() override { fs::remove_all(root_); }

    /// w x h pixels of a pattern of their own, rows `pitch` bytes apart (the
    /// padding bytes hold 0xEE).
    static std::vector<std::uint8_t> Pixels(int w, int h, int pitch, int seed) {
        // The whole buffer starts as padding and the loop then overwrites w * 4 bytes of each row.
        // With w 3 and pitch 16 that leaves 12 pixel bytes and 4 of 0xEE, so pitch must be at
        // least w * 4.
        std::vector<std::uint8_t> p(static_cast<std::size_t>(pitch) * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * 4; ++x)
                p[static_cast<std::size_t>(y) * pitch + x] = static_cast<std::uint8_t>(seed + 7 * y + x);
        return p;
    }

    fs::path root_;
    platform::Log log_;
};

TEST_F(RasterStoreTest, ARasterReadsBackExactlyWhateverTheRowPitch) {
    RasterStore store(root_ / "rasters", "rasteriser 1");
    const auto written = Pixels(3, 2, 16, 1);  // rows padded to 16 bytes
    store.Write("<svg a/>", 3, 2, written.data(), 16, log_);
    for (int pitch : {12, 20}) {
        SCOPED_TRACE(pitch);
        std::vector<std::uint8_t> read(static_cast<std::size_t>(pitch) * 2, 0xEE);
        // A second store on the same folder does the reading, so the pixels have to come from disk
        // and not from anything the writing store remembers.
        ASSERT_TRUE(RasterStore(root_ / "rasters", "rasteriser 1").Read("<svg a/>", 3, 2, read.data(), pitch));
        EXPECT_EQ(read, Pixels(3, 2, pitch, 1));  // the pixels, and the padding untouched
    }
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(RasterStoreTest, OnlyTheSameDocumentSizeAndRasteriserHit) {
    const fs::path folder = root_ / "rasters";
    RasterStore store(folder, "rasteriser 1");
    const auto pixels = Pixels(4, 4, 16, 2);
    std::vector<std::uint8_t> out(64);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; null
        // leaves the file as written.
        void (*spoil)(const fs::path& file);  // done to the kept file first, if any
        const char* document;
        int w, h;
        const char* rasteriser;
    };
    const Case cases[] = {
        {"the same", nullptr, "<svg b/>", 4, 4, "rasteriser 1"},
        {"another document", nullptr, "<svg c/>", 4, 4, "rasteriser 1"},
        {"another size", nullptr, "<svg b/>", 4, 2, "rasteriser 1"},
        {"another rasteriser", nullptr, "<svg b/>", 4, 4, "rasteriser 2"},
        {"a short file", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }, "<svg b/>", 4, 4,
         "rasteriser 1"},
        {"a file of zeros",
         [](const fs::path& f) {
             const auto n = fs::file_size(f);
             // The zeros keep the file's length, so a check of the size alone would not turn it
             // away.
             std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(n, '\0');
         },
         "<svg b/>", 4, 4, "rasteriser 1"},
        {"a link",
         [](const fs::path& f) {
             // The link leads to the intact raster, so being a link is the one reason left for a
             // miss. The suffix is added to a copy of the path.
             fs::rename(f, fs::path(f) += ".real");
             fs::create_symlink(fs::path(f) += ".real", f);
         },
         "<svg b/>", 4, 4, "rasteriser 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from one good raster. The store outlives its folder here, so Write has
        // to make the folder again.
        fs::remove_all(folder);
        store.Write("<svg b/>", 4, 4, pixels.data(), 16, log_);
        if (c.spoil) c.spoil(store.PathOf("<svg b/>", 4, 4));
        const bool hit = RasterStore(folder, c.rasteriser).Read(c.document, c.w, c.h, out.data(), 16);
        EXPECT_EQ(hit, c.spoil == nullptr && std::string(c.what) == "the same");
    }
    // A spoilt raster is simply written again.
    store.Write("<svg b/>", 4, 4, pixels.data(), 16, log_);
    // The last case left a link at this path, and links miss, so a hit means Write put a real file
    // in its place.
    ASSERT_TRUE(store.Read("<svg b/>", 4, 4, out.data(), 16));
    EXPECT_EQ(out, pixels);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(RasterStoreTest, AFolderThatCannotBeMadeIsLoggedOnceAndReadsMiss) {
    // A regular file as the parent makes creating the folder fail whatever rights the user has.
    std::ofstream(root_ / "taken") << "a file where the folder would go";
    RasterStore store(root_ / "taken" / "rasters", "rasteriser 1");
    const auto pixels = Pixels(2, 2, 8, 3);
    store.Write("<svg d/>", 2, 2, pixels.data(), 8, log_);
    // Another document, so the single log line counted below is per store and not per raster.
    store.Write("<svg e/>", 2, 2, pixels.data(), 8, log_);
    std::vector<std::uint8_t> out(16);
    EXPECT_FALSE(store.Read("<svg d/>", 2, 2, out.data(), 8));
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("rasterised again at each start"), std::string::npos) << log_.Lines()[0];
}

TEST_F(RasterStoreTest, TheFolderIsTrimmedOldestFirst) {
    const fs::path folder = root_ / "rasters";
    const auto pixels = Pixels(10, 10, 40, 4);
    const std::uint64_t each = 24 + 400;  // header and pixels
    // The limit is 3 * 424 + 100 = 1372 bytes: three files (1272) fit, and the fourth (1696) sets
    // off the trimming.
    RasterStore store(folder, "rasteriser 1", 3 * each + 100);
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const std::string docs[] = {"<svg 0/>", "<svg 1/>", "<svg 2/>", "<svg 3/>"};
    for (int i = 0; i < 4; ++i) {
        // The times are set by hand after each write, since real writes could be too close
        // together to tell which is older.
        store.Write(docs[i], 10, 10, pixels.data(), 40, log_);
        // Written a minute apart, the last one now.
        if (i < 3) fs::last_write_time(store.PathOf(docs[i], 10, 10), past + std::chrono::minutes(i));
    }
    std::uint64_t held = 0;
    for (const auto& entry : fs::directory_iterator(folder)) held += entry.file_size();
    // Trimming goes down to three quarters of the limit, 1372 / 4 * 3 = 1029 bytes. Three files
    // would still be 1272, so two must go and 848 bytes stay.
    EXPECT_LE(held, (3 * each + 100) / 4 * 3);
    EXPECT_FALSE(fs::exists(store.PathOf(docs[0], 10, 10)));
    EXPECT_FALSE(fs::exists(store.PathOf(docs[1], 10, 10)));
    EXPECT_TRUE(fs::exists(store.PathOf(docs[2], 10, 10)));
    EXPECT_TRUE(fs::exists(store.PathOf(docs[3], 10, 10)));
    EXPECT_TRUE(log_.Lines().empty());
}

}  // namespace
