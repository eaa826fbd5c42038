// Clip files and their lengths (WAV headers, Ogg Vorbis streams), used where
// audio is tracked but not heard, and Ogg Vorbis decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/sdl/clip_info.h"
#include "backends/sdl/ogg_vorbis.h"
#include "support/temp_folder.h"

namespace {

using namespace platform;

// Builds small WAV files in memory, saves them or pieces of a ready-made Ogg Vorbis tone in a
// temporary folder, and checks the lengths, paths, samples and error texts that come back. Put32
// and Put16 append numbers with the low byte first, as WAV files store them, and Wav uses both to
// lay out a file. The fixture's Write turns such a string into a file whose path goes to the
// function being tested. The lookup tests need their clips on disk before they ask for a length,
// and read the log afterwards.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
// The low byte goes first here too: 44100 is 0xAC44 and is stored as 44 AC.
void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

/// A PCM WAV file of `frames` sample frames; `extra` is a chunk placed
/// between "fmt " and "data" (odd-sized chunks are padded).
std::string Wav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t frames,
                std::string extraId = {}, std::string extra = {}) {
    // Bytes in one sample frame, all channels together: 2 channels of 16 bits give 2 * 16 / 8 = 4.
    const std::uint32_t block = channels * bits / 8;
    std::string body = "WAVE";
    body += "fmt ";
    // The format fields that follow must add up to this size: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, channels);
    Put32(body, rate);
    // Bytes per second, by which a length can be worked out: 12000 frames of 4 bytes are 48000
    // bytes, and at 48000 * 4 = 192000 bytes a second they last 0.25 s.
    Put32(body, rate * block);
    Put16(body, static_cast<std::uint16_t>(block));
    Put16(body, bits);
    if (!extraId.empty()) {
        body += extraId;
        // The stored size leaves out the padding byte: "odd" is recorded as 3 but takes up 4
        // bytes, so a reader that moves on by 3 misses the start of "data".
        Put32(body, static_cast<std::uint32_t>(extra.size()));
        body += extra;
        if (extra.size() % 2) body += '\0';
    }
    body += "data";
    Put32(body, frames * block);
    body += std::string(frames * block, '\0');
    std::string file = "RIFF";
    // The RIFF size counts "WAVE" and the chunks but not the 8 bytes of "RIFF" and the size
    // itself, so it can be written only once the body is complete.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// GoogleTest makes a new fixture for each test, so a clip written by one test is not found by the
// next.
class ClipInfoTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        // Binary mode keeps bytes equal to a newline from being expanded on Windows, which would
        // upset the chunk sizes. The unnamed stream is destroyed at the end of this statement, so
        // the file is closed before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Tone() {
        std::ifstream in(KB_TONE_OGG, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Must stay above dir_, since members are initialised in the order of declaration and dir_
    // takes its path from this one.
    test_support::TempFolder temp_{"kb-clip-test"};
    const std::filesystem::path dir_ = temp_.Path();
};

TEST_F(ClipInfoTest, LengthComesFromTheDataChunkAndByteRate) {
    EXPECT_NEAR(*WavSeconds(Write("a.wav", Wav(44100, 1, 16, 22050))), 0.5, 1e-6);
    // 44100 frames of 2 bytes are 88200 bytes, played at 22050 * 2 = 44100 bytes a second.
    EXPECT_NEAR(*WavSeconds(Write("b.wav", Wav(22050, 2, 8, 44100))), 2.0, 1e-6);
    EXPECT_NEAR(*WavSeconds(Write("c.wav", Wav(48000, 2, 16, 12000, "LIST", "odd"))), 0.25, 1e-6)
        << "chunks before the data are skipped, with their padding";
}

TEST_F(ClipInfoTest, FilesThatAreNotWavHaveNoLength) {
    EXPECT_FALSE(WavSeconds((dir_ / "missing.wav").string()));
    EXPECT_FALSE(WavSeconds(Write("text.wav", "hello, not a sound")));
    std::string truncated = Wav(44100, 1, 16, 100);
    // The RIFF header takes 12 bytes and the "fmt " chunk header 8, so a cut at 30 leaves 10 of
    // the 16 format bytes.
    EXPECT_FALSE(WavSeconds(Write("cut.wav", truncated.substr(0, 30))));
    std::string noFormat = "RIFF";
    // The 12 bytes are "WAVE", "data" and the data size. The chunks are well formed, but without
    // "fmt " there is no byte rate to divide by.
    Put32(noFormat, 12);
    noFormat += "WAVEdata";
    Put32(noFormat, 0);
    EXPECT_FALSE(WavSeconds(Write("nofmt.wav", noFormat)));
}

TEST_F(ClipInfoTest, ClipLengthLookupLogsEachUnreadableClipOnce) {
    Write("Boom.wav", Wav(44100, 1, 16, 4410));
    Log log;
    log.SetKeepLines(true);
    log.SetQuiet(true);
    auto lengths = ClipLengths(dir_.string(), log);
    EXPECT_NEAR(lengths({"Boom"}), 0.1f, 1e-5);
    EXPECT_EQ(lengths({"Nope"}), 0.0f);
    // Asking again gives the same zero length but must not add a second line to the log.
    EXPECT_EQ(lengths({"Nope"}), 0.0f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Nope"), std::string::npos);
}

}  // namespace

TEST_F(ClipInfoTest, AnOggClipIsTakenBeforeTheWavOfTheSameName) {
    Write("Boom.wav", Wav(44100, 1, 16, 4410));
    Write("Boom.ogg", Tone());
    Write("Click.wav", Wav(44100, 1, 16, 4410));
    EXPECT_EQ(ClipPath(dir_.string(), "Boom"), (dir_ / "Boom.ogg").string());
    EXPECT_EQ(ClipPath(dir_.string(), "Click"), (dir_ / "Click.wav").string());
    Log log;
    log.SetKeepLines(true);
    log.SetQuiet(true);
    auto lengths = ClipLengths(dir_.string(), log);
    // The tolerance is wider than for the WAV because the tone has 5512 whole frames: 5512 / 22050
    // is about 0.249977, more than 1e-5 away from 0.25.
    EXPECT_NEAR(lengths({"Boom"}), 0.25f, 1e-3) << "the Ogg stream's length, not the WAV's 0.1 s";
    EXPECT_NEAR(lengths({"Click"}), 0.1f, 1e-5);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(OggVorbisTest, DecodesTheWholeStreamInterleaved) {
    std::string error;
    auto clip = DecodeOggVorbis(KB_TONE_OGG, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->rate, 22050);
    // The count covers both channels: a quarter of 22050 is 5512.5, so 5512 whole frames give
    // 11024 samples.
    EXPECT_EQ(clip->samples.size(), 2u * 5512u) << "every frame of the quarter second, no more";
    // Left 440 Hz, right 660 Hz, both at about a quarter of full scale.
    int peakLeft = 0, peakRight = 0;
    // Each step of two covers one frame, left sample first; the i + 1 bound keeps the right sample
    // inside the vector.
    for (std::size_t i = 0; i + 1 < clip->samples.size(); i += 2) {
        peakLeft = std::max(peakLeft, std::abs(int{clip->samples[i]}));
        peakRight = std::max(peakRight, std::abs(int{clip->samples[i + 1]}));
    }
    EXPECT_NEAR(peakLeft, 8000, 1500);
    EXPECT_NEAR(peakRight, 8000, 1500);
}

TEST_F(ClipInfoTest, FilesThatAreNotWholeOggVorbisAreRefusedWithAReason) {
    const std::string tone = Tone();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.ogg", ""},
        {"text.ogg", "hello, not a sound"},
        {"a WAV named .ogg", Wav(44100, 1, 16, 4410)},
        {"cut inside its headers", tone.substr(0, 120)},
    };
    for (const auto& c : cases) {
        // The cases share one file name; opening the stream for writing empties the file, so
        // nothing of the case before is left.
        const std::string path = Write("bad.ogg", c.bytes);
        // A new string for each case, so that a reason left by an earlier case cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(DecodeOggVorbis(path, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(OggVorbisSeconds(path)) << c.name;
    }
    std::string error;
    EXPECT_FALSE(DecodeOggVorbis((dir_ / "missing.ogg").string(), &error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    // Cut inside its one page of sound: what is there still plays, and no
    // length is made up for it.
    const std::string cut = Write("cut.ogg", tone.substr(0, tone.size() - 200));
    auto partial = DecodeOggVorbis(cut, &error);
    ASSERT_TRUE(partial) << error;
    EXPECT_GT(partial->samples.size(), 0u);
    EXPECT_LT(partial->samples.size(), 2u * 5512u);
    EXPECT_FALSE(OggVorbisSeconds(cut));
}
