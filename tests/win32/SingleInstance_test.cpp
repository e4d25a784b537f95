/*
 * Checks that a second holder sees the first even within one process, and that the sign of a
 * running copy disappears when its holder is destroyed.
 */
#include "startup/SingleInstance.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(SingleInstance, TheFirstCopyRunsAndALaterOneSeesIt) {
    SingleInstance first;
    EXPECT_FALSE(first.AnotherCopyRuns());
    SingleInstance second;
    EXPECT_TRUE(second.AnotherCopyRuns());
}

TEST(SingleInstance, TheRuleHoldsForTheLifeOfTheHolderOnly) {
    {
        SingleInstance first;
        EXPECT_FALSE(first.AnotherCopyRuns());
    }
    SingleInstance again;
    EXPECT_FALSE(again.AnotherCopyRuns()) << "the mutex goes with the process that held it";
}

} // namespace
} // namespace velmorant
