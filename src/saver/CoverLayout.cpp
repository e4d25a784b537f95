/*
 * Works out the rectangles to cover beside the primary monitor. The virtual screen is cut into a
 * grid along the monitor edges, each cell gets an owner, each owner's cells are gathered into
 * rectangles, and rectangles that fit together are merged. Because the cuts follow every edge, a
 * cell lies either wholly inside a monitor or wholly outside it, so ownership can be decided for
 * whole cells. The grid's taken flags last through both gathering passes, which keeps a cell from
 * landing in two covers.
 */
#include "saver/CoverLayout.h"

#include <algorithm>
#include <tuple>

namespace velmorant {

namespace {

// Negative, so it equals no monitor index, and TakeRectangles, which is called with indexes,
// passes over these cells.
constexpr int kPrimaryCell = -1;

// The virtual screen cut along every monitor edge; each cell belongs to the primary or to one other
// monitor.
struct Grid {
    // Both edge lists are sorted and free of duplicates. They need at least two entries each, or a
    // cell would have no far edge; an empty list would also make Columns or Rows wrap around. The
    // owner and taken lists hold one entry per cell, row by row.
    std::vector<int> xs;
    std::vector<int> ys;
    std::vector<int> owner;
    std::vector<bool> taken;

    std::size_t Columns() const { return xs.size() - 1; }
    std::size_t Rows() const { return ys.size() - 1; }
    std::size_t At(std::size_t column, std::size_t row) const { return row * Columns() + column; }
    ScreenRect Cell(std::size_t column, std::size_t row) const {
        return ScreenRect{xs[column], ys[row], xs[column + 1], ys[row + 1]};
    }
    bool Free(std::size_t column, std::size_t row, int monitor) const {
        return owner[At(column, row)] == monitor && !taken[At(column, row)];
    }
};

std::vector<int> SortedEdges(std::vector<int> edges) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// The squared gap between two rectangles; an axis on which they touch or overlap adds 0. The
// values are widened before subtracting, so far-apart coordinates do not overflow an int.
long long DistanceSquared(const ScreenRect& a, const ScreenRect& b) {
    const long long dx =
        std::max({0LL, static_cast<long long>(b.left) - a.right, static_cast<long long>(a.left) - b.right});
    const long long dy =
        std::max({0LL, static_cast<long long>(b.top) - a.bottom, static_cast<long long>(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

int OwnerOf(const ScreenRect& cell, const std::vector<MonitorArea>& monitors, std::size_t primary) {
    // The primary is asked first, so a cell that it shares with an overlapping or mirrored monitor
    // stays uncovered. Among the other monitors the lowest index wins a shared cell.
    if (monitors[primary].rect.Contains(cell)) {
        return kPrimaryCell;
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (i != primary && !monitors[i].rect.IsEmpty() && monitors[i].rect.Contains(cell)) {
            return static_cast<int>(i);
        }
    }
    // On no monitor: the nearest other monitor covers it.
    int nearest = kPrimaryCell;
    long long best = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (i == primary || monitors[i].rect.IsEmpty()) {
            continue;
        }
        const long long d = DistanceSquared(cell, monitors[i].rect);
        // Only a strictly smaller distance replaces the choice, so a tie goes to the lower index.
        // If there is no other monitor with an area, the cell counts as the primary's.
        if (nearest == kPrimaryCell || d < best) {
            nearest = static_cast<int>(i);
            best = d;
        }
    }
    return nearest;
}

// Greedy rectangles over the free cells of one monitor within a block of cells: as wide as the row
// allows, then as tall as whole rows of that width allow.
void TakeRectangles(Grid& grid, int monitor, std::size_t c0, std::size_t c1, std::size_t r0, std::size_t r1,
                    std::vector<Cover>& covers) {
    for (std::size_t r = r0; r < r1; ++r) {
        for (std::size_t c = c0; c < c1; ++c) {
            if (!grid.Free(c, r, monitor)) {
                continue;
            }
            // In a block of three columns and two rows where only the bottom right cell is not
            // free, the first rectangle is the whole top row, since the row below is not whole at
            // that width. The second is the two cells left at the bottom.
            std::size_t right = c + 1;
            while (right < c1 && grid.Free(right, r, monitor)) {
                ++right;
            }
            std::size_t bottom = r + 1;
            while (bottom < r1) {
                bool wholeRow = true;
                for (std::size_t k = c; k < right && wholeRow; ++k) {
                    wholeRow = grid.Free(k, bottom, monitor);
                }
                if (!wholeRow) {
                    break;
                }
                ++bottom;
            }
            // Marking the cells makes the scan skip them when it reaches them later.
            for (std::size_t rr = r; rr < bottom; ++rr) {
                for (std::size_t k = c; k < right; ++k) {
                    grid.taken[grid.At(k, rr)] = true;
                }
            }
            covers.push_back(Cover{ScreenRect{grid.xs[c], grid.ys[r], grid.xs[right], grid.ys[bottom]},
                                   static_cast<std::size_t>(monitor)});
        }
    }
}

// Two disjoint covers of one monitor that together form a rectangle become one.
bool MergeOnePair(std::vector<Cover>& covers) {
    // Returns after a single merge, because the grown rectangle may now fit one that was already
    // passed over; the caller starts again from the front. Each merge removes one cover, so the
    // repetition ends.
    for (std::size_t a = 0; a < covers.size(); ++a) {
        for (std::size_t b = a + 1; b < covers.size(); ++b) {
            if (covers[a].monitor != covers[b].monitor) {
                continue;
            }
            ScreenRect& x = covers[a].rect;
            const ScreenRect& y = covers[b].rect;
            const bool stacked = x.left == y.left && x.right == y.right && (x.bottom == y.top || y.bottom == x.top);
            const bool sideBySide = x.top == y.top && x.bottom == y.bottom && (x.right == y.left || y.right == x.left);
            // The rectangles {0, 0, 100, 50} and {0, 50, 100, 80} share both side edges and meet
            // at 50, so they become {0, 0, 100, 80}. Without the equal sides the bounding box
            // would take in area that belongs to neither.
            if (stacked || sideBySide) {
                x = ScreenRect{std::min(x.left, y.left), std::min(x.top, y.top), std::max(x.right, y.right),
                               std::max(x.bottom, y.bottom)};
                covers.erase(covers.begin() + static_cast<std::ptrdiff_t>(b));
                return true;
            }
        }
    }
    return false;
}

// The edges of a monitor with an area are themselves in the list, so for them this is an exact
// hit.
std::size_t FirstEdgeAtOrAfter(const std::vector<int>& edges, int value) {
    return static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end(), value) - edges.begin());
}

} // namespace

std::size_t PrimaryMonitor(const std::vector<MonitorArea>& monitors) {
    // Each rule gets a full pass of its own, so a weaker one counts only when no monitor meets the
    // stronger one.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].primary && !monitors[i].rect.IsEmpty()) {
            return i;
        }
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (!monitors[i].rect.IsEmpty() && monitors[i].rect.left == 0 && monitors[i].rect.top == 0) {
            return i;
        }
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (!monitors[i].rect.IsEmpty()) {
            return i;
        }
    }
    return kNoMonitor;
}

ScreenRect VirtualScreen(const std::vector<MonitorArea>& monitors) {
    // Stays an empty rectangle at (0, 0) when no monitor has an area.
    ScreenRect box;
    bool any = false;
    for (const MonitorArea& m : monitors) {
        if (m.rect.IsEmpty()) {
            continue;
        }
        if (!any) {
            box = m.rect;
            any = true;
            continue;
        }
        box = ScreenRect{std::min(box.left, m.rect.left), std::min(box.top, m.rect.top),
                         std::max(box.right, m.rect.right), std::max(box.bottom, m.rect.bottom)};
    }
    return box;
}

std::vector<Cover> CoverLayout(const std::vector<MonitorArea>& monitors) {
    const std::size_t primary = PrimaryMonitor(monitors);
    // Past this point at least one monitor has an area, which gives the grid the two edges it
    // needs in each direction.
    if (primary == kNoMonitor) {
        return {};
    }

    Grid grid;
    for (const MonitorArea& m : monitors) {
        if (!m.rect.IsEmpty()) {
            grid.xs.insert(grid.xs.end(), {m.rect.left, m.rect.right});
            grid.ys.insert(grid.ys.end(), {m.rect.top, m.rect.bottom});
        }
    }
    grid.xs = SortedEdges(std::move(grid.xs));
    grid.ys = SortedEdges(std::move(grid.ys));
    grid.owner.resize(grid.Columns() * grid.Rows());
    grid.taken.assign(grid.owner.size(), false);
    for (std::size_t r = 0; r < grid.Rows(); ++r) {
        for (std::size_t c = 0; c < grid.Columns(); ++c) {
            grid.owner[grid.At(c, r)] = OwnerOf(grid.Cell(c, r), monitors, primary);
        }
    }

    std::vector<Cover> covers;
    // Each monitor's own cells first, so that a monitor apart from the primary is one cover.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const ScreenRect& m = monitors[i].rect;
        if (i == primary || m.IsEmpty()) {
            continue;
        }
        // The block is the monitor's own rectangle, so a rectangle cannot spread into a gap beside
        // it here.
        TakeRectangles(grid, static_cast<int>(i), FirstEdgeAtOrAfter(grid.xs, m.left),
                       FirstEdgeAtOrAfter(grid.xs, m.right), FirstEdgeAtOrAfter(grid.ys, m.top),
                       FirstEdgeAtOrAfter(grid.ys, m.bottom), covers);
    }
    // Then the parts of the virtual screen that lie on no monitor.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (i != primary) {
            TakeRectangles(grid, static_cast<int>(i), 0, grid.Columns(), 0, grid.Rows(), covers);
        }
    }
    // With a primary {0, 0, 1920, 1080} and a second monitor {1920, 0, 3200, 1024}, the first pass
    // yields the second monitor's rectangle and the next one the gap {1920, 1024, 3200, 1080}
    // below it. They merge into one cover, {1920, 0, 3200, 1080}.
    while (MergeOnePair(covers)) {
    }
    // The gathering passes and the merges leave the covers in no useful order, so the promised one
    // is made here.
    std::sort(covers.begin(), covers.end(), [](const Cover& a, const Cover& b) {
        return std::tie(a.monitor, a.rect.top, a.rect.left) < std::tie(b.monitor, b.rect.top, b.rect.left);
    });
    return covers;
}

} // namespace velmorant
