#pragma once
// The monitors as the system lists them, and the seam through which the saver asks for them, so
// that its tests can lay out monitors of their own.

#include "saver/CoverLayout.h"

#include <functional>
#include <vector>

namespace velmorant {

using MonitorSource = std::function<std::vector<MonitorArea>()>;

// Every display monitor (EnumDisplayMonitors), its rectangle in screen pixels and whether it is the
// primary. When the system lists none, the primary screen alone.
std::vector<MonitorArea> SystemMonitors();

} // namespace velmorant
