// The generated world holds every file the race loads, each in the form its
// loader takes: valid octree meshes (with name.png beside a textured one),
// racing lines of whole points closed by a repeat of point 0, sounds the
// mixer loads, and a TrueType font.
#include "WorldFiles.h"

#include "platform/ResourceDirectory.h"
#include "platform/SoundPlayer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t kPointBytes = 12;
constexpr std::size_t kMinUsablePoints = 300;  // well over the 100 a lap is read from
constexpr std::size_t kMaxUsablePoints = 32767;
constexpr uint32_t kTrueTypeVersion = 0x00010000;
// A plain header: 12 bytes of RIFF and WAVE, 24 of format chunk, 8 opening the data chunk.
constexpr std::size_t kWavHeaderBytes = 44;
constexpr uint32_t kMaxSoundBytes = 44100 * 2 * 4;  // four seconds of 16-bit mono at the highest rate

TEST(WorldFilesTest, EveryMeshIsAValidOctreeAndATexturedOneHasItsPicture)
{
    for (const std::string& name : WorldFiles::meshNames()) {
        SCOPED_TRACE(name);
        const OctreeBlock& block = WorldFiles::mesh(name);  // throws when missing or invalid
        EXPECT_GT(block.faceCount(), 0u);
        // Checked both ways: a textured mesh without a picture fails, and so does a picture beside
        // an untextured mesh.
        EXPECT_EQ(std::filesystem::exists(WorldFiles::pathOf(name, "png")), block.textured());
    }
}

TEST(WorldFilesTest, TheRoadsWallsShipsAndBonusBoxAreTexturedTheLandscapeIsNot)
{
    // The test above accepts either state as long as flag and picture agree; these lists pin down
    // which meshes must have which.
    for (const char* name : {"track1", "track2", "track3", "track1border", "track2border", "track3border",
                             "ekiben", "f2", "f14", "hoverbug", "speeder", "bonusbox"})
        EXPECT_TRUE(WorldFiles::mesh(name).textured()) << name;
    for (const char* name : {"terrain", "buildings", "track1border_collision", "track2border_collision",
                             "track3border_collision", "windmills", "windmilltop"})
        EXPECT_FALSE(WorldFiles::mesh(name).textured()) << name;
}

TEST(WorldFilesTest, TheSkyAndSpritePicturesArePresent)
{
    ResourceDirectory::setDirectory(WorldFiles::directory());
    for (const auto* names : {&WorldFiles::skyNames(), &WorldFiles::spriteNames()})
        for (const std::string& name : *names)
            EXPECT_TRUE(ResourceDirectory::pathForResource(name, "png").has_value()) << name;
}

TEST(WorldFilesTest, EveryRacingLineHoldsWholePointsAndClosesOnItsFirstPoint)
{
    for (int track = 0; track < 3; ++track)
        for (int slot = -1; slot < 8; ++slot) {
            const std::string name = WorldFiles::trackName(track), type = WorldFiles::pathType(slot);
            SCOPED_TRACE(name + "." + type);
            // Raw bytes are read here because racingLine() drops the closing record, the one
            // compared at the end.
            const std::vector<uint8_t> raw = WorldFiles::bytes(name, type);
            EXPECT_EQ(raw.size() % kPointBytes, 0u) << "no header and no stray bytes";
            // Stops the test on a shorter file, where the subtraction below could wrap and the
            // final comparison read past the data.
            ASSERT_GE(raw.size(), 2 * kPointBytes);
            const std::size_t usable = raw.size() / kPointBytes - 1;
            EXPECT_GE(usable, kMinUsablePoints);
            EXPECT_LE(usable, kMaxUsablePoints);
            // The record the game never reaches repeats point 0.
            EXPECT_EQ(0, std::memcmp(raw.data(), raw.data() + usable * kPointBytes, kPointBytes));
        }
}

TEST(WorldFilesTest, EverySoundIsAShortPcmWave)
{
    for (const std::string& name : WorldFiles::soundNames()) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> wav = WorldFiles::bytes(name, "wav");
        // The checks below read fixed offsets up to byte 43, so a shorter file must end the test
        // here.
        ASSERT_GE(wav.size(), kWavHeaderBytes);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        uint16_t format = 0;
        uint32_t dataBytes = 0;
        // The format code sits 8 bytes into the format chunk that starts at byte 12; the copy
        // takes the file's little-endian bytes as they are, so it expects a little-endian host.
        std::memcpy(&format, wav.data() + 20, sizeof format);
        std::memcpy(&dataBytes, wav.data() + 40, sizeof dataBytes);
        EXPECT_EQ(format, 1) << "PCM";
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        // Nothing may follow the samples: a file with 1000 data bytes has to be exactly 1044 long.
        EXPECT_EQ(dataBytes + kWavHeaderBytes, wav.size());
        EXPECT_GT(dataBytes, 0u);
        EXPECT_LT(dataBytes, kMaxSoundBytes);
    }
}

TEST(WorldFilesTest, EverySoundLoadsThroughTheGamesMixer)
{
    ResourceDirectory::setDirectory(WorldFiles::directory());
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SDL picks its audio driver during this call, so the variable is set first. The dummy driver
    // needs no sound card, and the 0 above leaves a driver already named in the environment in
    // force.
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SoundPlayer::open();
    for (const std::string& name : WorldFiles::soundNames())
        EXPECT_TRUE(SoundPlayer::hasSound(name)) << name;
    SDL_Quit();
}

TEST(WorldFilesTest, TheFontIsATrueTypeFileWithGlyphOutlines)
{
    ResourceDirectory::setDirectory(WorldFiles::directory());
    ASSERT_TRUE(ResourceDirectory::pathForResource("Arial", "ttf").has_value());
    const std::vector<uint8_t> font = WorldFiles::bytes("Arial", "ttf");
    ASSERT_GT(font.size(), 12u);
    // Font files store numbers high byte first, so the bytes are shifted together and the result
    // does not depend on the host's byte order.
    const uint32_t version = uint32_t(font[0]) << 24 | uint32_t(font[1]) << 16 | uint32_t(font[2]) << 8 | font[3];
    const uint16_t tables = uint16_t(font[4] << 8 | font[5]);
    EXPECT_EQ(version, kTrueTypeVersion);
    // Each table has a 16-byte entry after the 12-byte header, so 10 tables need 172 bytes;
    // without this the loop could read past the end.
    ASSERT_GE(font.size(), 12u + 16u * tables);
    bool glyphs = false, characterMap = false;
    for (uint16_t t = 0; t < tables; ++t) {
        const std::string tag(font.begin() + 12 + 16 * t, font.begin() + 16 + 16 * t);
        glyphs |= tag == "glyf";
        characterMap |= tag == "cmap";
    }
    EXPECT_TRUE(glyphs);
    EXPECT_TRUE(characterMap);
}

}  // namespace
