#include "saver/PictureAhead.h"
#include "saver/SlideshowWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace velmorant {
namespace {

// Records every command as text, in order, and decodes ahead what the test names next. Tickets are
// named by the order the host was first handed them (1, 2, ...), whatever numbers the tickets
// carry: the test checks which ticket goes where, not how they are numbered. A ticket no job was
// started with shows as "unknown".
class RecordingHost final : public PictureAheadHost {
public:
    std::vector<std::string> log;
    PictureAhead* ahead = nullptr;
    std::wstring nextAhead;

    void StartDecode(LoadTicket t, const std::wstring& path) override { Add("decode", Issued(t), path); }
    void StartStamp(LoadTicket t, const std::wstring& path) override { Add("stamp", Issued(t), path); }
    void Release(LoadTicket t) override { Add("release", t); }
    void PutUp(std::optional<LoadTicket> t) override {
        log.push_back(t ? "up " + Name(*t) : std::string("up previous"));
    }
    void HoldTimer() override { log.emplace_back("hold"); }
    void RestartTimer() override { log.emplace_back("restart"); }
    // The decodes whose files' folders have not changed since their stamps were read.
    std::vector<LoadTicket> quiet;
    bool Unchanged(LoadTicket t) override { return std::find(quiet.begin(), quiet.end(), t) != quiet.end(); }
    void PictureIsUp() override {
        log.emplace_back("is up");
        if (ahead) {
            ahead->LoadAhead(nextAhead);
        }
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    // The ticket the host was handed n-th (from 1).
    LoadTicket T(std::size_t n) const { return issued.at(n - 1); }

private:
    std::vector<LoadTicket> issued;
    LoadTicket Issued(LoadTicket t) {
        if (std::find(issued.begin(), issued.end(), t) == issued.end()) {
            issued.push_back(t);
        }
        return t;
    }
    std::string Name(LoadTicket t) const {
        const auto at = std::find(issued.begin(), issued.end(), t);
        return at == issued.end() ? std::string("unknown") : std::to_string(at - issued.begin() + 1);
    }
    void Add(const char* what, LoadTicket t, const std::wstring& path = L"") {
        log.push_back(std::string(what) + " " + Name(t) +
                      (path.empty() ? "" : " " + std::string(path.begin(), path.end())));
    }
};

using Log = std::vector<std::string>;
constexpr FileStamp kStampA{1000, 77};

// What the stamp reads after kStampA's file was rewritten in place or removed.
struct Rewrite {
    const char* name;
    std::optional<FileStamp> now;
};
const Rewrite kRewrites[] = {{"longer", FileStamp{1001, 77}}, {"newer", FileStamp{1000, 78}}, {"gone", std::nullopt}};

class PictureAheadTest : public ::testing::Test {
protected:
    void SetUp() override { host.ahead = &ahead; }
    RecordingHost host;
    PictureAhead ahead{host};
};

TEST_F(PictureAheadTest, AnUnchangedFileDecodedAheadGoesUpAtOnceAfterItsStampIsReadAndTheTimerRestarts) {
    ahead.LoadAhead(L"a.jpg");
    EXPECT_EQ(host.Take(), (Log{"decode 1 a.jpg"}));
    ahead.Decoded(host.T(1), true, kStampA);
    EXPECT_TRUE(ahead.AheadDone());
    EXPECT_TRUE(host.Take().empty());

    host.nextAhead = L"b.jpg";
    ahead.Want(L"a.jpg");
    EXPECT_TRUE(ahead.Loading());
    EXPECT_EQ(host.Take(), (Log{"hold", "stamp 2 a.jpg"}));
    ahead.Stamped(host.T(2), kStampA);
    EXPECT_FALSE(ahead.Loading());
    // Up, then the interval counts from now, then the next one is decoded ahead.
    EXPECT_EQ(host.Take(), (Log{"up 1", "restart", "is up", "decode 3 b.jpg"}));
}

TEST_F(PictureAheadTest, AFileRewrittenInPlaceIsDecodedAfreshAndTheAheadPictureDropped) {
    for (const Rewrite& c : kRewrites) {
        SCOPED_TRACE(c.name);
        RecordingHost h;
        PictureAhead a(h);
        a.LoadAhead(L"a.jpg");
        a.Decoded(h.T(1), true, kStampA);
        a.Want(L"a.jpg");
        h.Take();
        a.Stamped(h.T(2), c.now);
        EXPECT_EQ(h.Take(), (Log{"release 1", "decode 3 a.jpg"}));
        EXPECT_TRUE(a.Loading());
        a.Decoded(h.T(3), true, FileStamp{1001, 78});
        EXPECT_EQ(h.Take(), (Log{"up 3", "restart", "is up"}));
    }
}

TEST_F(PictureAheadTest, AStampThatCouldNotBeReadAtTheDecodeNeverMatches) {
    ahead.LoadAhead(L"a.jpg");
    ahead.Decoded(host.T(1), true, std::nullopt);
    ahead.Want(L"a.jpg");
    ahead.Stamped(host.T(2), std::nullopt);
    EXPECT_EQ(host.Take(), (Log{"decode 1 a.jpg", "hold", "stamp 2 a.jpg", "release 1", "decode 3 a.jpg"}));
}

TEST_F(PictureAheadTest, APathChangedSinceTheDecodeAheadIsLoadedAfreshAndTheOldResultDropped) {
    ahead.LoadAhead(L"old.jpg");
    ahead.Want(L"new.jpg"); // the store changed while old.jpg was still decoding
    EXPECT_EQ(host.Take(), (Log{"decode 1 old.jpg", "hold", "release 1", "decode 2 new.jpg"}));
    ahead.Decoded(host.T(1), true, kStampA); // arrives anyway: nobody shows it
    EXPECT_EQ(host.Take(), (Log{"release 1"}));
    EXPECT_TRUE(ahead.Loading()) << "old.jpg never goes up";
    ahead.Decoded(host.T(2), true, kStampA);
    EXPECT_EQ(host.Take(), (Log{"up 2", "restart", "is up"}));
}

TEST_F(PictureAheadTest, ATickWhileTheSamePathStillDecodesAheadWaitsForItThroughTheStamp) {
    ahead.LoadAhead(L"a.jpg");
    ahead.Want(L"a.jpg");
    EXPECT_EQ(host.Take(), (Log{"decode 1 a.jpg", "hold", "stamp 2 a.jpg"}));
    // The worker takes jobs in order: the decode's result comes before the stamp's.
    ahead.Decoded(host.T(1), true, kStampA);
    EXPECT_TRUE(ahead.Loading());
    ahead.Stamped(host.T(2), kStampA);
    EXPECT_EQ(host.Take(), (Log{"up 1", "restart", "is up"}));
}

TEST_F(PictureAheadTest, AFailedLoadPutsThePreviousPictureUpAgainAndRestartsTheTimer) {
    ahead.Want(L"broken.jpg");
    ahead.Decoded(host.T(1), false, kStampA);
    EXPECT_EQ(host.Take(), (Log{"hold", "decode 1 broken.jpg", "release 1", "up previous", "restart", "is up"}));
    EXPECT_FALSE(ahead.Loading());
}

TEST_F(PictureAheadTest, AFailureDecodedAheadIsNotRememberedTheVisitTriesAgain) {
    ahead.LoadAhead(L"a.jpg");
    ahead.Decoded(host.T(1), false, kStampA);
    ahead.Want(L"a.jpg");
    EXPECT_EQ(host.Take(), (Log{"decode 1 a.jpg", "release 1", "hold", "release 1", "decode 2 a.jpg"}));
}

TEST_F(PictureAheadTest, ANewAheadReplacesTheOldOneAndAnEmptyPathDecodesNothing) {
    ahead.LoadAhead(L"a.jpg");
    ahead.Decoded(host.T(1), true, kStampA);
    ahead.LoadAhead(L"b.jpg");
    ahead.LoadAhead(L"");
    EXPECT_EQ(host.Take(), (Log{"decode 1 a.jpg", "release 1", "decode 2 b.jpg", "release 2"}));
    EXPECT_EQ(ahead.AheadPath(), nullptr);
}

TEST_F(PictureAheadTest, StaleAndUnknownResultsChangeNothing) {
    ahead.Want(L"a.jpg");
    host.Take();
    ahead.Stamped(host.T(1), kStampA);           // a decode's ticket reported as a stamp
    const LoadTicket unknown = host.T(1) + 1000; // no job was started with it
    ahead.Stamped(unknown, kStampA);
    ahead.Decoded(unknown, false, std::nullopt);
    EXPECT_EQ(host.Take(), (Log{"release unknown"}));
    EXPECT_TRUE(ahead.Loading());
}

TEST_F(PictureAheadTest, AtMostTheAheadPictureIsHeldBesidesTheOneUp) {
    // Over a run of ticks, every decoded ticket is either up, ahead, or released.
    host.nextAhead = L"b.jpg";
    ahead.LoadAhead(L"a.jpg");
    std::map<std::size_t, bool> held;
    std::size_t upTicket = 0;
    auto apply = [&] {
        for (const std::string& line : host.Take()) {
            if (line.rfind("release ", 0) == 0) {
                held.erase(std::stoul(line.substr(8)));
            } else if (line.rfind("up ", 0) == 0 && line != "up previous") {
                held.erase(upTicket);
                upTicket = std::stoul(line.substr(3));
            }
        }
    };
    std::size_t t = 1; // the tickets in the order they were handed out
    ahead.Decoded(host.T(t), true, kStampA);
    held[t] = true;
    for (int i = 0; i < 10; ++i) {
        const std::wstring path = i % 2 ? L"b.jpg" : L"a.jpg";
        host.nextAhead = i % 2 ? L"a.jpg" : L"b.jpg";
        ahead.Want(path);
        apply();
        ahead.Stamped(host.T(++t), kStampA);
        apply();
        ahead.Decoded(host.T(++t), true, kStampA);
        held[t] = true;
        apply();
        EXPECT_LE(held.size(), 2u) << "tick " << i;
    }
}

// One filled slot: the picture up is the next one too. Whether it came up through a wanted decode
// or a decode ahead, it is not decoded again while its file keeps its stamp; each tick still reads
// the stamp and puts the picture up again (hidden, centred, shown), and restarts the interval.
TEST_F(PictureAheadTest, ThePictureUpIsNotDecodedAgainWhileItsFileIsUnchanged) {
    host.nextAhead = L"a.jpg";
    for (const bool viaAhead : {false, true}) {
        SCOPED_TRACE(viaAhead ? "up from the decode ahead" : "up from a wanted decode");
        RecordingHost h;
        PictureAhead a(h);
        h.ahead = &a;
        h.nextAhead = L"a.jpg";
        if (viaAhead) {
            a.LoadAhead(L"a.jpg");
            a.Decoded(1, true, kStampA);
            a.Want(L"a.jpg");
            a.Stamped(2, kStampA);
            EXPECT_EQ(h.Take(), (Log{"decode 1 a.jpg", "hold", "stamp 2 a.jpg", "up 1", "restart", "is up"}));
        } else {
            a.Want(L"a.jpg");
            a.Decoded(1, true, kStampA);
            EXPECT_EQ(h.Take(), (Log{"hold", "decode 1 a.jpg", "up 1", "restart", "is up"}));
        }
        EXPECT_EQ(a.AheadPath(), nullptr) << "nothing decoded ahead";
        const LoadTicket next = viaAhead ? 3 : 2;
        for (LoadTicket t = next; t < next + 3; ++t) {
            a.Want(L"a.jpg");
            EXPECT_TRUE(a.Loading());
            a.Stamped(t, kStampA);
            EXPECT_FALSE(a.Loading());
            const std::string stamp = "stamp " + std::to_string(t) + " a.jpg";
            EXPECT_EQ(h.Take(), (Log{"hold", stamp, "up previous", "restart", "is up"}));
        }
    }
}

TEST_F(PictureAheadTest, ThePictureUpRewrittenOrGoneIsDecodedAfreshAtItsNextVisit) {
    for (const Rewrite& c : kRewrites) {
        SCOPED_TRACE(c.name);
        RecordingHost h;
        PictureAhead a(h);
        h.ahead = &a;
        h.nextAhead = L"a.jpg";
        a.Want(L"a.jpg");
        a.Decoded(1, true, kStampA);
        h.Take();
        a.Want(L"a.jpg");
        a.Stamped(2, c.now);
        EXPECT_EQ(h.Take(), (Log{"hold", "stamp 2 a.jpg", "decode 3 a.jpg"}));
        EXPECT_TRUE(a.Loading());
        a.Decoded(3, c.now.has_value(), c.now);
        if (c.now) {
            EXPECT_EQ(h.Take(), (Log{"up 3", "restart", "is up"}));
            // The fresh picture is the one up now, with the file's new stamp.
            a.Want(L"a.jpg");
            a.Stamped(4, c.now);
            EXPECT_EQ(h.Take(), (Log{"hold", "stamp 4 a.jpg", "up previous", "restart", "is up"}));
        } else {
            EXPECT_EQ(h.Take(), (Log{"release 3", "up previous", "restart", "is up"}));
        }
    }
}

TEST_F(PictureAheadTest, OnlyThePictureUpIsSparedItsDecodeAndOnlyWithAKnownStamp) {
    // Decoded with no stamp to tell it by: decoded ahead again, as any other picture.
    host.nextAhead = L"a.jpg";
    ahead.Want(L"a.jpg");
    ahead.Decoded(1, true, std::nullopt);
    EXPECT_EQ(host.Take(), (Log{"hold", "decode 1 a.jpg", "up 1", "restart", "is up", "decode 2 a.jpg"}));
    // Another picture up: a.jpg is decoded ahead again on its way back.
    RecordingHost h;
    PictureAhead a(h);
    h.ahead = &a;
    h.nextAhead = L"b.jpg";
    a.Want(L"a.jpg");
    a.Decoded(1, true, kStampA);
    a.Decoded(2, true, kStampA);
    h.nextAhead = L"a.jpg";
    a.Want(L"b.jpg");
    a.Stamped(3, kStampA);
    EXPECT_EQ(h.Take(), (Log{"hold", "decode 1 a.jpg", "up 1", "restart", "is up", "decode 2 b.jpg", "hold",
                             "stamp 3 b.jpg", "up 2", "restart", "is up", "decode 4 a.jpg"}));
}

TEST_F(PictureAheadTest, AFailedLoadLeavesThePictureUpAsItWasAndItIsStillSpared) {
    host.nextAhead = L"broken.jpg";
    ahead.Want(L"a.jpg");
    ahead.Decoded(1, true, kStampA);
    ahead.Decoded(2, false, std::nullopt); // broken.jpg, decoded ahead
    host.nextAhead = L"a.jpg";
    ahead.Want(L"broken.jpg");
    ahead.Decoded(3, false, std::nullopt);
    EXPECT_EQ(host.Take(),
              (Log{"hold", "decode 1 a.jpg", "up 1", "restart", "is up", "decode 2 broken.jpg", "release 2", "hold",
                   "release 2", "decode 3 broken.jpg", "release 3", "up previous", "restart", "is up"}));
    // a.jpg is still what Picture1 shows: nothing decoded ahead for it, and its visit decodes nothing.
    ahead.Want(L"a.jpg");
    ahead.Stamped(4, kStampA);
    EXPECT_EQ(host.Take(), (Log{"hold", "stamp 4 a.jpg", "up previous", "restart", "is up"}));
}

TEST_F(PictureAheadTest, AfterAScreenChangeThePictureUpIsDecodedAfreshAtItsNextVisit) {
    host.nextAhead = L"a.jpg";
    ahead.Want(L"a.jpg");
    ahead.Decoded(1, true, kStampA);
    host.Take();
    ahead.ScreenChanged();
    ahead.Want(L"a.jpg");
    EXPECT_EQ(host.Take(), (Log{"hold", "decode 2 a.jpg"}));
    ahead.Decoded(2, true, kStampA);
    EXPECT_EQ(host.Take(), (Log{"up 2", "restart", "is up"})) << "decoded for the new screen, it is spared again";
}

// One filled slot: the picture up is its own next picture and was spared its decode ahead; after a
// change of the screen's size it was cut for the old screen, so it is decoded anew at once and goes
// up again as soon as it is ready, not a whole interval later.
TEST_F(PictureAheadTest, AfterASizeChangeThePictureUpIsDecodedAnewAtOnceAndPutUpAgain) {
    host.nextAhead = L"a.jpg";
    ahead.Want(L"a.jpg");
    ahead.Decoded(1, true, kStampA);
    EXPECT_EQ(host.Take(), (Log{"hold", "decode 1 a.jpg", "up 1", "restart", "is up"})) << "spared its decode ahead";
    ahead.DecodeAnew();
    EXPECT_EQ(host.Take(), (Log{"hold", "decode 2 a.jpg"}));
    EXPECT_TRUE(ahead.Loading()) << "the ticks are held until it is up";
    ahead.Decoded(2, true, kStampA);
    EXPECT_EQ(host.Take(), (Log{"up 2", "restart", "is up"})) << "the picture decoded for the new screen goes up";
    ahead.Want(L"a.jpg");
    EXPECT_EQ(host.Take(), (Log{"hold", "stamp 3 a.jpg"}));
    ahead.Stamped(3, kStampA);
    EXPECT_EQ(host.Take(), (Log{"up previous", "restart", "is up"})) << "decoded for the new screen, spared again";
}

// The picture up fails to decode anew: the one up stays, and the ticks go on.
TEST_F(PictureAheadTest, APictureUpThatFailsToDecodeAnewStaysUp) {
    host.nextAhead = L"b.jpg";
    ahead.Want(L"a.jpg");
    ahead.Decoded(1, true, kStampA);
    ahead.Decoded(2, true, kStampA);
    host.Take();
    ahead.DecodeAnew();
    EXPECT_EQ(host.Take(), (Log{"release 2", "hold", "decode 3 a.jpg"})) << "the picture ahead dropped first";
    ahead.Decoded(3, false, kStampA);
    EXPECT_EQ(host.Take(), (Log{"release 3", "up previous", "restart", "is up", "decode 4 b.jpg"}));
    EXPECT_FALSE(ahead.Loading());
}

// The slot the walk reaches next, read without moving the walk.
TEST(NextFilledPath, IsTheFirstFilledSlotAfterTheWalkGoingRoundOnce) {
    struct Case {
        int counter;
        std::map<int, std::wstring> paths;
        std::wstring expected;
    };
    const Case cases[] = {
        {0, {{1, L"one"}, {3, L"three"}}, L"one"},
        {1, {{1, L"one"}, {3, L"three"}}, L"three"},
        {3, {{1, L"one"}, {3, L"three"}}, L"one"}, // past 20, round to 1
        {1, {{1, L"one"}}, L"one"},                // the only filled slot comes round to itself
        {19, {{20, L"twenty"}, {2, L"two"}}, L"twenty"},
        {0, {}, L""},
    };
    for (const Case& c : cases) {
        SlideshowState state;
        state.iCounter1 = static_cast<std::int16_t>(c.counter);
        std::vector<int> reads;
        const std::wstring got = NextFilledPath(state, [&](const PictureSlot& slot) -> Expected<std::wstring> {
            reads.push_back(slot.number);
            auto it = c.paths.find(slot.number);
            return it == c.paths.end() ? std::wstring() : it->second;
        });
        EXPECT_EQ(got, c.expected) << "counter " << c.counter;
        EXPECT_EQ(state.iCounter1, c.counter);
        EXPECT_TRUE(state.sSlotPath[1].empty()) << "the walk's own record is not touched";
        EXPECT_EQ(reads.front(), c.counter % 20 + 1);
    }
}

TEST(NextFilledPath, AFailedReadCountsAsEmpty) {
    SlideshowState state;
    const std::wstring got = NextFilledPath(state, [](const PictureSlot& slot) -> Expected<std::wstring> {
        if (slot.number == 1) {
            return Failure::Of(ErrorNumber::SettingsFailure);
        }
        return slot.number == 2 ? std::wstring(L"two") : std::wstring();
    });
    EXPECT_EQ(got, L"two");
}

// The screen's size changed: whatever was decoded for the old size is decoded again, in every
// state a display change can find.
TEST_F(PictureAheadTest, DecodeAnewDecodesAgainWhatWasDecodedForTheOldScreen) {
    ahead.DecodeAnew();
    EXPECT_TRUE(host.Take().empty()) << "nothing ahead, nothing wanted: nothing to do";

    // Ahead and decoded: dropped and decoded again for the same path.
    ahead.LoadAhead(L"a.jpg");
    ahead.Decoded(1, true, kStampA);
    host.Take();
    ahead.DecodeAnew();
    EXPECT_EQ(host.Take(), (Log{"release 1", "decode 2 a.jpg"}));
    ASSERT_NE(ahead.AheadPath(), nullptr);
    EXPECT_FALSE(ahead.AheadDone());

    // Ahead and still decoding: the same.
    ahead.DecodeAnew();
    EXPECT_EQ(host.Take(), (Log{"release 2", "decode 3 a.jpg"}));
    ahead.Decoded(2, true, kStampA);
    EXPECT_EQ(host.Take(), (Log{"release 2"})) << "the old size's result is nobody's";
    ahead.Decoded(3, true, kStampA);

    // A tick waiting for the stamp over the picture ahead: the wanted path decodes now.
    ahead.Want(L"a.jpg");
    EXPECT_EQ(host.Take(), (Log{"hold", "stamp 4 a.jpg"}));
    ahead.DecodeAnew();
    EXPECT_EQ(host.Take(), (Log{"release 4", "release 3", "decode 5 a.jpg"}));
    EXPECT_EQ(ahead.AheadPath(), nullptr);
    EXPECT_TRUE(ahead.Loading()) << "the ticks stay held";

    // A tick waiting for its decode: decoded again, and only the new one goes up.
    ahead.DecodeAnew();
    EXPECT_EQ(host.Take(), (Log{"release 5", "decode 6 a.jpg"}));
    ahead.Decoded(5, true, kStampA);
    EXPECT_EQ(host.Take(), (Log{"release 5"}));
    host.nextAhead = L"b.jpg";
    ahead.Decoded(6, true, kStampA);
    EXPECT_EQ(host.Take(), (Log{"up 6", "restart", "is up", "decode 7 b.jpg"}));
}

// A stamp as NTFS-like volumes give it: with a change time and the file's identity.
constexpr FileStamp kFullStamp{1000, 77, 78, 5, 9};

TEST_F(PictureAheadTest, APictureAheadWhoseFolderHasNotChangedGoesUpAtOnceWithNoStampRead) {
    ahead.LoadAhead(L"a.jpg");
    ahead.Decoded(host.T(1), true, kFullStamp);
    host.Take();
    host.quiet = {host.T(1)};
    host.nextAhead = L"b.jpg";
    ahead.Want(L"a.jpg");
    EXPECT_FALSE(ahead.Loading());
    // Up within the tick: the interval the tick began is the picture's, so the timer is neither
    // held nor set again (two calls to the system fewer).
    EXPECT_EQ(host.Take(), (Log{"up 1", "is up", "decode 2 b.jpg"}));
}

// Each condition of putting the picture ahead up with no stamp read, the others holding: the
// folder quiet, the decode finished and loaded, its stamp read and kept fully, and the path the one
// wanted.
struct UnvouchedCase {
    const char* name;
    bool quiet;
    bool decoded;
    bool loaded;
    std::optional<FileStamp> stamp;
    const wchar_t* wanted;
    Log expected;
};

TEST_F(PictureAheadTest, WhereTheFolderCannotVouchTheStampOrTheDecodeDecides) {
    const UnvouchedCase cases[] = {
        {"FolderChanged", false, true, true, kFullStamp, L"a.jpg", {"hold", "stamp 2 a.jpg"}},
        {"StillDecoding", true, false, true, kFullStamp, L"a.jpg", {"hold", "stamp 2 a.jpg"}},
        {"FailedToLoad", true, true, false, kFullStamp, L"a.jpg", {"hold", "release 1", "decode 2 a.jpg"}},
        {"StampUnread", true, true, true, std::nullopt, L"a.jpg", {"hold", "stamp 2 a.jpg"}},
        {"NoChangeTime", true, true, true, FileStamp{1000, 77, 0, 5, 9}, L"a.jpg", {"hold", "stamp 2 a.jpg"}},
        {"AnotherPath", true, true, true, kFullStamp, L"b.jpg", {"hold", "release 1", "decode 2 b.jpg"}},
    };
    for (const UnvouchedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost h;
        PictureAhead a(h);
        a.LoadAhead(L"a.jpg");
        if (c.decoded) {
            a.Decoded(h.T(1), c.loaded, c.stamp);
        }
        if (c.quiet) {
            h.quiet = {h.T(1)};
        }
        h.Take();
        a.Want(c.wanted);
        EXPECT_TRUE(a.Loading());
        EXPECT_EQ(h.Take(), c.expected);
    }
}

} // namespace
} // namespace velmorant
