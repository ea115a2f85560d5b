#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Image.h"

using engine::Image;

namespace {

std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A file read by the book, without libpng: the chunks in order with their CRCs, the image data
// one zlib stream, every row unfiltered by its filter byte. The pixels come back as RGBA.
struct Read {
    std::vector<std::string> chunks;
    int colourType = -1;
    Image image;
};

Read readByTheBook(const std::vector<std::uint8_t>& file) {
    Read r;
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_GE(file.size(), 8u);
    EXPECT_TRUE(std::equal(kSignature, kSignature + 8, file.begin()));
    std::vector<std::uint8_t> data;
    int w = 0, h = 0;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t n = u32(&file[at]);
        EXPECT_LE(at + 12 + n, file.size());
        if (at + 12 + n > file.size()) break;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        r.chunks.push_back(type);
        EXPECT_EQ(crc32(0, &file[at + 4], n + 4), u32(&file[at + 8 + n])) << type << "'s CRC";
        const std::uint8_t* body = &file[at + 8];
        if (type == "IHDR") {
            EXPECT_EQ(n, 13u);
            w = static_cast<int>(u32(body));
            h = static_cast<int>(u32(body + 4));
            EXPECT_EQ(body[8], 8) << "bits a sample";
            r.colourType = body[9];
            EXPECT_EQ(body[10] | body[11] | body[12], 0) << "deflate, adaptive filters, not interlaced";
        } else if (type == "IDAT") {
            data.insert(data.end(), body, body + n);
        }
        at += 12 + n;
    }
    const int bpp = r.colourType == 2 ? 3 : 4;
    const std::size_t stride = static_cast<std::size_t>(w) * bpp;
    std::vector<std::uint8_t> raw(stride * h + h + 1);  // one byte more: the stream must end there
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, data.data(), data.size()), Z_OK);
    EXPECT_EQ(size, (stride + 1) * h);
    r.image = Image(w, h);
    std::vector<std::uint8_t> above(stride, 0), row(stride);
    for (int y = 0; y < h && size == (stride + 1) * h; ++y) {
        const std::uint8_t* in = &raw[y * (stride + 1)];
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0, b = above[i];
            const int c = i >= static_cast<std::size_t>(bpp) ? above[i - bpp] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predicted[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            EXPECT_LE(in[0], 4);
            row[i] = static_cast<std::uint8_t>(in[1 + i] + predicted[in[0] % 5]);
        }
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                r.image.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + k] = k < bpp ? row[x * bpp + k] : 255;
        above = row;
    }
    return r;
}

Image picture(int w, int h, bool translucent) {
    Image img(w, h);
    std::uint32_t s = 99;
    for (std::size_t i = 0; i < img.rgba.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        // Noise in bands of flat colour: long matches and none.
        const bool flat = (i / 4 / 97) % 3 == 0;
        img.rgba[i] = static_cast<std::uint8_t>(flat ? i % 4 * 60 : s >> 24);
        if (i % 4 == 3 && !translucent) img.rgba[i] = 255;
    }
    return img;
}

}  // namespace

// What the encoder writes is a standard PNG: signature, IHDR, sRGB, the image data, IEND, each
// chunk's CRC right, one zlib stream of filtered rows that give the pixels back. Opaque
// pictures are RGB, others RGBA; odd widths, one pixel, one row and a picture of several
// megabytes.
TEST(Png, WritesAStandardFileEveryDecoderReads) {
    struct Case {
        int w, h;
        bool translucent;
    };
    const Case cases[] = {{1, 1, false}, {1, 1, true},    {2, 1, false}, {7, 3, false},
                          {7, 3, true},  {257, 1, false}, {1, 40, true}, {1500, 1100, false}};
    for (const Case& c : cases) {
        const Image img = picture(c.w, c.h, c.translucent);
        const Read r = readByTheBook(engine::encodePng(img));
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.translucent ? " RGBA" : " RGB");
        ASSERT_GE(r.chunks.size(), 4u) << what;
        EXPECT_EQ(r.chunks.front(), "IHDR") << what;
        EXPECT_EQ(r.chunks[1], "sRGB") << what;
        EXPECT_EQ(r.chunks.back(), "IEND") << what;
        EXPECT_EQ(r.colourType, c.translucent ? 6 : 2) << what;
        EXPECT_EQ(r.image.width, c.w) << what;
        EXPECT_EQ(r.image.height, c.h) << what;
        EXPECT_TRUE(r.image.rgba == img.rgba) << what;
    }
}
