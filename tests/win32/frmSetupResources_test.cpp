// The setup window's built-in pictures as the program carries them: the background tile (a
// baseline JFIF JPEG of 107 x 107 pixels, YCbCr with 2 x 2 chroma subsampling, 300 dpi) and the
// program icon (16 x 16 in 16 colours, the program file's only and so first icon).

#include "pictures/decoding/ResourcePicture.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmorant {
namespace {

std::vector<std::uint8_t> ResourceBytes(LPCWSTR type, int id) {
    HMODULE m = GetModuleHandleW(nullptr);
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(id), type);
    if (!r) {
        return {};
    }
    const auto* p = static_cast<const std::uint8_t*>(LockResource(LoadResource(m, r)));
    return std::vector<std::uint8_t>(p, p + SizeofResource(m, r));
}

int Be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (b.at(at) << 8) | b.at(at + 1);
}

struct JpegHeader {
    bool jfif = false;
    int jfifMajor = 0, jfifMinor = 0, units = -1, xDensity = 0, yDensity = 0;
    int frameMarker = 0; // 0xC0 baseline, 0xC2 progressive ...
    int precision = 0, width = 0, height = 0;
    std::vector<std::pair<int, int>> components; // id, sampling (h << 4 | v)
};

// Walks the markers up to the first scan.
JpegHeader ParseJpeg(const std::vector<std::uint8_t>& b) {
    JpegHeader h;
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) {
        return h;
    }
    std::size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        const int marker = b[at + 1];
        const int length = Be16(b, at + 2);
        const std::size_t body = at + 4;
        if (marker == 0xE0 && length >= 16 && std::equal(b.begin() + body, b.begin() + body + 5, "JFIF")) {
            h.jfif = true;
            h.jfifMajor = b[body + 5];
            h.jfifMinor = b[body + 6];
            h.units = b[body + 7];
            h.xDensity = Be16(b, body + 8);
            h.yDensity = Be16(b, body + 10);
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            h.frameMarker = marker;
            h.precision = b[body];
            h.height = Be16(b, body + 1);
            h.width = Be16(b, body + 3);
            const int count = b[body + 5];
            for (int i = 0; i < count; ++i) {
                h.components.emplace_back(b[body + 6 + 3 * i], b[body + 7 + 3 * i]);
            }
        } else if (marker == 0xDA) {
            break;
        }
        at += 2 + static_cast<std::size_t>(length);
    }
    return h;
}

TEST(SetupResources, TileIsABaselineJfifJpegWithHalvedChroma) {
    const auto bytes = ResourceBytes(MAKEINTRESOURCEW(10) /* RT_RCDATA */, IDR_TILE);
    ASSERT_FALSE(bytes.empty());
    const JpegHeader h = ParseJpeg(bytes);
    EXPECT_TRUE(h.jfif);
    EXPECT_EQ(h.jfifMajor, 1);
    EXPECT_EQ(h.jfifMinor, 1);
    EXPECT_EQ(h.units, 1); // dots per inch
    EXPECT_EQ(h.xDensity, 300);
    EXPECT_EQ(h.yDensity, 300);
    EXPECT_EQ(h.frameMarker, 0xC0);
    EXPECT_EQ(h.precision, 8);
    EXPECT_EQ(h.width, 107);
    EXPECT_EQ(h.height, 107);
    EXPECT_EQ(h.components, (std::vector<std::pair<int, int>>{{1, 0x22}, {2, 0x11}, {3, 0x11}}));
    // About the size of the picture it stands for: a small texture, not a photograph.
    EXPECT_GT(bytes.size(), 1500u);
    EXPECT_LT(bytes.size(), 4000u);
    EXPECT_EQ(bytes.size(), 2354u);
}

TEST(SetupResources, TileDecodesToALightMottledPastel) {
    auto tile = LoadResourcePicture(GetModuleHandleW(nullptr), IDR_TILE);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->NaturalWidth(), 107);
    ASSERT_EQ(tile->NaturalHeight(), 107);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(tile->Bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    const auto* px = static_cast<const std::uint32_t*>(ds.dsBm.bmBits);
    long long sum[3] = {};
    int bluish = 0, pinkish = 0, dark = 0;
    std::uint32_t first = px[0] & 0xFFFFFF;
    int different = 0;
    for (int i = 0; i < 107 * 107; ++i) {
        const int r = (px[i] >> 16) & 0xFF, g = (px[i] >> 8) & 0xFF, b = px[i] & 0xFF;
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
        bluish += b > r + 12 && b > g;
        pinkish += r > g + 12 && r > b;
        dark += r < 120 || g < 120 || b < 120;
        different += (px[i] & 0xFFFFFF) != first;
    }
    const int n = 107 * 107;
    // Pale grey-green on average: light, green a little above red and blue.
    EXPECT_GT(sum[0] / n, 180);
    EXPECT_GT(sum[1] / n, 190);
    EXPECT_GT(sum[2] / n, 180);
    EXPECT_GE(sum[1], sum[0]);
    EXPECT_GE(sum[1], sum[2]);
    // Speckled with blue and with pink, and mottled rather than flat; nothing dark.
    EXPECT_GT(bluish, n / 100);
    EXPECT_GT(pinkish, n / 100);
    EXPECT_GT(different, n / 2);
    EXPECT_EQ(dark, 0);
}

#pragma pack(push, 1)
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

BOOL CALLBACK CollectId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<int>*>(param)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

TEST(SetupResources, ProgramIconIsTheFirstIconAndHasSixteenColoursAtSixteenPixels) {
    // Explorer shows the icon with the lowest id: the program's must be it.
    std::vector<int> ids;
    EnumResourceNamesW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, &CollectId,
                       reinterpret_cast<LONG_PTR>(&ids));
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), IDI_PROGRAM);

    const auto group = ResourceBytes(MAKEINTRESOURCEW(14), IDI_PROGRAM);
    ASSERT_GE(group.size(), 6u + sizeof(GroupIconEntry));
    const int count = group[4] | (group[5] << 8);
    ASSERT_EQ(count, 1);
    GroupIconEntry entry{};
    std::memcpy(&entry, group.data() + 6, sizeof(entry));
    EXPECT_EQ(entry.width, 16);
    EXPECT_EQ(entry.height, 16);
    EXPECT_EQ(entry.colourCount, 16);
    EXPECT_EQ(entry.bitCount, 4);

    const auto image = ResourceBytes(MAKEINTRESOURCEW(3) /* RT_ICON */, entry.id);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER bih{};
    std::memcpy(&bih, image.data(), sizeof(bih));
    EXPECT_EQ(bih.biWidth, 16);
    EXPECT_EQ(bih.biHeight, 32); // colour and mask
    EXPECT_EQ(bih.biBitCount, 4);
    // Header, 16-colour palette, 4-bit pixels, 1-bit mask.
    EXPECT_EQ(image.size(), 40u + 64u + 128u + 64u);
}

} // namespace
} // namespace velmorant
