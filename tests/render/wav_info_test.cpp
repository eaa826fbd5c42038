// Clip lengths from WAV headers, used where audio is tracked but not heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/wav_info.h"
#include "support/temp_folder.h"

namespace {

using namespace platform;

// Writes the lowest byte first, as RIFF requires, whatever the byte order of the machine running
// the test.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

/// A PCM WAV file of `frames` sample frames; `extra` is a chunk placed
/// between "fmt " and "data" (odd-sized chunks are padded).
std::string Wav(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t frames,
                std::string extraId = {}, std::string extra = {}) {
    // Bytes in one sample frame: 2 channels of 16 bits make 4.
    const std::uint32_t block = channels * bits / 8;
    std::string body = "WAVE";
    body += "fmt ";
    // 16 is the size of the plain PCM format body that follows, and the 1 after it is the format
    // tag for PCM.
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * block);
    Put16(body, static_cast<std::uint16_t>(block));
    Put16(body, bits);
    if (!extraId.empty()) {
        body += extraId;
        // The size field leaves out the pad byte: "odd" is recorded as 3 but takes up 4 bytes.
        Put32(body, static_cast<std::uint32_t>(extra.size()));
        body += extra;
        if (extra.size() % 2) body += '\0';
    }
    body += "data";
    Put32(body, frames * block);
    body += std::string(frames * block, '\0');
    std::string file = "RIFF";
    // `body` already begins with "WAVE", so its size is the RIFF size: all that follows the first
    // 8 bytes.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

class WavInfoTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    test_support::TempFolder temp_{"kb-wav-test"};
    // Must stay declared after `temp_`, which it is initialised from.
    const std::filesystem::path dir_ = temp_.Path();
};

TEST_F(WavInfoTest, LengthComesFromTheDataChunkAndByteRate) {
    EXPECT_NEAR(*WavSeconds(Write("a.wav", Wav(44100, 1, 16, 22050))), 0.5, 1e-6);
    // 22050 frames a second of 2 bytes make 44100 bytes a second, and the data holds 88200.
    EXPECT_NEAR(*WavSeconds(Write("b.wav", Wav(22050, 2, 8, 44100))), 2.0, 1e-6);
    EXPECT_NEAR(*WavSeconds(Write("c.wav", Wav(48000, 2, 16, 12000, "LIST", "odd"))), 0.25, 1e-6)
        << "chunks before the data are skipped, with their padding";
}

TEST_F(WavInfoTest, FilesThatAreNotWavHaveNoLength) {
    EXPECT_FALSE(WavSeconds((dir_ / "missing.wav").string()));
    EXPECT_FALSE(WavSeconds(Write("text.wav", "hello, not a sound")));
    std::string truncated = Wav(44100, 1, 16, 100);
    // 30 bytes end inside the format chunk: 12 of RIFF header, 8 of chunk header and 10 of the 16
    // format bytes.
    EXPECT_FALSE(WavSeconds(Write("cut.wav", truncated.substr(0, 30))));
    std::string noFormat = "RIFF";
    // 12 covers "WAVE", "data" and the data size, so the file is well formed but has no byte rate
    // to divide by.
    Put32(noFormat, 12);
    noFormat += "WAVEdata";
    Put32(noFormat, 0);
    EXPECT_FALSE(WavSeconds(Write("nofmt.wav", noFormat)));
}

TEST_F(WavInfoTest, ClipLengthLookupLogsEachUnreadableClipOnce) {
    Write("Boom.wav", Wav(44100, 1, 16, 4410));
    Log log;
    log.SetKeepLines(true);
    log.SetQuiet(true);
    auto lengths = WavClipLengths(dir_.string(), log);
    EXPECT_NEAR(lengths({"Boom"}), 0.1f, 1e-5);
    EXPECT_EQ(lengths({"Nope"}), 0.0f);
    // Asked again on purpose: the answer stays 0, and the log must still hold a single line.
    EXPECT_EQ(lengths({"Nope"}), 0.0f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Nope"), std::string::npos);
}

}  // namespace
