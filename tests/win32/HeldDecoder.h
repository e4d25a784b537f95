#pragma once
// A stand-in for the picture loader that the tests can hold: it records every decode, decodes
// through the real loader, and keeps any decode of a path it is told to hold waiting until the
// test lets it go (or the holder goes). It can also throw for a path, as an allocation failure
// inside a load would.

#include "platform/Handles.h"
#include "platform/PictureLoader.h"
#include "platform/PictureWorker.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmorant::testing {

class HeldDecoder {
public:
    HeldDecoder();
    // Lets every held decode go, so no worker stays blocked after the test.
    ~HeldDecoder();
    HeldDecoder(const HeldDecoder&) = delete;
    HeldDecoder& operator=(const HeldDecoder&) = delete;

    PictureDecoder Decoder();
    void Hold(const std::wstring& path);
    void Release();
    void ThrowFor(const std::wstring& path);
    // True once a held decode has started (and is waiting); waits up to the time given.
    bool WaitUntilHeld(DWORD milliseconds);
    bool IsHeld() { return WaitUntilHeld(0); }
    // Decodes started so far of this path.
    int DecodesOf(const std::wstring& path) const;
    std::vector<std::wstring> Decodes() const;

private:
    struct State {
        mutable std::mutex lock;
        std::wstring held;
        std::wstring throwing;
        std::vector<std::wstring> decodes;
        UniqueHandle entered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        UniqueHandle released{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace velmorant::testing
