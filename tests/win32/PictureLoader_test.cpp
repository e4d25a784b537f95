// The picture loader on real files under Wine: every format it reads, at its natural size and with
// its pixels, and every kind of bad input a user's slot may point at, each a picture or a failed
// load that leaves no handle behind.

#include "win32/fixtures/PictureFixtures.h"
#include "win32/fixtures/Win32TestSupport.h"
#include "pictures/decoding/PictureLoader.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace velmorant {
namespace {

using namespace velmorant::testing;

// The background for drawings in these tests. No test picture here contains this colour, so a
// pixel that still reads back as magenta was not drawn over, which KeepsOnlyThePartThatShows
// checks at (10, 10).
constexpr std::uint32_t kMagenta = 0xFF00FF;

// The picture drawn at its natural size onto magenta, read back.
Pixels Render(const Picture& picture) {
    // Drawing at the natural size keeps one file pixel to one canvas pixel, so a test can ask for
    // (x, y) as it stood in the file. This also holds for a picture loaded with keepOnly, because
    // its natural size is still the whole file's.
    return DrawPicture(picture, picture.NaturalWidth(), picture.NaturalHeight(), kMagenta);
}

// Compares blue, green and red in turn. The shift stops before 24, so the top byte, where test
// pixels carry alpha, plays no part. The tolerance is per channel and inclusive: with 10, a red of
// 0x2A passes for 0x20 and 0x2B does not.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        // Both channels become int before the subtraction, since an unsigned difference would wrap
        // round instead of going negative.
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

// Pads to six digits so that a colour with little red still reads as RRGGBB in a failure message.
// A value with its top byte set comes out as eight digits, which the buffer also holds.
std::string Hex(std::uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%06X", v);
    return buffer;
}

// ---- formats -----------------------------------------------------------------------------------

struct FormatCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    const wchar_t* fileName;
    // Called in the test body, not while the table is built, so registering the tests encodes no
    // pictures.
    std::function<Bytes()> make;
    // Handed to the loader as an option. It matters to the placeable metafile, which has a
    // physical size: 1440 units at 1440 per inch make 96 pixels at 96 DPI and 144 at 144 DPI. The
    // bitmap formats are all tried at 96.
    int dpi;
    int width, height;
    std::uint32_t colour; // at every pixel inside the picture's one-pixel border
    // The allowed difference per channel. Lossless formats and metafiles use 0, while the JPEG
    // cases need 2 to 10 because their compression and colour conversion round.
    int tolerance;
};

class LoadsFormat : public ::testing::TestWithParam<FormatCase> {};

// Runs once for each entry of the table below: writes the file, loads it at the case's DPI, then
// compares the size and the inner pixels with one expected colour.
TEST_P(LoadsFormat, AtItsNaturalSizeWithItsPixels) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const auto file = dir / c.fileName;
    WriteBytes(file, c.make());
    PictureLoadOptions options;
    options.dpi = c.dpi;
    auto picture = LoadPicture(file.wstring(), options);
    ASSERT_TRUE(picture.has_value()) << picture.error().number;
    EXPECT_EQ(picture->NaturalWidth(), c.width);
    EXPECT_EQ(picture->NaturalHeight(), c.height);
    const Pixels p = Render(*picture);
    // A fatal check, so that a drawing of the wrong width ends the test here instead of flooding
    // it with pixel failures.
    ASSERT_EQ(p.width, c.width);
    int wrong = 0;
    // Both loops leave out the outermost pixel on every side, so a 37 x 21 picture has 35 x 19
    // pixels checked. A picture two pixels wide or high would have none checked, so new cases
    // should be larger.
    for (int y = 1; y < p.height - 1; ++y) {
        for (int x = 1; x < p.width - 1; ++x) {
            // The count goes up only for a pixel that is off, because && skips the increment
            // otherwise. The first three bad pixels are reported one by one, the rest are just
            // counted for the check after the loops.
            if (!Near(p.at(x, y), c.colour, c.tolerance) && ++wrong < 4) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << Hex(p.at(x, y)) << ", not " << Hex(c.colour);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadsFormat,
    ::testing::Values(
        FormatCase{"Bmp", L"a.bmp", [] { return EncodeWithWic(GUID_ContainerFormatBmp, 37, 21, Solid(0xC81E3C)); }, 96,
                   37, 21, 0xC81E3C, 0},
        FormatCase{"Gif", L"a.gif", [] { return EncodeWithWic(GUID_ContainerFormatGif, 40, 30, Solid(0x3366CC)); }, 96,
                   40, 30, 0x3366CC, 0},
        FormatCase{"GifFirstFrame", L"anim.gif",
                   [] {
                       // Three frames in three colours. The case expects green, the first, so
                       // showing a later frame or the last state of the animation would fail.
                       return AnimatedGif(20, 10, {0x00FF00, 0xFF0000, 0x0000FF});
                   },
                   96, 20, 10, 0x00FF00, 0},
        // The largest image of the icon stands for it.
        FormatCase{
            "Icon", L"a.ico",
            [] {
                // The largest image stands second of three, so a loader that simply took the first
                // or the last image would give the wrong size and colour.
                return IconFile({{16, 16, Solid(0x0000FF)}, {32, 32, Solid(0xFF8000)}, {24, 24, Solid(0x00FF00)}});
            },
            96, 32, 32, 0xFF8000, 0},
        FormatCase{"JpegBaseline", L"a.jpg",
                   [] { return EncodeWithWic(GUID_ContainerFormatJpeg, 64, 48, Solid(0x2080C0)); }, 96, 64, 48,
                   0x2080C0, 10},
        FormatCase{"JpegBaselineGrey", L"grey.jpg", [] { return SolidGreyJpeg(3, 200, false); }, 96, 24, 8, 0xC8C8C8,
                   2},
        FormatCase{"JpegProgressive", L"progressive.jpg", [] { return SolidGreyJpeg(5, 60, true); }, 96, 40, 8,
                   0x3C3C3C, 2},
        FormatCase{"JpegCmyk", L"cmyk.jpg", [] { return CmykJpeg(4, 0, 0, 0, 0, true); }, 96, 32, 8, 0xFFFFFF, 3},
        FormatCase{"Png", L"a.png", [] { return EncodeWithWic(GUID_ContainerFormatPng, 30, 20, Solid(0x102030)); }, 96,
                   30, 20, 0x102030, 0},
        FormatCase{"Tiff", L"a.tif", [] { return EncodeWithWic(GUID_ContainerFormatTiff, 30, 20, Solid(0x405060)); },
                   96, 30, 20, 0x405060, 0},
        // One inch by half an inch: 96 x 48 at 96 DPI, 144 x 72 at 144.
        FormatCase{"PlaceableWmf", L"a.wmf", [] { return PlaceableWmf(1440, 720, 1440, 0x00C000); }, 96, 96, 48,
                   0x00C000, 0},
        FormatCase{"PlaceableWmfAt144Dpi", L"b.wmf", [] { return PlaceableWmf(1440, 720, 1440, 0x00C000); }, 144, 144,
                   72, 0x00C000, 0},
        FormatCase{"PlainWmf", L"plain.wmf", [] { return PlainWmf(120, 80, 0xC00000); }, 96, 120, 80, 0xC00000, 0},
        FormatCase{"Emf", L"a.emf", [] { return Emf(2540, 1270, 0x0000C0); }, 96, 96, 48, 0x0000C0, 0},
        // The loader looks at the content, not at the name.
        FormatCase{"JpegNamedBmp", L"really-a-jpeg.bmp",
                   [] { return EncodeWithWic(GUID_ContainerFormatJpeg, 16, 16, Solid(0x808080)); }, 96, 16, 16,
                   0x808080, 10}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

// Full cyan ink takes away red alone, which gives 0x00FFFF. The black picture has its first three
// inks at 0 and rests on the fourth, so it shows that this ink is applied too. The tolerance of 3
// leaves room for JPEG rounding.
TEST(PictureLoader, CmykJpegComesOutInItsColours) {
    TempDir dir;
    WriteBytes(dir / L"cyan.jpg", CmykJpeg(2, 255, 0, 0, 0, true));
    WriteBytes(dir / L"black.jpg", CmykJpeg(2, 0, 0, 0, 255, true));
    auto cyan = LoadPicture((dir / L"cyan.jpg").wstring());
    auto black = LoadPicture((dir / L"black.jpg").wstring());
    ASSERT_TRUE(cyan.has_value());
    ASSERT_TRUE(black.has_value());
    EXPECT_TRUE(Near(Render(*cyan).at(8, 4), 0x00FFFF, 3)) << Hex(Render(*cyan).at(8, 4));
    EXPECT_TRUE(Near(Render(*black).at(8, 4), 0x000000, 3)) << Hex(Render(*black).at(8, 4));
}

TEST(PictureLoader, PlainCmykJpegLoads) {
    // Stored as CMYK rather than YCCK. (Wine 8's decoder gets the colours of this form wrong; the
    // size and the load are what the loader answers for.)
    TempDir dir;
    WriteBytes(dir / L"plain-cmyk.jpg", CmykJpeg(3, 0, 255, 255, 0, false));
    auto picture = LoadPicture((dir / L"plain-cmyk.jpg").wstring());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->NaturalWidth(), 24);
    EXPECT_EQ(picture->NaturalHeight(), 8);
}

TEST(PictureLoader, TransparentPartsShowBlack) {
    TempDir dir;
    // Left half fully transparent red, right half opaque blue, a half-transparent white stripe.
    auto pixel = [](int x, int y) -> std::uint32_t {
        // Tested before x, so the stripe covers the full width of rows 16 to 19 and the two halves
        // fill the rows above it.
        if (y >= 16) {
            return 0x80FFFFFF;
        }
        // The transparent half keeps a full red under its zero alpha. A loader that dropped the
        // alpha instead of blending would show that red at (3, 5), where the test wants black.
        return x < 10 ? 0x00FF0000 : 0xFF0000FF;
    };
    WriteBytes(dir / L"alpha.png", EncodeWithWic(GUID_ContainerFormatPng, 20, 20, pixel, true));
    // Both halves hold the same green and differ in alpha alone, so the black expected at (4, 4)
    // can come only from the transparency.
    WriteBytes(dir / L"alpha.ico", IconFile({{32, 32, [](int x, int) { return x < 16 ? 0x0000FF00u : 0xFF00FF00u; }}}));

    auto png = LoadPicture((dir / L"alpha.png").wstring());
    ASSERT_TRUE(png.has_value());
    const Pixels p = Render(*png);
    EXPECT_EQ(p.at(3, 5), 0x000000u) << "transparent shows black, not what was under it";
    EXPECT_EQ(p.at(15, 5), 0x0000FFu);
    // White at alpha 0x80 over black gives 255 * 128 / 255 = 128 per channel, which is 0x80. The
    // tolerance allows for different ways of rounding the blend.
    EXPECT_TRUE(Near(p.at(5, 18), 0x808080, 2)) << "half transparent white on black: " << Hex(p.at(5, 18));

    auto icon = LoadPicture((dir / L"alpha.ico").wstring());
    ASSERT_TRUE(icon.has_value());
    const Pixels q = Render(*icon);
    EXPECT_EQ(q.at(4, 4), 0x000000u);
    EXPECT_EQ(q.at(20, 4), 0x00FF00u);
}

// ---- paths that work ---------------------------------------------------------------------------

// Wine opens a path longer than MAX_PATH with or without the \\?\ prefix, so this passes there even
// without the prefix the loader adds: that Windows needs it is not shown under Wine.
TEST(PictureLoader, LoadsFromAPathLongerThanMaxPath) {
    TempDir dir;
    std::filesystem::path folder = dir.path();
    // Each round adds a separator and 60 letters, and the loop ends once the folder alone has at
    // least 300 characters. The folders are made one at a time because CreateDirectoryW creates
    // just the last part of a path.
    while (folder.wstring().size() < MAX_PATH + 40) {
        folder /= std::wstring(60, L'd');
        ASSERT_TRUE(CreateDirectoryW(ExtendedPath(folder).c_str(), nullptr));
    }
    const auto file = folder / L"long.bmp";
    ASSERT_GT(file.wstring().size(), static_cast<std::size_t>(MAX_PATH));
    WriteBytes(file, EncodeWithWic(GUID_ContainerFormatBmp, 12, 7, Solid(0x112233)));
    auto picture = LoadPicture(file.wstring());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->NaturalWidth(), 12);
    EXPECT_EQ(picture->NaturalHeight(), 7);
    // The extended form, and forward slashes, name the same file.
    EXPECT_TRUE(LoadPicture(L"\\\\?\\" + file.wstring()).has_value());
    std::wstring slashed = file.wstring();
    for (auto& ch : slashed) {
        if (ch == L'\\') {
            ch = L'/';
        }
    }
    EXPECT_TRUE(LoadPicture(slashed).has_value());
    // Removing the deep folders needs the extended form too.
    for (auto p = file; p != dir.path(); p = p.parent_path()) {
        // The walk goes from the file up towards the temporary folder, so each folder is already
        // empty when its turn comes, as RemoveDirectoryW requires. The first step is the file
        // itself and needs DeleteFileW.
        if (p == file) {
            DeleteFileW(ExtendedPath(p).c_str());
        } else {
            RemoveDirectoryW(ExtendedPath(p).c_str());
        }
    }
}

// The names mix several scripts, so no single legacy code page could carry them: a path narrowed
// to one on its way to the file would no longer name it.
TEST(PictureLoader, LoadsFromAPathInNonLatinScripts) {
    TempDir dir;
    // A \x escape takes in every hex digit that follows. The spaces here, and the dot before the
    // file's extension below, end the last escape of each word; a letter from a to f in their
    // place would become part of the character.
    const auto folder = dir / L"\x0444\x043E\x0442\x043E \x65E5\x672C\x8A9E \x03B5\x03B9\x03BA\x03CC\x03BD\x03B1";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const auto file = folder / L"\x5199\x771F \x0635\x0648\x0631\x0629.jpg";
    WriteBytes(file, EncodeWithWic(GUID_ContainerFormatJpeg, 33, 17, Solid(0xE0E0E0)));
    auto picture = LoadPicture(file.wstring());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->NaturalWidth(), 33);
    EXPECT_EQ(picture->NaturalHeight(), 17);
}

TEST(PictureLoader, RelativePathsAreTakenFromTheCurrentFolder) {
    TempDir dir;
    WriteBytes(dir / L"here.gif", EncodeWithWic(GUID_ContainerFormatGif, 5, 6, Solid(0xFF0000)));
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    // The current folder belongs to the whole process, not to this test, so the old one is saved
    // first and put back as soon as the load is done.
    ASSERT_TRUE(SetCurrentDirectoryW(dir.path().c_str()));
    auto picture = LoadPicture(L"here.gif");
    // Must come before the assertion on the picture. A failed ASSERT returns at once and would
    // leave the process in the test's folder for the tests that follow.
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->NaturalWidth(), 5);
}

// ---- what the saver and the preview ask of the loader ------------------------------------------

TEST(PictureLoader, KeepsOnlyThePartThatShows) {
    TempDir dir;
    // Four quadrants in four colours, 300 x 200.
    auto quadrants = [](int x, int y) -> std::uint32_t {
        // Red top left, green bottom left, blue top right and yellow bottom right, divided at x =
        // 150 and y = 100.
        return 0xFF000000u | (x < 150 ? (y < 100 ? 0xFF0000 : 0x00FF00) : (y < 100 ? 0x0000FF : 0xFFFF00));
    };
    WriteBytes(dir / L"q.bmp", EncodeWithWic(GUID_ContainerFormatBmp, 300, 200, quadrants));
    PictureLoadOptions options;
    int askedW = 0, askedH = 0;
    options.keepOnly = [&](int w, int h) {
        askedW = w;
        askedH = h;
        // The rectangle is centred on the point where the four quadrants meet, so the kept 100 x
        // 100 part holds 50 x 50 pixels of each colour and a shift or a flip of it shows up in the
        // samples below.
        return RECT{100, 50, 200, 150};
    };
    auto picture = LoadPicture((dir / L"q.bmp").wstring(), options);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(askedW, 300);
    EXPECT_EQ(askedH, 200);
    EXPECT_EQ(picture->NaturalWidth(), 300) << "the natural size stays the file's";
    EXPECT_EQ(picture->NaturalHeight(), 200);
    // The part is given in the file's coordinates and equals the rectangle returned by keepOnly;
    // it does not start at 0, 0.
    EXPECT_EQ(picture->Part().left, 100);
    EXPECT_EQ(picture->Part().bottom, 150);
    BITMAP bm{};
    // Asks GDI for the size of the bitmap itself, so this measures the memory really held and not
    // what the picture reports about itself.
    ASSERT_TRUE(GetObjectW(picture->Bitmap(), sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, 100) << "only the part is held";
    EXPECT_EQ(bm.bmHeight, 100);
    // Drawn at natural size, the held part lands where it belongs; the rest is not drawn.
    const Pixels p = Render(*picture);
    // The four samples use file coordinates. If the part were drawn at the canvas origin, (180,
    // 140) would lie outside it and stay magenta.
    EXPECT_EQ(p.at(120, 60), 0xFF0000u);
    EXPECT_EQ(p.at(180, 60), 0x0000FFu);
    EXPECT_EQ(p.at(120, 140), 0x00FF00u);
    EXPECT_EQ(p.at(180, 140), 0xFFFF00u);
    EXPECT_EQ(p.at(10, 10), kMagenta);
}

TEST(PictureLoader, ScalesToThePreviewSize) {
    TempDir dir;
    WriteBytes(dir / L"big.jpg", EncodeWithWic(GUID_ContainerFormatJpeg, 640, 480, Solid(0x40A040)));
    PictureLoadOptions options;
    // An eighth of the file's 640 x 480 on both sides. The bitmap takes this size while the
    // natural size stays that of the file, so callers can still lay the picture out by its true
    // dimensions.
    options.scaledTo = SIZE{80, 60};
    auto picture = LoadPicture((dir / L"big.jpg").wstring(), options);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->NaturalWidth(), 640);
    EXPECT_EQ(picture->NaturalHeight(), 480);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(picture->Bitmap(), sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, 80);
    EXPECT_EQ(bm.bmHeight, 60);
}

// ---- bad input ----------------------------------------------------------------------------------

enum class Expect { Failure, PictureOrFailure };

struct BadCase {
    const char* name;
    // Makes whatever the path needs in dir and returns the path to load.
    std::function<std::wstring(const TempDir& dir)> prepare;
    // PictureOrFailure is used for the two JPEGs that are cut short, where a partly decoded
    // picture and a failed load are both accepted. The checks on handles and time are the same for
    // either value.
    Expect expect;
};

// Works on its own copy, so the caller's bytes stay whole. The min stops resize from growing a
// short file, which would add zero bytes at its end.
Bytes Truncated(Bytes b, std::size_t keep) {
    b.resize(std::min(keep, b.size()));
    return b;
}

// A BMP header that claims width x height pixels of 24 bits, followed by only a few bytes.
Bytes BmpClaiming(std::int32_t width, std::int32_t height) {
    Bytes b = EncodeWithWic(GUID_ContainerFormatBmp, 4, 4, Solid(0x123456));
    // The file header takes 14 bytes, and width and height follow 4 and 8 bytes into the info
    // header, at 18 and 22. The pixel data stays that of a 4 x 4 picture. A negative height means
    // rows stored from the top down.
    std::memcpy(b.data() + 18, &width, 4);
    std::memcpy(b.data() + 22, &height, 4);
    return b;
}

// Returns the full path so that a test can make and load a file in one expression. Tests that
// reuse a name in a loop count on the earlier file being replaced.
std::wstring Write(const TempDir& dir, const wchar_t* name, const Bytes& bytes) {
    WriteBytes(dir / name, bytes);
    return (dir / name).wstring();
}

class RefusesBadInput : public ::testing::TestWithParam<BadCase> {};

// Every kind of bad input goes through the same steps: prepare the path, load until one-time costs
// are paid, then load five more times between two counts of handles and objects.
TEST_P(RefusesBadInput, WithAFailedLoadOrAPictureAndNoHandleLeft) {
    const BadCase& c = GetParam();
    TempDir dir;
    const std::wstring path = c.prepare(dir);
    // The first loads bring in the decoders; measure after them.
    ASSERT_TRUE(LoadPicture(Write(dir, L"warm.jpg", EncodeWithWic(GUID_ContainerFormatJpeg, 8, 8, Solid(0)))));
    ASSERT_TRUE(LoadPicture(Write(dir, L"warm.bmp", EncodeWithWic(GUID_ContainerFormatBmp, 8, 8, Solid(0)))));
    (void)LoadPicture(path);

    // Taken after a JPEG, a bitmap and the bad path itself have each been loaded once, so what
    // decoders and system libraries keep for the life of the process is already in the count.
    const ProcessResources before = MeasureProcessResources();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        // Lives for one round of the loop, so a picture that did load has given back its bitmap
        // before the second count is taken.
        auto result = LoadPicture(path);
        if (c.expect == Expect::Failure) {
            EXPECT_FALSE(result.has_value()) << "attempt " << i;
        }
        // Both outcomes have a rule: a success must be a real picture with a positive size, and a
        // failure must carry an error number other than 0. A result that is neither, such as an
        // empty picture, fails here.
        if (result) {
            EXPECT_GT(result->NaturalWidth(), 0);
            EXPECT_GT(result->NaturalHeight(), 0);
            EXPECT_FALSE(result->IsEmpty());
        } else {
            EXPECT_NE(result.error().number, 0);
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const ProcessResources after = MeasureProcessResources();
    // One limit for all five loads together, about a second each. It also covers the cases that
    // name a server that does not exist.
    EXPECT_LT(elapsed, std::chrono::seconds(5)) << "five loads must not hang";
    EXPECT_EQ(after.kernelHandles, before.kernelHandles);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.userObjects, before.userObjects);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusesBadInput,
    ::testing::Values(
        BadCase{"ZeroBytes", [](const TempDir& d) { return Write(d, L"empty.jpg", {}); }, Expect::Failure},
        BadCase{"TruncatedJpeg",
                [](const TempDir& d) {
                    // A busy pattern compresses badly, so the file is large and cutting it in half
                    // removes coded picture data while the headers stay.
                    Bytes jpeg = EncodeWithWic(GUID_ContainerFormatJpeg, 200, 150, [](int x, int y) {
                        return 0xFF000000u | static_cast<std::uint32_t>((x * 7) ^ (y * 13)) * 0x010203u;
                    });
                    return Write(d, L"truncated.jpg", Truncated(jpeg, jpeg.size() / 2));
                },
                Expect::PictureOrFailure},
        BadCase{"JpegHeaderOnly",
                [](const TempDir& d) {
                    return Write(d, L"header.jpg",
                                 Truncated(EncodeWithWic(GUID_ContainerFormatJpeg, 64, 64, Solid(0x777777)), 200));
                },
                Expect::PictureOrFailure},
        BadCase{"TextNamedBmp",
                [](const TempDir& d) {
                    return Write(d, L"text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'});
                },
                Expect::Failure},
        BadCase{"LongTextNamedBmp",
                [](const TempDir& d) {
                    // Starts with the bitmap signature "BM", so the signature alone does not give
                    // it away: the letters after it have to be refused as header fields.
                    const std::string text = "BM this is not a bitmap at all, just words that start like one.\r\n";
                    return Write(d, L"words.bmp", Bytes(text.begin(), text.end()));
                },
                Expect::Failure},
        BadCase{"BmpClaiming60000Square",
                [](const TempDir& d) { return Write(d, L"huge.bmp", BmpClaiming(60000, 60000)); }, Expect::Failure},
        BadCase{"BmpClaimingTopDown60000",
                [](const TempDir& d) { return Write(d, L"huge2.bmp", BmpClaiming(60000, -60000)); }, Expect::Failure},
        BadCase{"BmpClaimingNegativeWidth", [](const TempDir& d) { return Write(d, L"neg.bmp", BmpClaiming(-4, 4)); },
                Expect::Failure},
        BadCase{"GifWithoutImage", [](const TempDir& d) { return Write(d, L"noimage.gif", GifWithoutImage()); },
                Expect::Failure},
        BadCase{"IconWithoutImages",
                [](const TempDir& d) {
                    // An icon directory of three 16-bit fields: reserved 0, type 1 for icons, and
                    // a count of 0 images.
                    return Write(d, L"none.ico", Bytes{0, 0, 1, 0, 0, 0});
                },
                Expect::Failure},
        BadCase{"WmfWithoutEnd",
                [](const TempDir& d) {
                    Bytes wmf = PlainWmf(50, 50, 0xFF0000);
                    // The record that ends a metafile is three 16-bit words long, so taking off 6
                    // bytes removes exactly that record and leaves the drawing records whole.
                    return Write(d, L"cut.wmf", Truncated(wmf, wmf.size() - 6));
                },
                Expect::Failure},
        BadCase{"PlaceableWmfHeaderOnly",
                [](const TempDir& d) {
                    // The placeable header is 22 bytes long. What is left gives a size and a
                    // resolution but has no metafile behind it.
                    return Write(d, L"head.wmf", Truncated(PlaceableWmf(100, 100, 1440, 0xFF0000), 22));
                },
                Expect::Failure},
        BadCase{"EmfCut",
                [](const TempDir& d) {
                    Bytes emf = Emf(1000, 1000, 0xFF0000);
                    return Write(d, L"cut.emf", Truncated(emf, emf.size() / 2));
                },
                Expect::Failure},
        BadCase{"Directory",
                [](const TempDir& d) {
                    CreateDirectoryW((d / L"folder.jpg").c_str(), nullptr);
                    return (d / L"folder.jpg").wstring();
                },
                Expect::Failure},
        BadCase{"MissingFile", [](const TempDir& d) { return (d / L"gone.jpg").wstring(); }, Expect::Failure},
        BadCase{"MissingFolder", [](const TempDir& d) { return (d / L"nowhere" / L"gone.jpg").wstring(); },
                Expect::Failure},
        BadCase{"Nul", [](const TempDir&) { return std::wstring(L"NUL"); }, Expect::Failure},
        BadCase{"Con", [](const TempDir&) { return std::wstring(L"CON"); }, Expect::Failure},
        BadCase{"ConIn", [](const TempDir&) { return std::wstring(L"CONIN$"); }, Expect::Failure},
        BadCase{"NulInAFolder", [](const TempDir& d) { return (d / L"NUL").wstring(); }, Expect::Failure},
        BadCase{"NulWithExtension", [](const TempDir&) { return std::wstring(L"C:\\NUL.bmp"); }, Expect::Failure},
        BadCase{"Com1Device", [](const TempDir&) { return std::wstring(L"\\\\.\\COM1"); }, Expect::Failure},
        BadCase{"Com1", [](const TempDir&) { return std::wstring(L"COM1"); }, Expect::Failure},
        BadCase{"PhysicalDrive", [](const TempDir&) { return std::wstring(L"\\\\.\\PhysicalDrive0"); },
                Expect::Failure},
        BadCase{"GlobalRootDevice", [](const TempDir&) { return std::wstring(L"\\\\?\\GLOBALROOT\\Device\\Null"); },
                Expect::Failure},
        BadCase{"UnreachableUnc",
                [](const TempDir&) { return std::wstring(L"\\\\velmorant-no-such-host\\share\\picture.jpg"); },
                Expect::Failure},
        BadCase{"UnreachableExtendedUnc",
                [](const TempDir&) { return std::wstring(L"\\\\?\\UNC\\velmorant-no-such-host\\share\\p.jpg"); },
                Expect::Failure},
        BadCase{"Url", [](const TempDir&) { return std::wstring(L"http://example.invalid/picture.jpg"); },
                Expect::Failure},
        BadCase{"FileUrl", [](const TempDir&) { return std::wstring(L"file:///C:/windows/picture.bmp"); },
                Expect::Failure},
        BadCase{"AlternateStream", [](const TempDir& d) { return Write(d, L"plain.bmp", {}) + L":hidden"; },
                Expect::Failure},
        BadCase{"EmbeddedNul",
                [](const TempDir& d) {
                    const std::wstring p = Write(d, L"ok.bmp", EncodeWithWic(GUID_ContainerFormatBmp, 2, 2, Solid(0)));
                    // The file before the zero character is a valid bitmap. Passed on as a C
                    // string, the path would end there and load it, so a failure shows that the
                    // whole string is looked at. The zero is added by count because a literal
                    // would be cut short at it.
                    return p + std::wstring(1, L'\0') + L"x";
                },
                Expect::Failure},
        BadCase{"Empty", [](const TempDir&) { return std::wstring(); }, Expect::Failure}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

TEST(PictureLoader, HeadersClaimingHugePicturesFailWhateverIsAsked) {
    // Sizes whose rows or scaling overflow 32-bit arithmetic, or that no 32-bit process can hold.
    TempDir dir;
    // For 13 x 0x40000009 at 24 bits, a row is 39 bytes, padded to 40. 40 * 0x40000009 is 10 *
    // 2^32 + 360, so 32-bit arithmetic would arrive at 360 bytes, a size that looks quite
    // ordinary.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{13, 0x40000009}, {0x40000009, 13}, {70000, 10},
                                                           {10, -70000},     {20000, 20000},   {65536, 1}};
    PictureLoadOptions crop;
    crop.keepOnly = [](int, int) { return RECT{0, 0, 1024, 768}; };
    PictureLoadOptions scaled;
    scaled.scaledTo = SIZE{17, 13};
    for (const auto& [w, h] : sizes) {
        const std::wstring path = Write(dir, L"claims.bmp", BmpClaiming(w, h));
        // Each size is tried cropped, scaled and, after this loop, with no options. A small
        // request must not hide the size that the header claims.
        for (const PictureLoadOptions* options : {&crop, &scaled}) {
            EXPECT_FALSE(LoadPicture(path, *options).has_value()) << w << " x " << h;
        }
        EXPECT_FALSE(LoadPicture(path).has_value()) << w << " x " << h;
    }
}

TEST(PictureLoader, IconWhoseImageDisagreesWithItsEntryFails) {
    // The image's own header claims far more rows than its directory entry (and the file) has.
    TempDir dir;
    Bytes icon = IconFile({{16, 16, Solid(0x00FF00)}, {8, 8, Solid(0xFF0000)}});
    // The untouched icon has to load first, which ties the failure after the patch to the changed
    // field and not to the way the file is built.
    ASSERT_TRUE(LoadPicture(Write(dir, L"good.ico", icon)).has_value());
    const std::int32_t rows = 0x20002000;
    // 6 bytes of directory header and two entries of 16 bytes lead to offset 38, where the first
    // image begins; its height is 8 bytes further, at 46. In an icon this field counts the colour
    // rows and the mask rows together, so a 16-pixel image would normally say 32.
    std::memcpy(icon.data() + 6 + 2 * 16 + 8, &rows, 4); // the first image's biHeight
    EXPECT_FALSE(LoadPicture(Write(dir, L"bad.ico", icon)).has_value());
    // An entry pointing past the end of the file.
    Bytes cut = IconFile({{16, 16, Solid(0x00FF00)}});
    cut.resize(cut.size() - 100);
    EXPECT_FALSE(LoadPicture(Write(dir, L"cut.ico", cut)).has_value());
}

TEST(PictureLoader, MetafileSelectingAnObjectOutsideItsTableFails) {
    TempDir dir;
    Bytes wmf = PlainWmf(40, 30, 0x00FF00);
    // Find the first META_SELECTOBJECT and point it far past the two-entry table.
    std::size_t offset = 18;
    for (;;) {
        // Stops the walk with a failure if no such record turns up, before the copies below could
        // read past the end of the bytes.
        ASSERT_LT(offset + 8, wmf.size());
        DWORD words = 0;
        WORD function = 0;
        std::memcpy(&words, wmf.data() + offset, 4);
        std::memcpy(&function, wmf.data() + offset + 4, 2);
        if (function == 0x012D) {
            break;
        }
        // A record begins with its own length, counted in 16-bit words and including the length
        // field, so a record of 4 words moves the offset by 8 bytes.
        offset += words * 2;
    }
    const WORD index = 0xA300;
    // The index follows the 4-byte length and the 2-byte function number, hence 6 bytes into the
    // record.
    std::memcpy(wmf.data() + offset + 6, &index, 2);
    EXPECT_FALSE(LoadPicture(Write(dir, L"select.wmf", wmf)).has_value());
}

TEST(PictureLoader, PlaceableMetafileSmallerThanAPixelFails) {
    // 300 x 200 units at 60000 units per inch: a fraction of a pixel at 96 DPI.
    TempDir dir;
    // 300 / 60000 * 96 is 0.48 pixels and 200 / 60000 * 96 is 0.32. The second file has the same
    // units at 3000 per inch, which makes 9.6 x 6.4 pixels, so the resolution alone decides
    // between the two.
    EXPECT_FALSE(LoadPicture(Write(dir, L"tiny.wmf", PlaceableWmf(300, 200, 60000, 0x336699))).has_value());
    EXPECT_TRUE(LoadPicture(Write(dir, L"small.wmf", PlaceableWmf(300, 200, 3000, 0x336699))).has_value());
}

TEST(PictureLoader, MetafileWithMoreObjectsThanItsTableHoldsFails) {
    // GDI would create the brush, find no slot for it and lose it.
    TempDir dir;
    Bytes wmf = PlainWmf(40, 30, 0x00FF00);
    const WORD noObjects = 0;
    std::memcpy(wmf.data() + 10, &noObjects, 2); // METAHEADER.mtNoObjects
    const std::wstring path = Write(dir, L"objects.wmf", wmf);
    // The same metafile with its true object count must load, so the failures below come from the
    // patched field. It also brings in what a first metafile load sets up before the objects are
    // counted.
    ASSERT_TRUE(LoadPicture(Write(dir, L"good.wmf", PlainWmf(40, 30, 0x00FF00))).has_value());
    (void)LoadPicture(path);
    const ProcessResources before = MeasureProcessResources();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(LoadPicture(path).has_value());
    }
    EXPECT_EQ(MeasureProcessResources().gdiObjects, before.gdiObjects);
}

TEST(PictureLoader, GifBlocksMustBeWellFormedButTheFileMayBeCutShort) {
    TempDir dir;
    const Bytes gif = EncodeWithWic(GUID_ContainerFormatGif, 16, 8, Solid(0xFF0000));
    // 0x3B is the trailer that ends a GIF. The next two steps rest on it being the last byte: one
    // removes it, the other overwrites it.
    ASSERT_EQ(gif.back(), 0x3B);
    auto noTrailer = LoadPicture(Write(dir, L"notrailer.gif", Truncated(gif, gif.size() - 1)));
    ASSERT_TRUE(noTrailer.has_value());
    EXPECT_EQ(noTrailer->NaturalWidth(), 16);
    // Junk where a block should start, a code size the format does not have, or the file cut
    // before any image data.
    Bytes junk = gif;
    // Replaces the trailer, so the loader meets this byte where a new block should begin. It is
    // none of the three block codes: 0x21 for an extension, 0x2C for an image, 0x3B for the end.
    junk.back() = 0x77;
    EXPECT_FALSE(LoadPicture(Write(dir, L"junk.gif", junk)).has_value());
    // Past the colour table and any extensions to the image descriptor; its code size follows.
    std::size_t at = 13 + ((gif[10] & 0x80) ? 3 * (2u << (gif[10] & 7)) : 0);
    // An extension is 0x21, a label, then sub-blocks that each start with their length, up to one
    // of length 0. For a sub-block of 4 bytes the inner loop moves on by 5; the last step passes
    // the closing zero.
    while (gif[at] == 0x21) {
        at += 2;
        while (gif[at] != 0) {
            at += gif[at] + 1u;
        }
        ++at;
    }
    ASSERT_EQ(gif[at], 0x2C);
    // The image descriptor is 10 bytes long with its flags in the last. If their high bit is set,
    // a local colour table follows with 3 bytes per colour: low bits of 7 mean 256 colours and 768
    // bytes.
    const std::size_t codeSizeAt = at + 10 + ((gif[at + 9] & 0x80) ? 3 * (2u << (gif[at + 9] & 7)) : 0);
    Bytes badCode = gif;
    badCode[codeSizeAt] = 0;
    EXPECT_FALSE(LoadPicture(Write(dir, L"code.gif", badCode)).has_value());
    // Keeps everything up to and including the code size byte, so the image is announced but has
    // no data at all.
    EXPECT_FALSE(LoadPicture(Write(dir, L"early.gif", Truncated(gif, codeSizeAt + 1))).has_value());
}

TEST(PictureLoader, GifWithWiderLzwCodesDecodesToItsPixels) {
    // Minimum code sizes above 8 are valid (codes start at up to 12 bits); the decoder reads them.
    TempDir dir;
    const std::vector<std::uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x102030};
    // The colour changes every three columns and on every row, and all five palette entries occur.
    // At (7, 2) the index is (2 + 2) % 5 = 4, the last entry. One code read wrongly therefore
    // shows in the pixels.
    auto index = [](int x, int y) { return static_cast<BYTE>((x / 3 + y) % 5); };
    // Five colours need 3 bits, so 3 is the natural size and the others are wider than needed. The
    // first codes are one bit longer than the minimum size: 11 starts at 12 bits, the most the
    // format allows.
    for (int codeSize : {3, 8, 9, 10, 11}) {
        const std::wstring path = Write(dir, L"wide.gif", GifWithCodeSize(23, 9, palette, index, codeSize));
        auto picture = LoadPicture(path);
        ASSERT_TRUE(picture.has_value()) << "code size " << codeSize << ": error " << picture.error().number;
        ASSERT_EQ(picture->NaturalWidth(), 23);
        ASSERT_EQ(picture->NaturalHeight(), 9);
        const Pixels p = Render(*picture);
        int wrong = 0;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 23; ++x) {
                // Compared exactly and up to the edges, because GIF stores its pixels without loss
                // and these colours come straight from the palette.
                if (p.at(x, y) != palette[index(x, y)] && ++wrong < 4) {
                    ADD_FAILURE() << "code size " << codeSize << " pixel " << x << "," << y << " is "
                                  << Hex(p.at(x, y));
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "code size " << codeSize;
    }
    // Past 12-bit codes the format and the decoder end.
    EXPECT_FALSE(LoadPicture(Write(dir, L"over.gif", GifWithCodeSize(23, 9, palette, index, 12))).has_value());
}

// Files whose headers claim more than the caps: refused from the header in well under the time a
// decoder takes to decode them (Wine's JPEG decoder took about 27 s for the first one).
struct OverCapsCase {
    const char* name;
    const wchar_t* fileName;
    // Called inside the test, so the large JPEGs are built when their own case runs and not when
    // the table is registered.
    std::function<Bytes()> make;
};

// Counts the WIC factories the loader's code creates (every decoder comes from one): a refusal by
// the header is one that never got that far. The program looks ole32's CoCreateInstance up at every
// call (SystemLibraries.h), so the count stands in for it where it is looked up.
struct WicFactoriesMade {
    static inline int count = 0;
    static inline decltype(&GetProcAddress) getProcAddress = nullptr;
    static inline decltype(&CoCreateInstance) coCreateInstance = nullptr;
    static HRESULT WINAPI Counted(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
        if (IsEqualCLSID(clsid, CLSID_WICImagingFactory)) {
            ++count;
        }
        return coCreateInstance(clsid, outer, context, iid, object);
    }
    static FARPROC WINAPI LookedUp(HMODULE module, LPCSTR name) {
        if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 && std::strcmp(name, "CoCreateInstance") == 0) {
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&Counted));
        }
        return getProcAddress(module, name);
    }
    WicFactoriesMade() {
        count = 0;
        getProcAddress = reinterpret_cast<decltype(&GetProcAddress)>(patch.original());
        coCreateInstance = &CoCreateInstance;
    }
    ImportPatch patch{"kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&LookedUp)};
};

class RefusesOverCapsByItsHeader : public ::testing::TestWithParam<OverCapsCase> {};

TEST_P(RefusesOverCapsByItsHeader, AtOnce) {
    TempDir dir;
    const std::wstring path = Write(dir, GetParam().fileName, GetParam().make());
    PictureLoadOptions crop;
    crop.keepOnly = [](int, int) { return RECT{0, 0, 1024, 768}; };
    PictureLoadOptions scaled;
    scaled.scaledTo = SIZE{100, 75};
    const std::wstring small = Write(dir, L"small.bmp", EncodeWithWic(GUID_ContainerFormatBmp, 8, 8, Solid(0x00FF00)));
    const Bytes bytes = ReadBytes(path);
    WicFactoriesMade factories; // from here on, only the loader makes factories
    ASSERT_NE(WicFactoriesMade::getProcAddress, nullptr);
    for (const PictureLoadOptions* options : {&crop, &scaled}) {
        auto result = LoadPicture(path, *options);
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().Is(ErrorNumber::InvalidPicture)) << result.error().number;
        EXPECT_EQ(WicFactoriesMade::count, 0) << "refused from the header, before any decoder";
    }
    // The same file's bytes from memory take the same road.
    auto fromMemory = DecodePicture(bytes, crop);
    EXPECT_FALSE(fromMemory.has_value());
    EXPECT_EQ(WicFactoriesMade::count, 0);
    // The count sees the loader's decoders: a picture within the caps makes one.
    ASSERT_TRUE(LoadPicture(small).has_value());
    EXPECT_EQ(WicFactoriesMade::count, 1);
}

// The width and height fields of a small file, rewritten.
Bytes PatchedGifScreen(unsigned width, unsigned height) {
    Bytes gif = EncodeWithWic(GUID_ContainerFormatGif, 8, 8, Solid(0x00FF00));
    // The screen size is two 16-bit numbers with the low byte first, at offsets 6 and 8. The image
    // inside still describes itself as 8 x 8, so the screen size alone takes the file over the
    // caps.
    gif[6] = static_cast<BYTE>(width);
    gif[7] = static_cast<BYTE>(width >> 8);
    gif[8] = static_cast<BYTE>(height);
    gif[9] = static_cast<BYTE>(height >> 8);
    return gif;
}

Bytes PatchedPng(std::uint32_t width, std::uint32_t height) {
    Bytes png = EncodeWithWic(GUID_ContainerFormatPng, 8, 8, Solid(0x00FF00));
    for (int i = 0; i < 4; ++i) {
        // The fields come after the 8-byte signature and the 8 bytes of chunk length and type,
        // with the high byte first. 20000 is 0x4E20 and is written as 00 00 4E 20.
        png[16 + i] = static_cast<BYTE>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<BYTE>(height >> (24 - 8 * i));
    }
    return png;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, RefusesOverCapsByItsHeader,
    ::testing::Values(
        // A whole, valid baseline JPEG of 749 megapixels (7 MB: every block flat).
        OverCapsCase{"Jpeg22500x33300", L"huge.jpg", [] { return GreyJpeg(22500, 33300, 128); }},
        OverCapsCase{"JpegJustOverThePixelCap", L"over.jpg", [] { return GreyJpeg(12248, 12248, 128); }},
        OverCapsCase{"Png20000Square", L"huge.png", [] { return PatchedPng(20000, 20000); }},
        OverCapsCase{"GifScreen65535Square", L"huge.gif", [] { return PatchedGifScreen(65535, 65535); }},
        OverCapsCase{"TiffOverPixels", L"huge.tif",
                     [] {
                         Bytes tiff = TiffWithOrientation(4, 4, Solid(0x00FF00), 1);
                         const std::uint32_t side = 40000;
                         // The 8-byte header and the 2-byte entry count put the first entry at
                         // offset 10. Entries are 12 bytes with the value 8 bytes in, and they are
                         // sorted by tag, so width and length come first. 40000 x 40000 claims
                         // 1600 million pixels.
                         std::memcpy(tiff.data() + 10 + 8, &side, 4);      // ImageWidth's value
                         std::memcpy(tiff.data() + 10 + 12 + 8, &side, 4); // ImageLength's value
                         return tiff;
                     }},
        OverCapsCase{"BmpRowsOverflow", L"huge.bmp", [] { return BmpClaiming(13, 0x40000009); }}),
    [](const ::testing::TestParamInfo<OverCapsCase>& param) { return std::string(param.param.name); });

TEST(PictureLoader, AJpegOverTheCapsIsRefusedBeforeAnyDecoderRuns) {
    // Wine's JPEG decoder decodes the whole frame while it is created. A flat 150.01-megapixel
    // JPEG: the loader's refusal must cost a small part of what creating the decoder costs, the
    // two timed in this run (the decoder once, the refusals three times, the slowest counted).
    TempDir dir;
    const std::wstring path = Write(dir, L"over.jpg", GreyJpeg(12248, 12248, 128));
    auto slowestRefusal = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto result = LoadPicture(path);
        slowestRefusal = std::max(slowestRefusal, std::chrono::steady_clock::now() - t0);
        ASSERT_FALSE(result.has_value());
    }
    ComPtr<IWICImagingFactory> factory;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IWICImagingFactory, factory.put_void()));
    // The clock starts after the factory is made, so the time covers the decoder and its frame
    // alone.
    const auto t0 = std::chrono::steady_clock::now();
    ComPtr<IWICBitmapDecoder> decoder;
    ASSERT_HRESULT_SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                                WICDecodeMetadataCacheOnDemand, decoder.put()));
    ComPtr<IWICBitmapFrameDecode> frame;
    ASSERT_HRESULT_SUCCEEDED(decoder->GetFrame(0, frame.put()));
    UINT w = 0, h = 0;
    ASSERT_HRESULT_SUCCEEDED(frame->GetSize(&w, &h));
    const auto decoderTime = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(w, 12248u) << "the decoder itself takes the file";
    // A ratio and not a fixed time, so the check means the same on slow and fast machines: if the
    // decoder takes 2 s, the slowest of the three refusals must stay under 400 ms.
    EXPECT_LT(slowestRefusal * 5, decoderTime)
        << std::chrono::duration_cast<std::chrono::microseconds>(slowestRefusal).count() << " us against "
        << std::chrono::duration_cast<std::chrono::microseconds>(decoderTime).count() << " us";
}

TEST(PictureLoader, APictureNearTheSideCapStillLoads) {
    // Within both caps, the header check lets it through to the decoder (whose own limit is 65500).
    TempDir dir;
    PictureLoadOptions crop;
    // Just 64 of the 65496 columns are kept. The picture is very wide but has only 523,968 pixels,
    // so it comes near the side cap while staying far from the pixel cap.
    crop.keepOnly = [](int, int) { return RECT{0, 0, 64, 8}; };
    auto picture = LoadPicture(Write(dir, L"strip.jpg", GreyJpeg(65496, 8, 200)), crop);
    ASSERT_TRUE(picture.has_value()) << picture.error().number;
    EXPECT_EQ(picture->NaturalWidth(), 65496);
    EXPECT_EQ(picture->NaturalHeight(), 8);
}

TEST(PictureLoader, RepeatedLoadsOfEveryKindLeaveNothingBehind) {
    TempDir dir;
    const std::vector<std::wstring> files = {
        Write(dir, L"a.bmp", EncodeWithWic(GUID_ContainerFormatBmp, 64, 64, Solid(0x102030))),
        Write(dir, L"a.gif", EncodeWithWic(GUID_ContainerFormatGif, 64, 64, Solid(0x102030))),
        Write(dir, L"a.jpg", EncodeWithWic(GUID_ContainerFormatJpeg, 64, 64, Solid(0x102030))),
        Write(dir, L"a.png", EncodeWithWic(GUID_ContainerFormatPng, 64, 64, Solid(0x102030))),
        Write(dir, L"a.ico", IconFile({{32, 32, Solid(0x102030)}})),
        Write(dir, L"a.wmf", PlaceableWmf(500, 500, 1000, 0x102030)),
        Write(dir, L"b.wmf", PlainWmf(40, 40, 0x102030)),
        Write(dir, L"a.emf", Emf(1000, 1000, 0x102030)),
        Write(dir, L"bad.bmp", Bytes{'x'}),
        (dir / L"missing.jpg").wstring(),
    };
    PictureLoadOptions crop;
    crop.keepOnly = [](int, int) { return RECT{0, 0, 10, 10}; };
    auto loadAll = [&] {
        for (const auto& f : files) {
            (void)LoadPicture(f);
            (void)LoadPicture(f, crop);
        }
    };
    // One full round before the first count, so that decoders, caches and libraries brought in by
    // a first load are not taken for leaks.
    loadAll();
    const ProcessResources before = MeasureProcessResources();
    for (int i = 0; i < 30; ++i) {
        loadAll();
    }
    const ProcessResources after = MeasureProcessResources();
    EXPECT_EQ(after.kernelHandles, before.kernelHandles);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.userObjects, before.userObjects);
    // 10 files, each loaded whole and cropped, 30 times over. Memory gets some slack, about 7 KB
    // per load, because heaps do not return to the same byte count; the handle and object counts
    // above must match exactly.
    EXPECT_LT(after.privateBytes, before.privateBytes + 4 * 1024 * 1024) << "600 loads";
}

TEST(PictureLoader, ResourceCountsSeeALeak) {
    // The counters the leak checks rely on do move when something is left behind.
    const ProcessResources before = MeasureProcessResources();
    // The brush and the event are held in named variables and so are still alive at the second
    // count. Temporaries would be released before it and the counters would not move.
    UniqueBrush brush(CreateSolidBrush(RGB(1, 2, 3)));
    UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const ProcessResources after = MeasureProcessResources();
    EXPECT_EQ(after.gdiObjects, before.gdiObjects + 1);
    EXPECT_EQ(after.kernelHandles, before.kernelHandles + 1);
}

} // namespace
} // namespace velmorant
