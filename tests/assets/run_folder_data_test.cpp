// The data files the build lays out in the run folder next to the programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_run_file(const std::string& name) {
    std::ifstream in(std::string(ZRV_RUN_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PictureFile {
    const char* name;
    std::size_t size;
    int highest_index;  // the last entry of the palette the bytes index
};

void PrintTo(const PictureFile& file, std::ostream* os) { *os << file.name; }

class PictureFiles : public testing::TestWithParam<PictureFile> {};

TEST_P(PictureFiles, HaveTheirSizeAndStayWithinTheirPalette) {
    const PictureFile& file = GetParam();
    const auto bytes = read_run_file(file.name);
    ASSERT_EQ(bytes.size(), file.size) << file.name;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_LE(bytes[i], file.highest_index) << file.name << " byte " << i;
}

INSTANTIATE_TEST_SUITE_P(RunFolder, PictureFiles,
                         testing::Values(PictureFile{"cube.raw", 5 * 50 * 50, 74},
                                         PictureFile{"title.raw", 320 * 200, 235}),
                         [](const auto& info) {
                             const std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// ---- The title picture and the win counts printed over it ----------------------------------------

class TitlePicture : public testing::Test {
protected:
    void SetUp() override {
        picture = read_run_file("title.raw");
        ASSERT_EQ(picture.size(), 64000u);
    }
    uint8_t at(int x, int y) const { return picture[static_cast<std::size_t>(y * 320 + x)]; }
    int marked(int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) != 0;
        return n;
    }
    std::vector<uint8_t> picture;
};

constexpr int count_row_top = 120, count_row_bottom = 128;
constexpr int counts_left = 216, counts_right = 264;  // two counts of up to three 8x8 cells

TEST_F(TitlePicture, TheCellsOfBothCountsAreBlack) {
    for (int y = count_row_top; y < count_row_bottom; ++y)
        for (int x = counts_left; x < counts_right; ++x) ASSERT_EQ(at(x, y), 0) << "pixel " << x << "," << y;
}

TEST_F(TitlePicture, EachCountHasItsPlayersMarkBesideIt) {
    // Player 1's mark left of the first count, player 2's right of the second, in the same row.
    EXPECT_GT(marked(counts_left - 32, counts_left, count_row_top, count_row_bottom), 10);
    EXPECT_GT(marked(counts_right, counts_right + 32, count_row_top, count_row_bottom), 10);
}

TEST_F(TitlePicture, TheMarksAreNotInTheCountsGreen) {
    // Entry 15 is the colour the BIOS prints the counts in; a mark in it would read as a digit.
    constexpr uint8_t count_colour = 15;
    for (int y = count_row_top - 16; y < count_row_bottom + 16; ++y)
        for (int x = counts_left - 40; x < counts_right + 40; ++x)
            ASSERT_NE(at(x, y), count_colour) << "pixel " << x << "," << y;
}

// ---- The intro's cube ----------------------------------------------------------------------------

TEST(CubePictures, FiveDistinctPicturesEachDrawnInTheRampAndTheLilacs) {
    const auto bytes = read_run_file("cube.raw");
    ASSERT_EQ(bytes.size(), 12500u);
    const std::set<int> ramp{15, 16, 27, 28, 38, 39, 49, 50, 58, 59, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73};
    std::set<std::vector<uint8_t>> faces;
    for (int face = 0; face < 5; ++face) {
        const std::vector<uint8_t> pixels(bytes.begin() + face * 2500, bytes.begin() + (face + 1) * 2500);
        constexpr uint8_t white = 74;
        int in_ramp = 0, lilac = 0;
        for (uint8_t b : pixels) {
            if (ramp.count(b))
                ++in_ramp;
            else if (b != white)
                ++lilac;
        }
        EXPECT_GT(in_ramp, 100) << "face " << face + 1;
        EXPECT_GT(lilac, 500) << "face " << face + 1;
        faces.insert(pixels);
    }
    EXPECT_EQ(faces.size(), 5u);
}

// ---- The default key bindings --------------------------------------------------------------------

std::vector<uint8_t> read_default_keys() {
    std::ifstream in(std::string(ZRV_DEFAULTS_DIR) + "/zorvane.kbd", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DefaultBindings, AreTenDistinctMakeCodes) {
    const auto keys = read_default_keys();
    ASSERT_EQ(keys.size(), 10u);
    EXPECT_EQ(std::set<uint8_t>(keys.begin(), keys.end()).size(), 10u);
    for (uint8_t code : keys) {
        EXPECT_GT(code, 0);
        EXPECT_LT(code, 0x80);
    }
}

TEST(DefaultBindings, PutPlayerOneOnTheLettersAndPlayerTwoOnTheCursorKeys) {
    // Turbo, turn left, turn right, charge, fire; player 1 then player 2.
    const std::vector<uint8_t> expected{0x11, 0x1E, 0x20, 0x1F, 0x2A,   // W A D S, left Shift
                                        0x48, 0x4B, 0x4D, 0x50, 0x36};  // Up Left Right Down, right Shift
    EXPECT_EQ(read_default_keys(), expected);
}

// The build puts the defaults into the run folder with this script; a player's keys there stay.
TEST(DefaultBindings, ReachTheRunFolderOnlyWhereItHasNone) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zrv-default-keys-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto install = [&](const fs::path& to) {
        const std::string cmd = std::string(ZRV_CMAKE) + " -DFROM=" + ZRV_DEFAULTS_DIR + "/zorvane.kbd -DTO=" +
                                to.string() + " -P " + ZRV_SOURCE_DIR + "/assets/copy_if_missing.cmake";
        return std::system(cmd.c_str());
    };
    const auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const std::string players_keys("\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", 10);
    std::ofstream(dir / "zorvane.kbd", std::ios::binary) << players_keys;
    ASSERT_EQ(install(dir / "zorvane.kbd"), 0);
    EXPECT_EQ(read(dir / "zorvane.kbd"), players_keys);

    ASSERT_EQ(install(dir / "fresh.kbd"), 0);
    const auto defaults = read_default_keys();
    EXPECT_EQ(read(dir / "fresh.kbd"), std::string(defaults.begin(), defaults.end()));
    fs::remove_all(dir);
}

}  // namespace
