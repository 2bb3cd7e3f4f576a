/*
 * Keeps device objects registered with the render device from construction until destruction.
 */
#include "Engine/Graphics/DeviceObject.h"

#include "Engine/Graphics/RenderDevice.h"

CDeviceObject::CDeviceObject() { CRenderDevice::Instance()->AddDeviceObject(this); }

CDeviceObject::~CDeviceObject() { CRenderDevice::Instance()->RemoveDeviceObject(this); }
