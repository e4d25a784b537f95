#pragma once
// The cover windows of the monitors beside the primary one, made anew whenever the monitors change.

#include "saver/CoverWindow.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmorant {

class CoverSet {
public:
    // Destroys the covers there are and puts up one for each rectangle of the layout, owned by the
    // saver window. Resume-next: a cover that the system refuses is left out and the others go on.
    void CoverAnew(HWND saverWindow, const std::vector<Cover>& layout,
                   const std::function<void(float, float)>& mouseMoved);

    // The covers put up by the last CoverAnew; those whose owner has gone have no window any more.
    const std::vector<std::unique_ptr<CoverWindow>>& Windows() const { return covers_; }

private:
    // Window objects live on after their windows, until the next CoverAnew: a cover's mouse
    // handler may end the saver, which destroys the cover's window while that handler runs.
    std::vector<std::unique_ptr<CoverWindow>> covers_;
};

} // namespace velmorant
