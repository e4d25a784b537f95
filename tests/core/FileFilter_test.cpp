#include "platform/FileFilter.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(FileFilter, ThePictureFilterListsFivePatternsWithoutBlanks) {
    const auto entries =
        ParseFileFilter(L"Images (*.bmp; *.gif; *.ico; *.jpg; *.wmf)|*.bmp; *.gif; *.ico; *.jpg; *.wmf");
    ASSERT_EQ(entries.size(), 1u);
    // The label is shown exactly as written.
    EXPECT_EQ(entries[0].label, L"Images (*.bmp; *.gif; *.ico; *.jpg; *.wmf)");
    EXPECT_EQ(entries[0].patterns, L"*.bmp;*.gif;*.ico;*.jpg;*.wmf");
}

TEST(FileFilter, BecomesTheDoubleNulList) {
    const std::wstring list = FilterForOpenFileName(ParseFileFilter(L"Images (*.bmp; *.gif)|*.bmp; *.gif"));
    EXPECT_EQ(list, std::wstring(L"Images (*.bmp; *.gif)\0*.bmp;*.gif\0\0", 35));
}

struct FilterCase {
    const wchar_t* text;
    std::vector<FileFilterEntry> expected;
};

class FileFilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilterCases, Parse) {
    EXPECT_EQ(ParseFileFilter(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(FileFilter, FileFilterCases,
                         ::testing::Values(FilterCase{L"", {}}, FilterCase{L"All files|*.*", {{L"All files", L"*.*"}}},
                                           FilterCase{L"Pictures|*.bmp;*.jpg|All|*.*",
                                                      {{L"Pictures", L"*.bmp;*.jpg"}, {L"All", L"*.*"}}},
                                           // Blanks and tabs around patterns go, blanks inside the label stay.
                                           FilterCase{L"  A b  | \t*.a ;  *.b\t", {{L"  A b  ", L"*.a;*.b"}}},
                                           // Empty patterns between semicolons are dropped.
                                           FilterCase{L"X|*.a;;  ; *.b;", {{L"X", L"*.a;*.b"}}},
                                           // A label without patterns would end the system's list: left out.
                                           FilterCase{L"Lonely", {}}, FilterCase{L"A|*.a|Lonely", {{L"A", L"*.a"}}},
                                           FilterCase{L"Empty| ; |A|*.a", {{L"A", L"*.a"}}},
                                           // An empty label would end the list too: the patterns stand in for it.
                                           FilterCase{L"|*.bmp", {{L"*.bmp", L"*.bmp"}}}));

TEST(FileFilter, NoEntriesMakeNoList) {
    EXPECT_EQ(FilterForOpenFileName({}), L"");
}

} // namespace
} // namespace velmorant
