/*
 * Builds WAV files byte by byte in strings, writes them to a scratch folder and checks what
 * loadWav makes of them. The helpers nest: fmtChunk and the sample packers give chunk bodies,
 * chunk adds id and size, and riff wraps the result in the file header. One table of cases must
 * load with exact samples and log nothing. The other must be refused with a single captured log
 * line, so that log is emptied before each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/sound.h"
#include "fixture.h"

namespace {
using engine::assets::loadWav;
namespace fs = std::filesystem;

void put16(std::string& s, uint16_t v) {
  // Low byte first, as RIFF numbers are stored: 0x1234 becomes 34 12.
  s.append({char(v & 0xff), char(v >> 8)});
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}
std::string chunk(const char* id, const std::string& body) {
  std::string s(id, 4);
  // The size leaves out the pad byte added below: "odd" is stored as size 3 followed by four
  // bytes.
  put32(s, static_cast<uint32_t>(body.size()));
  s += body;
  if (body.size() & 1) s += '\0';
  return s;
}

struct Format {
  // Designated initialisers in the cases must keep this order: tag, channels, bits, rate,
  // extensible.
  uint16_t tag = 1, channels = 1, bits = 16;
  uint32_t rate = 44100;
  bool extensible = false;
};
std::string fmtChunk(const Format& f) {
  std::string b;
  put16(b, f.extensible ? 0xFFFE : f.tag);
  put16(b, f.channels);
  put32(b, f.rate);
  // Multiplied before dividing: 44100 * 1 * 16 / 8 = 88200 bytes a second.
  put32(b, f.rate * f.channels * f.bits / 8);
  put16(b, f.channels * f.bits / 8);
  put16(b, f.bits);
  if (f.extensible) {
    // Bytes of extension that follow: 2 + 4 + 2 + 14 = 22.
    put16(b, 22);
    put16(b, f.bits);
    put32(b, f.channels == 2 ? 3 : 4);
    put16(b, f.tag);  // sub-format GUID, the rest of it fixed
    // The explicit length is needed because the text starts with a zero byte, which would
    // otherwise end it.
    b += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return chunk("fmt ", b);
}
std::string riff(const std::string& chunks) {
  std::string s = "RIFF";
  // The 4 counts "WAVE"; the "RIFF" id and this size field are not included.
  put32(s, static_cast<uint32_t>(4 + chunks.size()));
  return s + "WAVE" + chunks;
}
std::string pcm16(const std::vector<int16_t>& v) {
  std::string s;
  for (int16_t x : v) put16(s, static_cast<uint16_t>(x));
  return s;
}
std::string float32(const std::vector<float>& v) {
  std::string s(v.size() * 4, '\0');
  std::memcpy(s.data(), v.data(), s.size());
  return s;
}

class WavTest : public assets_test::ScratchTest {};

TEST_F(WavTest, ReadsPcm16AndFloat32InMonoAndStereo) {
  struct Case {
    const char* name;
    std::string bytes;
    int rate, channels;
    std::vector<float> samples;
  };
  const std::vector<int16_t> ints = {0, 16384, -32768, 32767, -1, 100};
  // Each integer divided by 32768, a power of two, so the floats are exact and can be compared
  // with ==.
  const std::vector<float> asFloats = {0.0f,          0.5f,          -1.0f, 32767 / 32768.0f,
                                       -1 / 32768.0f, 100 / 32768.0f};
  const std::vector<float> floats = {0.25f, -0.75f, 1.0f, -1.0f};
  // Put together by hand because chunk() would write the true size instead of all ones.
  std::string streaming =
      riff(fmtChunk({}) + "data" + std::string("\xff\xff\xff\xff", 4) + pcm16(ints));
  // In the last case three samples in two channels make one whole frame and a half, and only the
  // whole one is expected.
  const Case cases[] = {
      {"pcm16 mono", riff(fmtChunk({}) + chunk("data", pcm16(ints))), 44100, 1, asFloats},
      {"pcm16 stereo", riff(fmtChunk({.channels = 2, .rate = 22050}) + chunk("data", pcm16(ints))),
       22050, 2, asFloats},
      {"float mono", riff(fmtChunk({.tag = 3, .bits = 32}) + chunk("data", float32(floats))), 44100,
       1, floats},
      {"float stereo extensible",
       riff(fmtChunk({.tag = 3, .channels = 2, .bits = 32, .rate = 48000, .extensible = true}) +
            chunk("data", float32(floats))),
       48000, 2, floats},
      {"other chunks first, odd-sized",
       riff(chunk("LIST", "odd") + fmtChunk({}) + chunk("fact", "1234") +
            chunk("data", pcm16(ints))),
       44100, 1, asFloats},
      {"unset data size", streaming, 44100, 1, asFloats},
      {"half a frame at the end",
       riff(fmtChunk({.channels = 2}) + chunk("data", pcm16({1, 2, 3}))),
       44100,
       2,
       {1 / 32768.0f, 2 / 32768.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir() / "sound.wav";
    assets_test::writeFile(file, c.bytes);
    const auto sound = loadWav(file);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, c.rate);
    EXPECT_EQ(sound->channels, c.channels);
    EXPECT_EQ(sound->samples, c.samples);
    // The inner division is on integers and counts frames: 6 samples in 2 channels are 3 frames.
    EXPECT_FLOAT_EQ(sound->lengthSeconds(),
                    static_cast<float>(c.samples.size() / c.channels) / c.rate);
  }
  EXPECT_TRUE(engine::logging::captured().empty());
}

TEST_F(WavTest, RefusesWhatItCannotReadWithOneLineNamingTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const std::string data = chunk("data", pcm16({1, 2, 3, 4}));
  // 0x80000000 is one more than an int holds, so the message must show it as a positive number.
  const Case cases[] = {
      {"empty", "", "RIFF"},
      {"text", "just some words, not a sound at all", "RIFF"},
      {"8-bit", riff(fmtChunk({.bits = 8}) + data), "bits"},
      {"24-bit", riff(fmtChunk({.bits = 24}) + data), "bits"},
      {"64-bit float", riff(fmtChunk({.tag = 3, .bits = 64}) + data), "bits"},
      {"three channels", riff(fmtChunk({.channels = 3}) + data), "channels"},
      {"no data", riff(fmtChunk({})), "data"},
      {"no format", riff(data), "format"},
      {"short format", riff(chunk("fmt ", "abcd") + data), "format"},
      {"zero rate", riff(fmtChunk({.rate = 0}) + data), "rate"},
      {"a rate past an int", riff(fmtChunk({.rate = 0x80000000u}) + data), "rate of 2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::logging::clearCaptured();
    const fs::path file = dir() / (std::string(c.name) + ".wav");
    assets_test::writeFile(file, c.bytes);
    EXPECT_FALSE(loadWav(file));
    // Must stop the test on failure, since the next line reads element 0.
    ASSERT_EQ(engine::logging::captured().size(), 1u);
    const std::string& line = engine::logging::captured()[0];
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
  }
  engine::logging::clearCaptured();
  EXPECT_FALSE(loadWav(dir() / "absent.wav"));
  EXPECT_EQ(assets_test::loggedLinesContaining((dir() / "absent.wav").string()), 1u);
}

}  // namespace
