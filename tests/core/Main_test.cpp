/*
 * Runs Main against a RecordingHost that logs each call by name, so a test can check both the mode
 * chosen and the exact order of steps. Main asks about another copy first, then reads the
 * arguments for the saver switch, and reads them again for the setup switch only if the first is
 * absent. The later tests check the helpers for the command line: ArgumentText, which drops the
 * program path, and HasSwitch, which looks for a switch in a text.
 */
#include "startup/CommandLine.h"
#include "startup/Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorant {
namespace {

// Records every call Main makes, in order.
class RecordingHost final : public StartupHost {
public:
    explicit RecordingHost(std::wstring arguments, bool anotherCopy = false)
        : arguments_(std::move(arguments)), anotherCopy_(anotherCopy) {}
    bool AnotherCopyRuns() override {
        // Queries are logged as well as actions, so a comparison of the whole list notices an
        // extra or misplaced read.
        calls.push_back("query-copy");
        return anotherCopy_;
    }
    // Returns to the caller, so the log shows whether Main itself goes no further after asking for
    // the end.
    void EndProcessAtOnce() override { calls.push_back("end"); }
    std::wstring ArgumentText() override {
        calls.push_back("arguments");
        return arguments_;
    }
    void HideMouseCursor() override { calls.push_back("hide-cursor"); }
    void ShowScreenSaver() override { calls.push_back("show-saver"); }
    void ShowSetup() override { calls.push_back("show-setup"); }

    std::vector<std::string> calls;

private:
    std::wstring arguments_;
    bool anotherCopy_;
};

enum class Mode { None, Saver, Setup };

// Gives the first show call in the log; queries and cursor calls are passed over.
Mode ModeOf(const RecordingHost& host) {
    for (const auto& c : host.calls) {
        if (c == "show-saver") {
            return Mode::Saver;
        }
        if (c == "show-setup") {
            return Mode::Setup;
        }
    }
    return Mode::None;
}

struct ArgumentCase {
    const wchar_t* arguments;
    Mode mode;
};

class MainMode : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(MainMode, ChoosesModeFromArgumentText) {
    RecordingHost host(GetParam().arguments);
    Main(host);
    EXPECT_EQ(ModeOf(host), GetParam().mode) << "arguments: \"" << std::wstring(GetParam().arguments).size() << "\"";
}

// A switch is matched as a substring with its case: "x/sy" and "/setup" both contain "/s" and
// start the saver, while "/S" starts nothing. "/c /s" also gives the saver, because that switch is
// tested first wherever it stands.
INSTANTIATE_TEST_SUITE_P(ArgumentTable, MainMode,
                         ::testing::Values(ArgumentCase{L"/s", Mode::Saver}, ArgumentCase{L"/c", Mode::Setup},
                                           ArgumentCase{L"/c:1234", Mode::Setup},
                                           ArgumentCase{L"/c:0x00010A2B", Mode::Setup},
                                           ArgumentCase{L"/s /c", Mode::Saver}, ArgumentCase{L"/c /s", Mode::Saver},
                                           ArgumentCase{L"x/sy", Mode::Saver}, ArgumentCase{L"/setup", Mode::Saver},
                                           ArgumentCase{L"/S", Mode::None}, ArgumentCase{L"/C", Mode::None},
                                           ArgumentCase{L"/C:1234", Mode::None}, ArgumentCase{L"/p 123", Mode::None},
                                           ArgumentCase{L"/a 456", Mode::None}, ArgumentCase{L"", Mode::None},
                                           ArgumentCase{L"/", Mode::None}, ArgumentCase{L"s", Mode::None}));

TEST(Main, SaverHidesCursorBeforeTheWindowAndNeverTestsSetup) {
    RecordingHost host(L"/s /c");
    Main(host);
    // A single "arguments" entry proves that the setup test was not reached, though "/c" is there
    // too.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"query-copy", "arguments", "hide-cursor", "show-saver"}));
}

TEST(Main, SetupReadsArgumentsAfreshForItsOwnTestAndLeavesTheCursorAlone) {
    RecordingHost host(L"/c");
    Main(host);
    // The first read serves the saver test, which fails, and the second the setup test.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"query-copy", "arguments", "arguments", "show-setup"}));
}

TEST(Main, SecondCopyEndsBeforeLookingAtTheArguments) {
    // Each text needs a fresh host, as the log grows over the host's life. The result is the same
    // for all three because the arguments are not read.
    for (const wchar_t* args : {L"/s", L"/c", L""}) {
        RecordingHost host(args, /*anotherCopy=*/true);
        Main(host);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"query-copy", "end"}));
    }
}

TEST(Main, NoModeMakesNoCallBeyondTheTests) {
    RecordingHost host(L"/p 123");
    Main(host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"query-copy", "arguments", "arguments"}));
}

struct CommandLineCase {
    const wchar_t* commandLine;
    const wchar_t* arguments;
};

class ArgumentTextOf : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ArgumentTextOf, DropsTheProgramPath) {
    EXPECT_EQ(ArgumentText(GetParam().commandLine), GetParam().arguments);
}

// A quoted path runs to its closing quote, spaces included, and anything joined to that quote,
// such as \x.scr, still belongs to the path. Blanks around the arguments are dropped. The path
// C:\s/s contains "/s" and would start the saver if it were left in the text.
INSTANTIATE_TEST_SUITE_P(CommandLines, ArgumentTextOf,
                         ::testing::Values(CommandLineCase{L"velmorant.scr /s", L"/s"},
                                           CommandLineCase{L"\"C:\\Program Files\\velmorant.scr\" /c:1234", L"/c:1234"},
                                           CommandLineCase{L"\"C:\\Program Files\\velmorant.scr\"", L""},
                                           CommandLineCase{L"C:\\WINDOWS\\VELMOR~1.SCR   /p 1234  ", L"/p 1234"},
                                           CommandLineCase{L"\"C:\\a b\"\\x.scr /s", L"/s"},
                                           CommandLineCase{L"C:\\x\\velmorant.scr", L""},
                                           // The path itself never counts as a switch.
                                           CommandLineCase{L"C:\\s/s\\velmorant.scr", L""}, CommandLineCase{L"", L""}));

// The switch must appear unbroken: "/ s" does not match, while "abc/sdef" does.
TEST(HasSwitch, IsCaseSensitiveAndFindsTheSwitchAnywhere) {
    EXPECT_TRUE(HasSwitch(L"/s", kSaverSwitch));
    EXPECT_TRUE(HasSwitch(L"abc/sdef", kSaverSwitch));
    EXPECT_FALSE(HasSwitch(L"/S", kSaverSwitch));
    EXPECT_FALSE(HasSwitch(L"", kSaverSwitch));
    EXPECT_FALSE(HasSwitch(L"/ s", kSaverSwitch));
}

} // namespace
} // namespace velmorant
