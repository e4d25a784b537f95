// Mutated picture files through the loader under Wine: small valid files of every kind the setup
// dialog offers, damaged in many ways from a fixed seed. None may crash or hang the loader; each is
// a picture or a failed load, and nothing is left behind.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <chrono>
#include <random>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// A small picture with some structure, so that the decoders have more than one run to follow.
std::uint32_t Pattern(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(((x * 37) ^ (y * 91)) & 0xFF) << 16 |
           static_cast<std::uint32_t>((x * 5 + y * 3) & 0xFF) << 8 | static_cast<std::uint32_t>((x ^ y) * 17 & 0xFF);
}

// An 8-bit run-length encoded BMP: rows of four runs of palette colours.
Bytes Rle8Bmp(int width, int height) {
    Bytes rle;
    for (int y = 0; y < height; ++y) {
        int left = width;
        for (BYTE colour = 0; left > 0; colour = static_cast<BYTE>((colour + 1) % 4)) {
            const int run = std::min(left, width / 4 + 1);
            rle.push_back(static_cast<BYTE>(run));
            rle.push_back(colour);
            left -= run;
        }
        rle.insert(rle.end(), {0, 0}); // end of line
    }
    rle.insert(rle.end(), {0, 1}); // end of bitmap
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    const RGBQUAD palette[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
    ih.biSize = sizeof(ih);
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 8;
    ih.biCompression = BI_RLE8;
    ih.biSizeImage = static_cast<DWORD>(rle.size());
    ih.biClrUsed = 4;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih) + sizeof(palette);
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    Bytes b(reinterpret_cast<const BYTE*>(&fh), reinterpret_cast<const BYTE*>(&fh) + sizeof(fh));
    b.insert(b.end(), reinterpret_cast<const BYTE*>(&ih), reinterpret_cast<const BYTE*>(&ih) + sizeof(ih));
    b.insert(b.end(), reinterpret_cast<const BYTE*>(palette), reinterpret_cast<const BYTE*>(palette) + sizeof(palette));
    b.insert(b.end(), rle.begin(), rle.end());
    return b;
}

struct Seed {
    const char* name;
    const wchar_t* extension;
    std::function<Bytes()> make;
};

// Values that sit at the edges of the fields they land in.
constexpr std::uint32_t kInteresting[] = {0,     1,          2,          3,          0x7F,       0x80,
                                          0xFF,  0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,
                                          60000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x40000000};

Bytes Mutate(const Bytes& original, std::mt19937& random) {
    Bytes b = original;
    auto index = [&](std::size_t size) {
        // Headers matter most: half of the changes land in the first 64 bytes.
        std::uniform_int_distribution<std::size_t> head(0, std::min<std::size_t>(size, 64) - 1);
        std::uniform_int_distribution<std::size_t> any(0, size - 1);
        return random() % 2 ? head(random) : any(random);
    };
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes && !b.empty(); ++i) {
        switch (random() % 7) {
        case 0: // flip a bit
            b[index(b.size())] ^= static_cast<BYTE>(1u << (random() % 8));
            break;
        case 1: // a random byte
            b[index(b.size())] = static_cast<BYTE>(random());
            break;
        case 2: { // an edge value over a 16- or 32-bit field
            const std::uint32_t v = kInteresting[random() % std::size(kInteresting)];
            const std::size_t width = random() % 2 ? 2 : 4;
            const std::size_t at = index(b.size());
            for (std::size_t k = 0; k < width && at + k < b.size(); ++k) {
                b[at + k] = static_cast<BYTE>(random() % 2 ? v >> (8 * k) : v >> (8 * (width - 1 - k)));
            }
            break;
        }
        case 3: // cut short
            b.resize(index(b.size()) + 1);
            break;
        case 4: { // a run of bytes removed from the middle
            const std::size_t at = index(b.size());
            const std::size_t count = std::min<std::size_t>(b.size() - at, 1 + random() % 32);
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + count));
            break;
        }
        case 5: { // random bytes inserted
            const std::size_t at = index(b.size());
            Bytes noise(1 + random() % 16);
            for (auto& n : noise) {
                n = static_cast<BYTE>(random());
            }
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
            break;
        }
        default: { // a chunk repeated
            const std::size_t at = index(b.size());
            const std::size_t count = std::min<std::size_t>(b.size() - at, 1 + random() % 64);
            const Bytes chunk(b.begin() + static_cast<std::ptrdiff_t>(at),
                              b.begin() + static_cast<std::ptrdiff_t>(at + count));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
            break;
        }
        }
    }
    return b;
}

// Eleven seeds: 3,300 mutated files, each loaded twice.
constexpr int kMutationsPerSeed = 300;

class FuzzedFiles : public ::testing::TestWithParam<Seed> {};

TEST_P(FuzzedFiles, AreEachAPictureOrAFailedLoad) {
    const Seed& seed = GetParam();
    TempDir dir;
    const Bytes original = seed.make();
    const std::wstring path = (dir / (std::wstring(L"fuzz") + seed.extension)).wstring();
    WriteBytes(path, original);
    auto valid = LoadPicture(path);
    ASSERT_TRUE(valid.has_value()) << "the unmutated file loads";

    PictureLoadOptions crop;
    crop.keepOnly = [](int w, int h) { return RECT{w / 4, h / 4, w - w / 4, h - h / 4}; };
    PictureLoadOptions scaled;
    scaled.scaledTo = SIZE{17, 13};

    std::mt19937 random(20240611u + static_cast<unsigned>(std::char_traits<char>::length(seed.name)) * 7919u +
                        static_cast<unsigned>(seed.name[0]));
    // For hunting by hand: VELMORANT_FUZZ_COUNT=N runs N mutations, and VELMORANT_FUZZ_TRACE=folder
    // keeps each file there (as last.ext) before it is loaded, so that a crash leaves its cause.
    wchar_t text[MAX_PATH] = {};
    const int count =
        GetEnvironmentVariableW(L"VELMORANT_FUZZ_COUNT", text, MAX_PATH) ? _wtoi(text) : kMutationsPerSeed;
    std::wstring trace;
    if (GetEnvironmentVariableW(L"VELMORANT_FUZZ_TRACE", text, MAX_PATH)) {
        trace = std::wstring(text) + L"\\last" + seed.extension;
    }
    std::vector<Bytes> mutations;
    for (int i = 0; i < count; ++i) {
        mutations.push_back(Mutate(original, random));
    }

    int pictures = 0;
    auto slowest = std::chrono::steady_clock::duration::zero();
    auto loadAll = [&] {
        pictures = 0;
        for (std::size_t i = 0; i < mutations.size(); ++i) {
            WriteBytes(path, mutations[i]);
            if (!trace.empty()) {
                WriteBytes(trace, mutations[i]);
                std::fprintf(stderr, "mutation %u\n", static_cast<unsigned>(i));
            }
            const PictureLoadOptions& options = i % 3 == 0 ? crop : (i % 3 == 1 ? scaled : PictureLoadOptions{});
            const auto t0 = std::chrono::steady_clock::now();
            auto result = LoadPicture(path, options);
            slowest = std::max(slowest, std::chrono::steady_clock::now() - t0);
            if (result) {
                ++pictures;
                ASSERT_FALSE(result->IsEmpty()) << "mutation " << i;
                ASSERT_GT(result->NaturalWidth(), 0) << "mutation " << i;
                ASSERT_GT(result->NaturalHeight(), 0) << "mutation " << i;
            } else {
                ASSERT_NE(result.error().number, 0) << "mutation " << i;
            }
        }
    };
    // The first pass also brings in whatever the decoders load once (a mutated header can send the
    // file to any decoder WIC has); the second pass must then leave every count where it was.
    const auto start = std::chrono::steady_clock::now();
    loadAll();
    const ProcessResources before = MeasureProcessResources();
    loadAll();
    const ProcessResources after = MeasureProcessResources();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    std::printf("%s: %d mutations twice, %d pictures, %lld ms, slowest load %lld ms\n", seed.name, count, pictures,
                static_cast<long long>(duration_cast<milliseconds>(elapsed).count()),
                static_cast<long long>(duration_cast<milliseconds>(slowest).count()));
    EXPECT_GT(pictures, 0) << "some mutations still decode";
    EXPECT_LT(pictures, count) << "some mutations break the file";
    // Limits that catch a loader that hangs on a file (a load takes milliseconds), not a busy
    // machine; the whole stays under the test's own timeout so that the numbers above are seen.
    EXPECT_LT(slowest, std::chrono::seconds(20)) << "no single file holds the loader up";
    EXPECT_LT(elapsed, std::chrono::seconds(100));
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.kernelHandles, before.kernelHandles);
    EXPECT_LT(after.privateBytes, before.privateBytes + 8 * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, FuzzedFiles,
    ::testing::Values(Seed{"Bmp24", L".bmp", [] { return EncodeWithWic(GUID_ContainerFormatBmp, 13, 9, Pattern); }},
                      Seed{"BmpRle8", L".bmp", [] { return Rle8Bmp(14, 6); }},
                      Seed{"Gif", L".gif", [] { return EncodeWithWic(GUID_ContainerFormatGif, 12, 10, Pattern); }},
                      Seed{"GifAnimated", L".gif",
                           [] {
                               return AnimatedGif(9, 7, {0xFF0000, 0x00FF00});
                           }},
                      Seed{"Icon", L".ico",
                           [] {
                               return IconFile({{16, 16, Pattern}, {8, 8, Pattern}});
                           }},
                      Seed{"Jpeg", L".jpg", [] { return EncodeWithWic(GUID_ContainerFormatJpeg, 24, 16, Pattern); }},
                      Seed{"JpegProgressive", L".jpg", [] { return SolidGreyJpeg(3, 90, true); }},
                      Seed{"JpegCmyk", L".jpg", [] { return CmykJpeg(2, 10, 200, 30, 5, true); }},
                      Seed{"PlaceableWmf", L".wmf", [] { return PlaceableWmf(300, 200, 1440, 0x336699); }},
                      Seed{"PlainWmf", L".wmf", [] { return PlainWmf(30, 20, 0x996633); }},
                      Seed{"Emf", L".emf", [] { return Emf(800, 600, 0x669933); }}),
    [](const ::testing::TestParamInfo<Seed>& param) { return std::string(param.param.name); });

} // namespace
} // namespace velmorant
