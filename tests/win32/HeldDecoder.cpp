/*
 * Wraps the real picture loader in a decoder that a test can pause, make throw and count. The
 * holder and each function it returns share one State: the mutex guards the paths and the log,
 * while two manual-reset events carry the handshake, entered towards the test and released back to
 * the worker. A test calls Hold before the decode starts, then WaitUntilHeld, then Release.
 */
#include "HeldDecoder.h"

#include <new>

namespace velmorant::testing {

HeldDecoder::HeldDecoder() = default;

HeldDecoder::~HeldDecoder() {
    Release();
}

PictureDecoder HeldDecoder::Decoder() {
    // The function keeps its own share of the state, so a decode that outlives the holder still
    // has valid memory.
    return [state = state_](const std::wstring& path, const PictureLoadOptions& options) -> Expected<Picture> {
        bool hold = false;
        bool fail = false;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->decodes.push_back(path);
            hold = !state->held.empty() && path == state->held;
            fail = !state->throwing.empty() && path == state->throwing;
        }
        // Waits outside the lock; otherwise Release could not take it and the decode would never
        // wake.
        if (hold) {
            SetEvent(state->entered.get());
            WaitForSingleObject(state->released.get(), INFINITE);
        }
        if (fail) {
            throw std::bad_alloc();
        }
        return LoadPicture(path, options);
    };
}

void HeldDecoder::Hold(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->held = path;
    ResetEvent(state_->released.get());
    ResetEvent(state_->entered.get());
}

void HeldDecoder::Release() {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->held.clear();
    }
    SetEvent(state_->released.get());
}

void HeldDecoder::ThrowFor(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->throwing = path;
}

bool HeldDecoder::WaitUntilHeld(DWORD milliseconds) {
    return WaitForSingleObject(state_->entered.get(), milliseconds) == WAIT_OBJECT_0;
}

int HeldDecoder::DecodesOf(const std::wstring& path) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    int n = 0;
    for (const std::wstring& d : state_->decodes) {
        n += d == path ? 1 : 0;
    }
    return n;
}

std::vector<std::wstring> HeldDecoder::Decodes() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->decodes;
}

} // namespace velmorant::testing
