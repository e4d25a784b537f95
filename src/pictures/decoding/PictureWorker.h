#pragma once
// One worker thread that reads and decodes picture files, so that the user-interface thread never
// waits on a file or a decoder. Jobs run one at a time, in the order given, and their results come
// back in that order; a job forgotten while it decodes stops at the decode's next stage, and the
// next starts then. A decode ahead runs below normal priority, so that the window's thread comes
// first; a job its owner waits for (WaitResult, or one queued as waited for) runs at normal. Each
// result is kept here and announced to the owner window with a posted message, and the window
// takes it on its own thread. Ending never waits for the worker: the destructor lets go of the
// thread, which starts no decode after that, drops whatever it finishes and posts to no window.
// Every decode of a file runs on one of these threads, and the built-in tile's runs on a worker of
// its own that the window waits for (or on the window's thread when it is wanted before it was
// started), so the exit guard (AnyWorkerRunning) sees every thread that may hold a decoder a
// process can end under.
//
// The worker allocates nothing where an allocation failure could not be reported: the room for a
// result is made when the job is queued, on the owner's thread, and a failed load crosses over as
// its error number alone; the Failure with its text is made when the owner takes the result.

#include "platform/Failure.h"
#include "pictures/FileStamp.h"
#include "pictures/LoadTicket.h"
#include "pictures/decoding/FolderWatch.h"
#include "pictures/decoding/StampOfFile.h"
#include "platform/Handles.h"
#include "pictures/Picture.h"
#include "pictures/decoding/PictureLoader.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmorant {

// The decoding a worker runs; LoadPicture, or a stand-in in tests.
using PictureDecoder = std::function<Expected<Picture>(const std::wstring& path, const PictureLoadOptions& options)>;
// `decode`, or LoadPicture for none.
PictureDecoder DecoderOrLoadPicture(PictureDecoder decode);

// How a worker reads a file's stamp; StampOfFile, or a stand-in in tests.
using FileStampReader = std::function<std::optional<FileStamp>(const std::wstring& path)>;

struct PictureResult {
    LoadTicket ticket = 0;
    bool stampOnly = false;
    std::optional<FileStamp> stamp;
    Expected<Picture> picture = Failure::Of(ErrorNumber::InvalidPicture);
    // The file's folder opened for a watch, after the stamp read, when the decode asked for it
    // (none where it could not be opened), and which folder that is (none when it cannot be told).
    UniqueHandle folder;
    std::optional<FolderIdentity> folderIdentity;
};

class PictureWorker {
public:
    // Results are announced by posting `message` to `owner` (none: they are only waited for, see
    // WaitResult). Empty readers: LoadPicture, StampOfFile. openFolder opens a file's folder for a
    // decode that asks for it (empty: none is opened).
    PictureWorker(HWND owner, UINT message, PictureDecoder decode, FileStampReader readStamp = {},
                  FolderOpener openFolder = {});
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // False when the thread could not be started; jobs then fail at once.
    bool Started() const { return started_; }

    // Ahead: decoded below normal priority, for a result nobody waits for; Waited: at normal, for
    // a result the owner will wait for (a wait on any job raises it to normal as well).
    enum class Wait { Ahead, Waited };
    // Open: the file's folder is opened too, after the stamp read, for a watch (FolderWatch.h), and
    // told apart from others.
    enum class Folder { Leave, Open };
    // Reads the file's stamp, then decodes it.
    void Decode(LoadTicket ticket, const std::wstring& path, PictureLoadOptions options, Wait wait = Wait::Ahead,
                Folder folder = Folder::Leave);
    // Reads the file's stamp only.
    void Stamp(LoadTicket ticket, const std::wstring& path);
    // Let go on the worker's thread, before its next job or as it ends: a handle whose closing
    // waits on the system (a watched folder's), a picture whose freeing costs a millisecond for a
    // screenful. A picture let go before a decode is queued is freed before that decode starts.
    void LetGoLater(UniqueHandle handle);
    void LetGoLater(Picture picture);
    // Not wanted any more: a queued job is skipped, a running one's result dropped (its decode not
    // started if the stamp is still being read, or told to stop at its next stage), a kept one
    // freed on the worker.
    void Forget(LoadTicket ticket);
    // The next result in the order the jobs finished.
    std::optional<PictureResult> TakeResult();
    // The next result, waiting for it while a job is queued or running; none when no job is left.
    // The jobs waited for run at normal priority from here on.
    std::optional<PictureResult> WaitResult();

    // A decode runs on some worker of the process at this moment (a narrower question than the
    // exit guard's below, which also counts stamp reads and threads on their way out).
    static bool AnyDecodeRunning();
    // Some worker thread of the process has not ended yet: reading a stamp, decoding, freeing,
    // leaving its COM apartment, or only waiting for jobs. Its owner may be gone already. This is
    // the process's exit guard (ProcessEnd.h): such a thread may hold the decoder's and the heap's
    // locks, which the library teardown of an ordinary exit would wait on.
    static bool AnyWorkerRunning();

private:
    struct Job;
    struct Shared;
    void Queue(Job job);
    void LetGoLater(UniqueHandle handle, Picture picture);
    // The result a finished job hands over, with its failure's text made here.
    static PictureResult ResultOf(Job& job);

    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

} // namespace velmorant
