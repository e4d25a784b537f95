// A stamp that cannot vouch for its file (StampTrust.h: just written on a volume that keeps no
// change time) counts as a changed file: the picture decoded from it is decoded afresh at its
// visit, and the picture up is not spared its decode ahead.
#include "saver/PictureAhead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorant {
namespace {

using Log = std::vector<std::string>;

// Records every command as text; decodes ahead the path the test names once a picture is up.
class Host final : public PictureAheadHost {
public:
    Log log;
    PictureAhead* ahead = nullptr;
    std::wstring nextAhead;
    // Nothing has changed in the folder of any decode's file since its stamp was read.
    bool folderQuiet = false;

    void StartDecode(LoadTicket t, const std::wstring& path) override { Add("decode", t, path); }
    void StartStamp(LoadTicket t, const std::wstring& path) override { Add("stamp", t, path); }
    void Release(LoadTicket t) override { Add("release", t, L""); }
    void PutUp(std::optional<LoadTicket> t) override {
        log.push_back(t ? "up " + std::to_string(*t) : std::string("up previous"));
    }
    void HoldTimer() override { log.emplace_back("hold"); }
    void RestartTimer() override { log.emplace_back("restart"); }
    bool Unchanged(LoadTicket) override { return folderQuiet; }
    void PictureIsUp() override {
        log.emplace_back("is up");
        if (ahead) {
            ahead->LoadAhead(nextAhead);
        }
    }
    Log Take() { return std::exchange(log, {}); }

private:
    void Add(const char* what, LoadTicket t, const std::wstring& path) {
        log.push_back(std::string(what) + " " + std::to_string(t) +
                      (path.empty() ? "" : " " + std::string(path.begin(), path.end())));
    }
};

constexpr FileStamp kVouched{1000, 77, 78, 5, 9, true};
constexpr FileStamp kUnvouched{1000, 77, 78, 5, 9, false};

struct VisitCase {
    const char* name;
    FileStamp atDecode;
    FileStamp atVisit;
    bool decodedAfresh;
};

const VisitCase kVisits[] = {
    {"vouched at the decode and at the visit", kVouched, kVouched, false},
    {"not vouched at the decode nor at the visit", kUnvouched, kUnvouched, true},
    // Written again within the clock's step after the decode, read a step later: alike.
    {"not vouched at the decode, vouched at the visit", kUnvouched, kVouched, true},
    {"vouched at the decode, not vouched at the visit", kVouched, kUnvouched, true},
};

TEST(PictureAheadStampTrust, APictureDecodedAheadFromAStampThatCannotVouchIsDecodedAfreshAtItsVisit) {
    for (const VisitCase& c : kVisits) {
        SCOPED_TRACE(c.name);
        Host host;
        PictureAhead ahead(host);
        ahead.LoadAhead(L"a.jpg");
        ahead.Decoded(1, true, c.atDecode);
        ahead.Want(L"a.jpg");
        ahead.Stamped(2, c.atVisit);
        if (c.decodedAfresh) {
            EXPECT_EQ(host.Take(), (Log{"decode 1 a.jpg", "hold", "stamp 2 a.jpg", "release 1", "decode 3 a.jpg"}));
            EXPECT_TRUE(ahead.Loading());
        } else {
            EXPECT_EQ(host.Take(), (Log{"decode 1 a.jpg", "hold", "stamp 2 a.jpg", "up 1", "restart", "is up"}));
        }
    }
}

// One filled slot: the picture up is also the next. Its decode's stamp could not vouch, so it is
// decoded ahead again (not spared), and that decode, vouched, goes up at the visit.
TEST(PictureAheadStampTrust, ThePictureUpWhoseStampCannotVouchIsDecodedAheadAgain) {
    Host host;
    PictureAhead ahead(host);
    host.ahead = &ahead;
    host.nextAhead = L"a.jpg";
    ahead.Want(L"a.jpg");
    ahead.Decoded(1, true, kUnvouched);
    EXPECT_EQ(host.Take(), (Log{"hold", "decode 1 a.jpg", "up 1", "restart", "is up", "decode 2 a.jpg"}));
    ahead.Decoded(2, true, kVouched);
    ahead.Want(L"a.jpg");
    ahead.Stamped(3, kVouched);
    EXPECT_EQ(host.Take(), (Log{"hold", "stamp 3 a.jpg", "up 2", "restart", "is up"}));
    // Vouched now: spared from here on, as any picture up.
    ahead.Want(L"a.jpg");
    ahead.Stamped(4, kVouched);
    EXPECT_EQ(host.Take(), (Log{"hold", "stamp 4 a.jpg", "up previous", "restart", "is up"}));
}

// A quiet folder spares the stamp read at the tick only for a stamp that could vouch for its file:
// one just written on a volume that keeps no change time is read again, and decoded afresh.
TEST(PictureAheadStampTrust, AQuietFolderSparesTheStampReadOnlyForAStampThatCanVouch) {
    struct Case {
        const char* name;
        FileStamp atDecode;
        Log atTick;
    };
    const Case cases[] = {
        {"vouched", kVouched, {"decode 1 a.jpg", "up 1", "is up"}},
        {"not vouched", kUnvouched, {"decode 1 a.jpg", "hold", "stamp 2 a.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.folderQuiet = true;
        PictureAhead ahead(host);
        ahead.LoadAhead(L"a.jpg");
        ahead.Decoded(1, true, c.atDecode);
        ahead.Want(L"a.jpg");
        EXPECT_EQ(host.Take(), c.atTick);
    }
}

} // namespace
} // namespace velmorant
