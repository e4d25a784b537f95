/*
 * Lets Windows walk the monitors, with a callback that appends each one to a vector whose address
 * travels in the LPARAM.
 */
#include "saver/SystemMonitors.h"

#include <windows.h>

namespace velmorant {

namespace {
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& monitors = *reinterpret_cast<std::vector<MonitorArea>*>(data);
    MONITORINFO mi{sizeof(mi)};
    if (GetMonitorInfoW(monitor, &mi)) {
        monitors.push_back(
            MonitorArea{ScreenRect{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom},
                        (mi.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    // A monitor whose details cannot be read is skipped, and the walk goes on.
    return TRUE;
}
} // namespace

std::vector<MonitorArea> SystemMonitors() {
    std::vector<MonitorArea> monitors;
    // assign also discards a partial list left by a failed walk.
    if (!EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors)) || monitors.empty()) {
        monitors.assign(
            {MonitorArea{ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, true}});
    }
    return monitors;
}

} // namespace velmorant
