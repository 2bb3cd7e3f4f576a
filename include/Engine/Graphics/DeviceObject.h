// Base of every object that holds device resources that do not survive a device reset.
#pragma once

class CDeviceObject {
public:
  CDeviceObject();
  CDeviceObject(const CDeviceObject &) = delete;
  CDeviceObject &operator=(const CDeviceObject &) = delete;
  virtual ~CDeviceObject();
  // Releases every resource that a reset would invalidate; owners re-create them on next use.
  virtual void OnLostDevice() = 0;
};
