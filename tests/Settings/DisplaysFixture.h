// Machines with one or two monitors for the settings dialog's tests.
#pragma once

#include <d3d9backend.h>
#include <fernmoor_user.h>

#include <vector>

// Fills the monitor and adapter tables in step, entry i of one matching entry i of the other. Call
// it before the dialog opens, and UseSystemDisplays afterwards, since the tables outlast this
// call.
inline void UseMonitors(int count, bool grouped) {
  std::vector<fernmoor::platform::MonitorDesc> monitors;
  std::vector<fernmoor::d3d9::AdapterDesc> adapters;
  for (int i = 0; i < count; ++i) {
    fernmoor::platform::MonitorDesc monitor;
    monitor.monitorString = i == 0 ? "Left Monitor" : "Right Monitor";
    // Side by side: the second monitor spans x from 1024 to 2048.
    monitor.rect = RECT{1024 * i, 0, 1024 * (i + 1), 768};
    monitor.primary = i == 0;
    monitors.push_back(monitor);
    fernmoor::d3d9::AdapterDesc adapter = fernmoor::d3d9::StandardAdapter();
    adapter.deviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
    adapter.monitorRect = monitor.rect;
    adapter.videoMemoryMB = 1024;
    // Grouped adapters all name adapter 0 as master and count up from index 0; otherwise each is
    // its own master with index 0.
    adapter.masterAdapter = grouped ? 0 : static_cast<UINT>(i);
    adapter.indexInGroup = grouped ? static_cast<UINT>(i) : 0;
    adapters.push_back(adapter);
  }
  fernmoor::platform::SetMonitorTable(monitors);
  fernmoor::d3d9::SetAdapterTable(adapters);
}

inline void UseSystemDisplays() {
  fernmoor::platform::UseSystemMonitors();
  fernmoor::d3d9::UseSystemAdapters();
}
