#pragma once
// The single-instance rule: a named mutex in the session namespace, held for the life of the
// process, whichever mode it runs in.

#include "platform/Handles.h"

namespace velmorant {

class SingleInstance {
public:
    SingleInstance();
    // True when another copy of the program already held the mutex at start.
    bool AnotherCopyRuns() const { return anotherCopy_; }

private:
    UniqueHandle mutex_;
    bool anotherCopy_ = false;
};

} // namespace velmorant
