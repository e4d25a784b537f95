#pragma once
// How a picture load fails, as the loader's parts say it: a file that is no picture it can read
// (481), or memory running out (7).

#include "platform/Failure.h"

#include <windows.h>

namespace velmorant {

inline Failure BadPicture() {
    return Failure::Of(ErrorNumber::InvalidPicture);
}
inline Failure NoMemory() {
    return Failure::Of(ErrorNumber::OutOfMemory);
}
// A decoder's failure: out of memory is said as such, anything else is a picture it cannot read.
inline Failure DecoderFailure(HRESULT hr) {
    return hr == E_OUTOFMEMORY ? NoMemory() : BadPicture();
}

} // namespace velmorant
