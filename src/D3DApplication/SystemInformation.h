// The description of the machine that the frame writes into the log at start-up, and the format
// and adapter lines that the application uses as well.
#pragma once

#include <string>

#include <d3d9.h>

class CD3DApplication;

void LogSystemInformation();
void LogAdapterInformation(CD3DApplication &frame, const D3DADAPTER_IDENTIFIER9 &identifier);
// One line per field of the capabilities, in their order.
void LogDeviceCaps(const D3DCAPS9 &caps);
// Bytes of video memory: what the display's controller reports, else 0.
unsigned int GetVideoMemory(CD3DApplication &frame);
// The formats of adapter 0's HAL device that pass the check, one line each; the count.
int LogTextureFormats(IDirect3D9 *d3d, DWORD usage, D3DFORMAT adapterFormat);
int LogDepthFormats(IDirect3D9 *d3d, D3DFORMAT adapterFormat);
// "D3DFMT_X8R8G8B8" and so on; "UNKNOWN FORMAT" for a value without a name.
const char *D3DFormatName(D3DFORMAT format);

// The processor's line and features line of the log.
struct ProcessorDescription {
  std::string vendor;
  std::string brand;  // empty when the extended leaves stop below 0x80000004
  std::string features;
};
ProcessorDescription DescribeProcessor();
