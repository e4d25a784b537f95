/*
 * Replaces the cover windows with new ones, one per cover in the layout; a window whose creation
 * fails is left out and the rest still appear.
 */
#include "saver/CoverSet.h"

namespace velmorant {

void CoverSet::CoverAnew(HWND saverWindow, const std::vector<Cover>& layout,
                         const std::function<void(float, float)>& mouseMoved) {
    covers_.clear();
    for (const Cover& cover : layout) {
        auto window = std::make_unique<CoverWindow>(mouseMoved);
        if (window->Create(saverWindow, cover.rect)) {
            covers_.push_back(std::move(window));
        }
    }
}

} // namespace velmorant
