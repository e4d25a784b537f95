#include "pictures/formats/MetafileRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "core/fixtures/ByteWriter.h"

namespace velmorant {
namespace {

using namespace velmorant::bytes;

// Holds no size: Wmf derives it from the parameters, so cases that need a wrong one patch the
// finished bytes.
struct Record {
    std::uint16_t function;
    std::vector<std::uint16_t> parameters;
};

// A plain metafile: METAHEADER with `objects` table slots, then the records and META_EOF.
Bytes Wmf(std::uint16_t objects, const std::vector<Record>& records, bool end = true) {
    Bytes b;
    Le16(b, 1);
    Le16(b, 9);
    Le16(b, 0x0300);
    // The file size here and the largest record size below stay zero, even in files expected to be
    // sound.
    Le32(b, 0);
    Le16(b, objects);
    Le32(b, 0);
    Le16(b, 0);
    for (const Record& r : records) {
        // Three words are the size itself and the function; the two parameters of kWindowExt make
        // 5.
        Le32(b, 3 + static_cast<std::uint32_t>(r.parameters.size()));
        Le16(b, r.function);
        for (std::uint16_t p : r.parameters) {
            Le16(b, p);
        }
    }
    if (end) {
        Le32(b, 3);
        Le16(b, 0);
    }
    return b;
}

const Record kWindowExt{0x020C, {30, 40}}; // y, x
// Creating a brush takes a slot of the object table, so with one slot a second brush fits only
// after Delete(0).
const Record kBrush{0x02FC, {0, 0, 0, 0}};
Record Select(std::uint16_t index) {
    return {0x012D, {index}};
}
Record Delete(std::uint16_t index) {
    return {0x01F0, {index}};
}

struct WmfCase {
    const char* name;
    Bytes file;
    bool sound;
    bool hasExt;
};

class ChecksWmf : public ::testing::TestWithParam<WmfCase> {};

TEST_P(ChecksWmf, SoundOrNot) {
    const WmfCheck check = CheckWmfRecords(GetParam().file.data(), GetParam().file.size());
    EXPECT_EQ(check.sound, GetParam().sound);
    EXPECT_EQ(check.hasWindowExt, GetParam().hasExt);
    if (check.hasWindowExt) {
        // The values are magnitudes: NegativeExtent stores 0xFFE2 and 0xFFD8, which are -30 and
        // -40, and still expects 30 and 40.
        EXPECT_EQ(check.extWidth, 40);
        EXPECT_EQ(check.extHeight, 30);
    }
}

// keep must not exceed the size, or resize would append zeros instead of cutting.
Bytes Cut(Bytes b, std::size_t keep) {
    b.resize(keep);
    return b;
}

// NoEndRecord still expects an extent, as that record is read before the missing end is noticed.
INSTANTIATE_TEST_SUITE_P(
    Files, ChecksWmf,
    ::testing::Values(WmfCase{"ExtentBrushSelect", Wmf(1, {kWindowExt, kBrush, Select(0)}), true, true},
                      WmfCase{"NegativeExtent", Wmf(0, {{0x020C, {0xFFE2, 0xFFD8}}}), true, true},
                      WmfCase{"NoExtent", Wmf(0, {}), true, false},
                      WmfCase{"NoEndRecord", Wmf(1, {kWindowExt}, false), false, true},
                      WmfCase{"SelectOutsideTheTable", Wmf(1, {kBrush, Select(0xA300)}), false, false},
                      WmfCase{"MoreObjectsThanSlots", Wmf(1, {kBrush, kBrush}), false, false},
                      WmfCase{"DeletedSlotIsFreeAgain", Wmf(1, {kBrush, Delete(0), kBrush}), true, false},
                      WmfCase{"FillRegionWithoutItsIndices", Wmf(2, {{0x0228, {1}}}), false, false},
                      WmfCase{"RecordLongerThanTheFile",
                              [] {
                                  Bytes b = Wmf(0, {kWindowExt});
                                  // The first record starts after the 18-byte header; its size
                                  // goes from 5 words to 255, far more than the file has.
                                  b[18] = 0xFF;
                                  return b;
                              }(),
                              false, false},
                      WmfCase{"RecordOfTwoWords",
                              [] {
                                  Bytes b = Wmf(0, {kWindowExt});
                                  // Two words are fewer than the three that each record needs for
                                  // its size and function.
                                  b[18] = 2;
                                  return b;
                              }(),
                              false, false},
                      WmfCase{"WrongVersion",
                              [] {
                                  Bytes b = Wmf(0, {});
                                  // Turns the version, stored low byte first in bytes 4 and 5,
                                  // from 0x0300 into 0x0200.
                                  b[5] = 0x02;
                                  return b;
                              }(),
                              false, false},
                      WmfCase{"HeaderOnly", Cut(Wmf(0, {}), 18), false, false},
                      WmfCase{"Empty", Bytes{}, false, false}),
    [](const ::testing::TestParamInfo<WmfCase>& param) { return std::string(param.param.name); });

// An EMF of the given records (type, size) after a header record, and EMR_EOF.
// An EMF of these records (type, size) with a table of two objects; a record that names an object
// names the one entry there is.
Bytes Emf(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& records, bool end = true) {
    Bytes b;
    Le32(b, 1);
    Le32(b, 88);
    b.resize(88, 0);
    b[56] = 2; // nHandles
    for (const auto& [type, size] : records) {
        Le32(b, type);
        Le32(b, size);
        b.resize(b.size() + (size >= 8 ? size - 8 : 0), 0);
        if (size >= 12) {
            b[b.size() - size + 8] = 1;
        }
    }
    if (end) {
        Le32(b, 14);
        Le32(b, 20);
        b.resize(b.size() + 12, 0);
    }
    return b;
}

TEST(MetafileRecords, EmfRecordsMustLieInsideTheFileAndEnd) {
    const Bytes good = Emf({{27, 16}, {39, 24}});
    EXPECT_TRUE(CheckEmfRecords(good.data(), good.size(), static_cast<std::uint32_t>(good.size())));
    // The file has 88 + 16 + 24 + 20 = 148 bytes; a declared 144 cuts into the end record.
    EXPECT_FALSE(CheckEmfRecords(good.data(), good.size(), static_cast<std::uint32_t>(good.size() - 4)))
        << "the end record outside the header's length";
    EXPECT_FALSE(CheckEmfRecords(good.data(), good.size(), static_cast<std::uint32_t>(good.size() + 1)))
        << "a length past the bytes";
    const Bytes noEnd = Emf({{27, 16}}, false);
    EXPECT_FALSE(CheckEmfRecords(noEnd.data(), noEnd.size(), static_cast<std::uint32_t>(noEnd.size())));
    // The second record starts at 88 with its type, so bytes 92 to 95 are its size, low byte
    // first. A size of 0 would never move the walk on, 4 does not cover type and size, 18 is not a
    // multiple of four, and the last runs far past the file.
    for (std::uint32_t bad : {0u, 4u, 18u, 0x7FFFFFF0u}) {
        Bytes b = Emf({{27, 16}});
        b[92] = static_cast<std::uint8_t>(bad);
        b[93] = static_cast<std::uint8_t>(bad >> 8);
        b[94] = static_cast<std::uint8_t>(bad >> 16);
        b[95] = static_cast<std::uint8_t>(bad >> 24);
        EXPECT_FALSE(CheckEmfRecords(b.data(), b.size(), static_cast<std::uint32_t>(b.size()))) << bad;
    }
}

struct ObjectCase {
    const char* name;
    std::uint32_t type;
    std::uint32_t size;
    std::uint32_t at;    // where the index goes
    std::uint32_t index; // in a table of two (entry 0 is the metafile's own)
    bool sound;
};

// GDI reads and writes its object table at the index a record gives, unchecked.
TEST(MetafileRecords, EmfObjectIndicesMustNameAnEntryOfTheHeadersTable) {
    const ObjectCase cases[] = {
        {"select the one object", 37, 12, 8, 1, true},
        {"select the metafile's own entry", 37, 12, 8, 0, false},
        {"select past the table", 37, 12, 8, 2, false},
        {"select far past it", 37, 12, 8, 0x7FFFFFFF, false},
        {"select a stock pen", 37, 12, 8, 0x80000008, true},
        {"delete a stock object", 40, 12, 8, 0x80000008, false},
        {"delete past the table", 40, 12, 8, 5, false},
        {"create a brush in the table", 39, 24, 8, 1, true},
        {"create a brush past it", 39, 24, 8, 2, false},
        {"create a pen past it", 38, 28, 8, 9, false},
        {"create a font past it", 82, 100, 8, 3, false},
        {"create a pattern brush past it", 94, 32, 8, 3, false},
        {"select a stock palette", 48, 12, 8, 0x8000000F, true},
        {"fill a region with a brush past the table", 71, 36, 28, 4, false},
        {"fill a region with the one brush", 71, 36, 28, 1, true},
        {"a select too short for its index", 37, 8, 8, 1, false},
        {"a record that names no object", 27, 16, 8, 0x7FFFFFFF, true},
    };
    for (const ObjectCase& c : cases) {
        Bytes b = Emf({{c.type, c.size}});
        if (c.at + 4 <= c.size) {
            const std::size_t at = 88 + c.at;
            for (int i = 0; i < 4; ++i) {
                b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.index >> (8 * i));
            }
        }
        EXPECT_EQ(CheckEmfRecords(b.data(), b.size(), static_cast<std::uint32_t>(b.size())), c.sound) << c.name;
    }
    // A table of no entries holds no object at all.
    Bytes none = Emf({{39, 24}});
    none[56] = 0;
    EXPECT_FALSE(CheckEmfRecords(none.data(), none.size(), static_cast<std::uint32_t>(none.size())));
}

TEST(MetafileRecords, EveryCutIsWalkedWithinItsBytes) {
    const Bytes wmf = Wmf(1, {kWindowExt, kBrush, Select(0)});
    const Bytes emf = Emf({{27, 16}});
    // The loop includes the full length, the one value of n that must pass, since the end record
    // is complete only there.
    for (std::size_t n = 0; n <= wmf.size(); ++n) {
        EXPECT_EQ(CheckWmfRecords(Cut(wmf, n).data(), n).sound, n == wmf.size());
    }
    for (std::size_t n = 0; n <= emf.size(); ++n) {
        const Bytes cut = Cut(emf, n);
        EXPECT_EQ(CheckEmfRecords(cut.data(), n, static_cast<std::uint32_t>(n)), n == emf.size());
    }
}

} // namespace
} // namespace velmorant
