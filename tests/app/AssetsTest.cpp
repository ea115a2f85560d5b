/*
 * Checks the PNG writer and reader, the generated pictures and the generated sounds by their
 * observable results: pixels, files left on disk, error texts and samples. The PNG tests pair the
 * writer with the reader, then feed the reader files assembled here byte by byte, so that a
 * mistake shared by both sides cannot hide. The picture tests measure hue, alpha and the number of
 * differing pixels instead of comparing with stored images. The sound tests look at length, peak
 * and the behaviour at the ends, and compare streamed music with the same music held whole. Tests
 * that write files work in a scratch directory of their own and remove it at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/assets/ArtGen.h"
#include "app/assets/SoundGen.h"
#include "engine/render/Image.h"

namespace fs = std::filesystem;
using engine::Color;
using engine::Image;
using namespace runestack::assets;

namespace {

// A fresh, empty directory for one test.
fs::path scratchDir(const std::string& name) {
    // The process id keeps test runs going on side by side apart; whatever an earlier run left
    // under the same name is removed first.
    const fs::path dir = fs::temp_directory_path() / ("rs_assets_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Sorted, because a directory is listed in no fixed order and the tests compare the names with a
// literal list.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each channel follows its own formula, so swapped channels, rows or columns show up. Alpha varies
// too: pixel (5, 2) is 185, 182, 10 with alpha 11, which also shows whether colour survives under
// low alpha.
Image testPattern(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, Color::rgb8((x * 37) % 256, (y * 91) % 256, (x * y) % 256, (x + 3 * y) % 256));
    return img;
}

// Most significant byte first, the order PNG uses for its integers.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length counts the body alone, while the checksum covers the four type letters and the body.
// That is why the two are joined in one buffer before crc32 runs. The type must have at least four
// characters.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    putU32(out, static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putU32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// An 8-bit PNG built by hand: RGB or RGBA, with row filters 0..4 in turn, so that the reader's
// handling of every filter is exercised (our writer uses only two of them).
std::vector<std::uint8_t> handMadePng(const Image& img, bool rgb, int depth = 8, int interlace = 0) {
    // RGB at 8 bits gives 3, RGBA at 16 bits gives 8. The filters below reach back by this
    // distance, to the same byte of the pixel on the left.
    const int ch = (rgb ? 3 : 4) * depth / 8;  // bytes a pixel: filters work on whole bytes
    const std::size_t stride = static_cast<std::size_t>(img.width) * ch;
    // PNG treats the row above the first one as zeros, which is how prev starts.
    std::vector<std::uint8_t> raw, prev(stride, 0);
    for (int y = 0; y < img.height; ++y) {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < img.width; ++x)
            for (int c = 0; c < (rgb ? 3 : 4); ++c)
                for (int b = 0; b < depth / 8; ++b) row.push_back(img.rgba[(y * img.width + x) * 4 + c]);
        // The filter number is written in front of its row: 0 none, 1 left, 2 above, 3 average, 4
        // Paeth. A picture needs at least five rows to use them all.
        const int filter = y % 5;
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the byte to the left, b the one above and c the one above left; left of the
            // first pixel they count as zero.
            const int a = i >= static_cast<std::size_t>(ch) ? row[i - ch] : 0, b = prev[i];
            const int c = i >= static_cast<std::size_t>(ch) ? prev[i - ch] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Paeth picks the neighbour nearest to a + b - c, and ties go to a, then b, then c, an
            // order the format fixes. With a = 10, b = 20, c = 12 the estimate is 18, the
            // distances are 8, 2 and 6, and b is chosen.
            const int paeth = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            const int pred[5] = {0, a, b, (a + b) / 2, paeth};
            // The difference wraps modulo 256: 5 less a prediction of 250 is stored as 11, and the
            // reader's 11 + 250 wraps back to 5.
            raw.push_back(static_cast<std::uint8_t>(row[i] - pred[filter]));
        }
        // The next row is predicted from the unfiltered bytes, as the reader will have restored
        // them by then.
        prev = row;
    }
    // compress needs room for the worst case up front; it sets zSize to the length really used,
    // and the buffer is then cut to that.
    uLongf zSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(zSize);
    compress(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(zSize);
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, ihdr;
    putU32(ihdr, static_cast<std::uint32_t>(img.width));
    putU32(ihdr, static_cast<std::uint32_t>(img.height));
    // After the size come the bit depth, the colour type (2 for RGB, 6 for RGBA), the compression
    // and filter methods, both 0, and the interlace flag. The flag only fills the header: the rows
    // are always laid out without interlacing.
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(rgb ? 2 : 6), 0, 0,
                             static_cast<std::uint8_t>(interlace)});
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", z);
    putChunk(png, "IEND", {});
    return png;
}

// The mean hue, in degrees on the colour circle, of the picture's opaque, saturated pixels.
float dominantHue(const Image& img) {
    // Hues are summed as unit vectors, because they wrap round: 350 and 10 degrees average to 0
    // this way, where plain numbers would give 180.
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        const float r = img.rgba[i] / 255.0f, g = img.rgba[i + 1] / 255.0f, b = img.rgba[i + 2] / 255.0f;
        const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
        // The test for dark pixels comes before the division, so black never divides by zero. The
        // saturation test likewise keeps greys, where mx equals mn, away from the divisions in the
        // next step.
        if (img.rgba[i + 3] < 200 || mx < 0.25f || (mx - mn) / mx < 0.35f) continue;
        // The hue in sixths of the circle, from the strongest channel: r = 1, g = 0.5, b = 0 gives
        // 0.5, which is 30 degrees. With red strongest it may be negative, which cosine and sine
        // accept.
        float h = mx == r ? (g - b) / (mx - mn) : mx == g ? 2 + (b - r) / (mx - mn) : 4 + (r - g) / (mx - mn);
        h *= 60.0f * engine::kDeg2Rad;
        sx += std::cos(h);
        sy += std::sin(h);
    }
    const float deg = static_cast<float>(std::atan2(sy, sx)) * engine::kRad2Deg;
    // atan2 answers from -180 to 180; the result is moved to 0 to 360 for hueDistance. A picture
    // without a counted pixel gives 0.
    return deg < 0 ? deg + 360 : deg;
}

// The shorter way round the circle, for hues from 0 to 360: 350 and 10 differ by 340 one way, so
// the answer is 20.
float hueDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

// A pixel counts once however many of its channels differ. Both pictures must have the same size,
// since b is read as far as a goes.
int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        n += !std::equal(a.rgba.begin() + i, a.rgba.begin() + i + 4, b.rgba.begin() + i);
    return n;
}

}  // namespace

// Half red over opaque blue leaves 127.5 of each, rounded to 128, and a source with zero alpha
// changes nothing. The last check reads far outside a 1 x 1 picture, which must give the clear
// colour.
TEST(Image, BlendIsSourceOver) {
    Image img(2, 1, Color::rgb8(0, 0, 255));
    img.blend(0, 0, Color{1, 0, 0, 0.5f});
    img.blend(1, 0, Color{1, 0, 0, 0});
    EXPECT_EQ(img.pixel(0, 0), Color::rgb8(128, 0, 128));
    EXPECT_EQ(img.pixel(1, 0), Color::rgb8(0, 0, 255));
    Image clear(1, 1);
    clear.blend(0, 0, Color{0, 1, 0, 0.5f});  // straight alpha: the colour stays full, the alpha halves
    EXPECT_EQ(clear.pixel(0, 0), Color::rgb8(0, 255, 0, 128));
    EXPECT_EQ(clear.pixel(5, 5), Color::clear());
}

TEST(Png, RoundTripKeepsEveryPixelAndLeavesOnlyTheFile) {
    const fs::path dir = scratchDir("roundtrip");
    // Width and height differ, so a mix-up of the two cannot pass unnoticed.
    const Image img = testPattern(37, 23);
    std::string error;
    ASSERT_TRUE(engine::writePng(img, dir / "pic.png", &error)) << error;
    // The listing holds the target alone, so a temporary file left behind by the writer would fail
    // here.
    EXPECT_EQ(entries(dir), std::vector<std::string>{"pic.png"});
    const auto back = engine::readPng(dir / "pic.png", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 23);
    EXPECT_EQ(back->rgba, img.rgba);
    // Overwriting replaces the file whole.
    ASSERT_TRUE(engine::writePng(blockPicture(3, 32), dir / "pic.png", &error)) << error;
    EXPECT_EQ(engine::readPng(dir / "pic.png", &error)->rgba, blockPicture(3, 32).rgba);
    fs::remove_all(dir);
}

// Pictures of every kind come back as they were: noise (larger than the file's first buffer),
// noise without transparency, a flat colour and a smooth gradient. Opaque pictures (every
// screenshot) are stored as RGB, others as RGBA.
TEST(Png, EncodesOpaqueAndTranslucentPicturesExactly) {
    Image noise(64, 48);
    // A fixed start value makes the noise the same in each run. The top byte is taken because the
    // low bits of such a generator repeat after short periods.
    std::uint32_t x = 12345;
    for (auto& b : noise.rgba) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    Image opaqueNoise = noise;
    for (std::size_t i = 3; i < opaqueNoise.rgba.size(); i += 4) opaqueNoise.rgba[i] = 255;
    const Image flat(300, 200, Color::rgb8(20, 26, 51));
    Image gradient(97, 131);
    for (int y = 0; y < gradient.height; ++y)
        for (int c = 0; c < gradient.width; ++c) gradient.setPixel(c, y, Color::rgb8(y, 255 - y, (c * 3) & 255));
    constexpr std::uint8_t kRgb = 2, kRgba = 6;
    const std::pair<const Image*, std::uint8_t> pictures[] = {
        {&noise, kRgba}, {&opaqueNoise, kRgb}, {&flat, kRgb}, {&gradient, kRgb}};
    for (const auto& [img, colourType] : pictures) {
        const std::vector<std::uint8_t> file = engine::encodePng(*img);
        ASSERT_GT(file.size(), 26u);
        // Byte 25 follows the signature (8), the chunk's length and type (4 + 4), width and height
        // (4 + 4) and the bit depth (1).
        EXPECT_EQ(file[25], colourType) << "the header's colour type";
        std::string error;
        const auto back = engine::decodePng(file.data(), file.size(), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, img->width);
        EXPECT_EQ(back->height, img->height);
        EXPECT_EQ(back->rgba, img->rgba);
    }
    // The noise is 64 * 48 * 4 = 12288 bytes and hardly compresses, so its file must exceed 7168
    // bytes. This keeps the case large enough to be worth testing.
    EXPECT_GT(engine::encodePng(noise).size(), static_cast<std::size_t>(64 * 48 + 4096));
}

TEST(Png, FailedWritesReportAndLeaveNoTemporaryFile) {
    const fs::path dir = scratchDir("fail");
    std::ofstream(dir / "plain.txt") << "x";
    fs::create_directory(dir / "taken.png");
    const Image img = testPattern(4, 4);
    // Three ways to fail: the parent directory is missing, the parent is a plain file, and the
    // target name belongs to a directory. After each one the listing must be what it was before.
    for (const fs::path& target : {dir / "missing" / "a.png", dir / "plain.txt" / "a.png", dir / "taken.png"}) {
        std::string error;
        EXPECT_FALSE(engine::writePng(img, target, &error)) << target;
        // The message has to carry the path, so that a failure can be traced to its file.
        EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"plain.txt", "taken.png"})) << target;
    }
    std::string error;
    EXPECT_FALSE(engine::writePng(Image{}, dir / "empty.png", &error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
    EXPECT_FALSE(engine::writePng(img, dir / "missing" / "b.png", nullptr));  // no message wanted: still no crash
    fs::remove_all(dir);
}

// Eleven rows take the reader through the five filters twice, and through filter 0 once more.
TEST(Png, ReadsHandMadeRgbAndRgbaWithEveryFilter) {
    const Image img = testPattern(19, 11);
    for (bool rgb : {false, true}) {
        const auto png = handMadePng(img, rgb);
        std::string error;
        const auto back = engine::decodePng(png.data(), png.size(), &error);
        ASSERT_TRUE(back) << error;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                Color want = img.pixel(x, y);
                // An RGB file carries no alpha, so the pattern's own alpha is lost and the pixels
                // come back opaque.
                if (rgb) want.a = 1;
                ASSERT_EQ(back->pixel(x, y), want) << x << "," << y << (rgb ? " rgb" : " rgba");
            }
    }
}

TEST(Png, ReadsSixteenBitSamplesAsTheirHighByte) {
    const Image img = testPattern(7, 5);
    // Five rows are just enough for each filter to occur once at this depth, where it reaches back
    // 8 bytes instead of 4.
    const auto png = handMadePng(img, false, 16);  // every 16-bit sample is its 8-bit value twice
    std::string error;
    const auto back = engine::decodePng(png.data(), png.size(), &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width, 7);
    ASSERT_EQ(back->height, 5);
    for (std::size_t i = 0; i < img.rgba.size(); ++i) ASSERT_NEAR(back->rgba[i], img.rgba[i], 1) << i;
}

TEST(Png, RefusesWhatItCannotReadAndHugeHeadersBeforeAllocating) {
    const Image img = testPattern(4, 4);
    std::string error;
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    EXPECT_FALSE(engine::decodePng(junk.data(), junk.size(), &error));
    EXPECT_NE(error.find("signature"), std::string::npos) << error;
    EXPECT_FALSE(engine::decodePng(nullptr, 0, &error));
    // Headers of a small file that claim far more pixels than it holds (2^28 and 16 million).
    auto claim = [&](std::uint32_t w, std::uint32_t h) {
        auto png = handMadePng(testPattern(1, 1), false);
        // Width and height sit at bytes 16 to 23, after the signature and the chunk's length and
        // type.
        png[16] = static_cast<std::uint8_t>(w >> 24), png[17] = static_cast<std::uint8_t>(w >> 16);
        png[18] = static_cast<std::uint8_t>(w >> 8), png[19] = static_cast<std::uint8_t>(w);
        png[20] = static_cast<std::uint8_t>(h >> 24), png[21] = static_cast<std::uint8_t>(h >> 16);
        png[22] = static_cast<std::uint8_t>(h >> 8), png[23] = static_cast<std::uint8_t>(h);
        // The checksum is made anew over 4 type bytes and 13 body bytes from byte 12, and stored
        // at 8 + 4 + 4 + 13 = 29. With the old one the file could be refused for its checksum, and
        // the size checks would go untested.
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[12], 17));  // IHDR type and body
        for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        return png;
    };
    // Each size must be refused with its own message. The last has only 100000 pixels, so it is
    // its long side that counts there.
    for (auto [w, h, message] : {std::tuple{16384u, 16384u, "larger than"}, std::tuple{4000u, 4000u, "can hold"},
                                 std::tuple{100000u, 1u, "exceeds user limit"}}) {
        const auto png = claim(w, h);
        EXPECT_FALSE(engine::decodePng(png.data(), png.size(), &error)) << w << "x" << h;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    auto good = engine::encodePng(img);
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the
    // chunk before it.
    good.resize(good.size() - 20);
    EXPECT_FALSE(engine::decodePng(good.data(), good.size(), &error));
    EXPECT_FALSE(engine::readPng("/nonexistent/dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos) << error;
}

TEST(Png, WritesOnlyOverRegularFilesOrNewNames) {
    const fs::path dir = scratchDir("kinds");
    const Image img = testPattern(3, 3);
    std::ofstream(dir / "victim.txt") << "keep";
    // The link leads to a file with known content: a writer that followed it would overwrite the
    // text, and one that replaced it would leave no link. Both are checked after the loop.
    fs::create_symlink(dir / "victim.txt", dir / "link.png");
    fs::create_directory(dir / "dir.png");
    for (const fs::path& target : {dir / "link.png", dir / "dir.png", fs::path("/dev/null")}) {
        std::string error;
        EXPECT_FALSE(engine::writePng(img, target, &error)) << target;
        EXPECT_EQ(error, "writePng: '" + target.string() + "' is not a regular file; not replaced");
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    std::ifstream victim(dir / "victim.txt");
    std::string text;
    victim >> text;
    EXPECT_EQ(text, "keep");
    std::string error;
    // The first call creates the name and the second replaces the regular file that the first one
    // made.
    EXPECT_TRUE(engine::writePng(img, dir / "new.png", &error)) << error;
    EXPECT_TRUE(engine::writePng(img, dir / "new.png", &error)) << error;
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"dir.png", "link.png", "new.png", "victim.txt"}));
    fs::remove_all(dir);
}

TEST(ArtGen, ColourGroupsFollowTheTable) {
    // Row g lists the blocks of group g + 1, and -1 fills the short rows. Together the rows hold
    // each value from 0 to 25 once.
    const int table[8][4] = {{0, 8, 16, 24},  {1, 9, 17, 25},  {2, 10, 18, 22}, {3, 11, 19, 23},
                             {4, 12, 20, -1}, {5, 13, 21, -1}, {6, 14, -1, -1}, {7, 15, -1, -1}};
    for (int g = 0; g < 8; ++g)
        for (int v : table[g])
            if (v >= 0) {
                EXPECT_EQ(colourGroup(v), g + 1) << v;
            }
    // Values outside 0 to 25 belong to no group, which is reported as 0.
    for (int v : {-1, 26, 99}) EXPECT_EQ(colourGroup(v), 0) << v;
}

TEST(ArtGen, TwentySixDistinctBlockPictures) {
    const std::vector<Image> all = blockPictures(64);
    ASSERT_EQ(all.size(), 26u);
    for (int v = 0; v < 26; ++v) {
        EXPECT_EQ(all[v].width, 64);
        EXPECT_EQ(all[v].height, 64);
        // The set and the single picture must agree byte for byte, so callers may use either.
        EXPECT_EQ(all[v].rgba, blockPicture(v, 64).rgba) << v;
        EXPECT_EQ(all[v].pixel(0, 0).a, 0.0f) << "corners outside the rounded tile are clear";
        EXPECT_EQ(all[v].pixel(32, 32).a, 1.0f);
        // Comparing with the earlier pictures only covers each pair once. More than 40 of the 4096
        // pixels must differ, so a few stray edge pixels do not make two blocks distinct.
        for (int w = 0; w < v; ++w) EXPECT_GT(differingPixels(all[v], all[w]), 40) << v << " vs " << w;
    }
}

TEST(ArtGen, GroupsShareTheirHueAndDifferFromEachOther) {
    const std::vector<Image> all = blockPictures(64);
    float hue[9] = {};
    // Blocks 0 to 7 fall into eight different groups, so this loop fills hue[1] to hue[8], the
    // references for the rest. hue[0] stays unused, as no valid block has group 0.
    for (int v = 0; v < 8; ++v) hue[colourGroup(v)] = dominantHue(all[v]);
    // Members lie within 3 degrees of their reference and references lie more than 12 apart, so
    // blocks of two different groups stay more than 6 degrees apart.
    for (int v = 8; v < 26; ++v) EXPECT_LT(hueDistance(dominantHue(all[v]), hue[colourGroup(v)]), 3.0f) << v;
    for (int g = 1; g <= 8; ++g)
        for (int h = 1; h < g; ++h) EXPECT_GT(hueDistance(hue[g], hue[h]), 12.0f) << g << " vs " << h;
}

TEST(ArtGen, IconsAreDistinctWhiteGlyphsOnTransparent) {
    std::vector<Image> icons;
    for (IconKind kind : kAllIconKinds) {
        const Image img = icon(kind, 48);
        ASSERT_EQ(img.width, 48);
        int opaque = 0, partial = 0;
        for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
            // The colour of a fully transparent pixel is never seen, so only pixels with some
            // alpha must be white.
            if (img.rgba[i + 3] == 0) continue;
            EXPECT_TRUE(img.rgba[i] == 255 && img.rgba[i + 1] == 255 && img.rgba[i + 2] == 255) << iconName(kind);
            (img.rgba[i + 3] == 255 ? opaque : partial)++;
        }
        EXPECT_GT(opaque, 150) << iconName(kind);
        EXPECT_GT(partial, 20) << iconName(kind) << ": edges are anti-aliased";
        EXPECT_EQ(img.pixel(0, 0).a, 0.0f) << iconName(kind);
        for (const Image& other : icons) EXPECT_GT(differingPixels(img, other), 40) << iconName(kind);
        // Added after the comparison, so that an icon is measured against the earlier ones and
        // never against itself.
        icons.push_back(img);
    }
}

TEST(ArtGen, OtherPicturesHaveTheirSizeAndAlpha) {
    const Image bg = background(90, 160);
    ASSERT_EQ(bg.width, 90);
    ASSERT_EQ(bg.height, 160);
    for (std::size_t i = 3; i < bg.rgba.size(); i += 4) ASSERT_EQ(bg.rgba[i], 255);
    EXPECT_GT(bg.pixel(45, 0).r, bg.pixel(45, 159).r) << "lighter at the top";
    const Image cell = boardCell(64);
    EXPECT_GT(cell.pixel(32, 32).a, 0.3f);
    EXPECT_LT(cell.pixel(32, 32).a, 1.0f) << "translucent";
    const Image fx = matchEffect(64);
    EXPECT_EQ(fx.pixel(32, 32), Color::white());
    EXPECT_EQ(fx.pixel(0, 63).a, 0.0f);
    const Image panel = roundedPanel(200, 80, Color::rgb8(60, 140, 230, 128));
    ASSERT_EQ(panel.width, 200);
    ASSERT_EQ(panel.height, 80);
    // An alpha of 128 is 128 / 255, about 0.502; the tolerance leaves room for rounding. The
    // middle is tested because the corners are cut away.
    EXPECT_NEAR(panel.pixel(100, 40).a, 0.5f, 0.02f);
    EXPECT_EQ(panel.pixel(0, 0).a, 0.0f);
}

TEST(SoundGen, KnownEffectsAreShortMonoAndInRange) {
    for (std::string_view id : kEffectIds) {
        const engine::AudioClip clip = effect(id);
        EXPECT_EQ(clip.name, id);
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_EQ(clip.channels, 1);
        EXPECT_GT(clip.length(), 0.03f) << id;
        EXPECT_LT(clip.length(), 2.0f) << id;
        EXPECT_TRUE(clip.samples.empty()) << id << " is held as 16-bit samples";
        // Stops the test on an empty clip, since the checks below read the first and the last
        // sample.
        ASSERT_GT(clip.pcm16.size(), 0u) << id;
        float peak = 0;
        for (std::size_t i = 0; i < clip.sampleCount(); ++i) peak = std::max(peak, std::fabs(clip.sample(i)));
        EXPECT_LE(peak, 1.0f) << id;
        // The lower bound catches an effect that is silent or nearly so.
        EXPECT_GT(peak, 0.3f) << id;
        // Playback starts from silence and ends in it, so a first or last sample far from zero
        // would be heard as a jump.
        EXPECT_LT(std::fabs(clip.sample(0)), 0.05f) << id << " starts without a click";
        EXPECT_LT(std::fabs(clip.sample(clip.sampleCount() - 1)), 0.05f) << id << " ends without a click";
    }
}

// An unknown or empty id is answered with a clip of no samples, so a caller can test sampleCount()
// to learn that there is nothing to play.
TEST(SoundGen, UnknownIdsGiveEmptyClips) {
    EXPECT_EQ(effect("NO_SUCH_SOUND").sampleCount(), 0u);
    EXPECT_EQ(effect("").sampleCount(), 0u);
    EXPECT_EQ(music("NONE").sampleCount(), 0u);
    EXPECT_EQ(music("ACIERTO").sampleCount(), 0u);
}

TEST(SoundGen, StreamedMusicIsTheWholeLoopRoundAndRound) {
    for (std::string_view id : kMusicIds) {
        SCOPED_TRACE(id);
        const engine::AudioClip whole = music(id), streamed = musicStream(id);
        ASSERT_TRUE(streamed.stream);
        EXPECT_TRUE(streamed.pcm16.empty() && streamed.samples.empty()) << "nothing is held";
        EXPECT_EQ(streamed.name, id);
        EXPECT_EQ(streamed.sampleRate, whole.sampleRate);
        ASSERT_EQ(streamed.channels, 2);
        const int n = whole.frames();
        // The lengths must agree before any stretch is compared, because the ranges below are
        // computed from n and read from the whole clip.
        ASSERT_EQ(streamed.frames(), n);
        // One reader serves all the reads below, so whatever it carries from one read to the next
        // is tested as well.
        const auto reader = streamed.stream->open();
        // Positions and counts are in frames, while the buffers hold two interleaved samples a
        // frame: frame 100 begins at sample 200. The samples must match exactly, without a
        // tolerance.
        auto expectStretch = [&](int first, int count) {
            std::vector<std::int16_t> got(2 * static_cast<std::size_t>(count));
            reader->read(first, count, got.data());
            const auto from = whole.pcm16.begin() + 2 * static_cast<std::ptrdiff_t>(first);
            ASSERT_TRUE(std::equal(got.begin(), got.end(), from)) << "frames " << first << " + " << count;
        };
        // Round the loop three times in stretches of uneven sizes (a mixer's, one frame, a long
        // one), each time from the start again as a looping voice does; the echo of the end
        // sounds over the start each time as it does in the whole loop.
        const int sizes[] = {1024, 1, 4999, 333, 70000};
        for (int round = 0; round < 3; ++round) {
            // k starts at the round's number, so the sizes come in a shifted order: the first
            // round begins with 1024 frames, the second with 1, the third with 4999. The cuts thus
            // fall at different places each time.
            for (int at = 0, k = round; at < n; ++k) {
                // The last stretch is shortened to end exactly at n, so no single read runs across
                // the join.
                const int count = std::min(sizes[k % 5], n - at);
                expectStretch(at, count);
                at += count;
            }
        }
        // Reads out of order: back to the middle, then on past a gap.
        expectStretch(n / 2, 500);
        // The read before ended at n / 2 + 500, so this one skips 3500 frames.
        expectStretch(n / 2 + 4000, 2);
        // The last frames of the loop, up to its very end, reached by another jump.
        expectStretch(n - 7, 7);
    }
    EXPECT_FALSE(musicStream("NONE").stream) << "an unknown id gives an empty clip";
    EXPECT_EQ(musicStream("NONE").sampleCount(), 0u);
}

TEST(SoundGen, MusicLoopsJoinWithoutAClick) {
    for (std::string_view id : kMusicIds) {
        const engine::AudioClip clip = music(id);
        ASSERT_EQ(clip.channels, 2) << id;
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_GE(clip.length(), 8.0f) << id;
        EXPECT_LE(clip.length(), 16.0f) << id;
        EXPECT_TRUE(clip.samples.empty()) << id << " is held as 16-bit samples";
        const int n = clip.frames();
        ASSERT_GT(n, 0) << id;
        for (int ch = 0; ch < 2; ++ch) {
            float peak = 0;
            // Samples of the two channels alternate, so frame i of channel ch is sample 2 * i +
            // ch. Each channel has its own peak, and a silent side cannot hide behind the other.
            for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(clip.sample(2 * i + ch)));
            EXPECT_GT(peak, 0.3f) << id;
            EXPECT_LE(peak, 0.55f) << id;
            // Played round and round, the wave must bend at the seam no more sharply than it does
            // in the 10 ms on either side: the second difference shows a click (a step or a kink)
            // that the first difference would hide under the music's own movement.
            auto x = [&](int i) { return clip.sample(2 * ((i % n + n) % n) + ch); };
            // Zero on a straight ramp such as 0.1, 0.2, 0.3, but 0.5 where 0, 0 is followed by
            // 0.5.
            auto bend = [&](int i) { return std::fabs(x(i + 1) - 2 * x(i) + x(i - 1)); };
            float local = 0;
            // 441 frames are 10 ms at 44100 Hz. Starting at 2 keeps bend(n - 1), one of the two
            // values under test, out of the measure it is held against.
            for (int i = 2; i < 441; ++i) local = std::max({local, bend(i), bend(n - i)});
            // Only these two bends use samples from both sides of the join: bend(0) reads frame n
            // - 1, and bend(n - 1) reads frame 0.
            EXPECT_LE(std::max(bend(0), bend(n - 1)), local) << id << " channel " << ch;
        }
    }
}
