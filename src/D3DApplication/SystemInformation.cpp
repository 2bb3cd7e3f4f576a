/*
 * Writes a picture of the machine to the log: processor, Windows, user rights, screensaver
 * settings, graphics adapter, device capabilities and supported formats. DescribeProcessor gathers
 * its facts from the CPUID instruction and LogSystemInformation prints them, while the adapter and
 * format functions work on the Direct3D objects handed to them. A query that fails leaves out its
 * line or logs a substitute, and none of them stops the rest. The format functions also return how
 * many formats passed.
 */
#include "D3DApplication/SystemInformation.h"

#include <cstring>
#include <vector>

#include <windows.h>

#include <intrin.h>
#include <powrprof.h>

#include "D3DApplication/D3DApplication.h"
#include "D3DApplication/WindowsVersionName.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Log.h"

namespace {

// Reads the registers as raw bytes in memory order, four to a register, and cuts at the first
// zero. Without a zero the whole block is the text.
std::string RegisterText(const int *registers, int count) {
  std::string text(reinterpret_cast<const char *>(registers), static_cast<size_t>(count) * 4);
  return text.substr(0, text.find('\0'));
}

// The value is made unsigned before the shift, so that bit 31 is tested without dragging the sign
// along.
bool Bit(int value, int bit) { return (static_cast<unsigned>(value) >> bit) & 1u; }

}  // namespace

// Each group of CPUID data is read only after the processor has reported that it supports it. What
// is not supported stays empty in the result.
ProcessorDescription DescribeProcessor() {
  ProcessorDescription cpu;
  int info[4] = {};
  __cpuid(info, 0);
  const int highest = info[0];
  // __cpuid stores EAX, EBX, ECX, EDX in that order, but the vendor's twelve letters run through
  // EBX, EDX, ECX. Hence the indices 1, 3, 2: "Genu", "ineI", "ntel".
  const int vendor[3] = {info[1], info[3], info[2]};
  cpu.vendor = RegisterText(vendor, 3);
  const bool amd = cpu.vendor == "AuthenticAMD";
  const bool intel = cpu.vendor == "GenuineIntel";
  __cpuid(info, static_cast<int>(0x80000000u));
  const unsigned highestExtended = static_cast<unsigned>(info[0]);
  // The brand text is spread over the three leaves 0x80000002 to 0x80000004, so the last one must
  // be supported.
  if (highestExtended >= 0x80000004u) {
    int brand[12] = {};
    // Each pass fills four of the twelve integers: i = 2 reads leaf 0x80000004 into brand[8] to
    // brand[11]. Together they make 48 characters.
    for (int i = 0; i < 3; ++i) __cpuid(brand + 4 * i, static_cast<int>(0x80000002u + i));
    cpu.brand = RegisterText(brand, 12);
    while (!cpu.brand.empty() && cpu.brand.back() == ' ') cpu.brand.pop_back();
  }
  if (highest >= 1) {
    __cpuid(info, 1);
    // Both registers are copied out, because the extended query further down overwrites info.
    const int ecx = info[2];
    const int edx = info[3];
    // Each name is followed by a blank, so the list reads "FPU MMX SSE " and ends in one.
    auto add = [&](bool on, const char *name) {
      if (on) cpu.features += std::string(name) + " ";
    };
    add(Bit(edx, 0), "FPU");
    add(Bit(edx, 23), "MMX");
    add(Bit(edx, 25), "SSE");
    add(Bit(edx, 26), "SSE2");
    add(Bit(ecx, 0), "SSE3");
    // These two are looked up on Intel processors only, so their absence from the log says nothing
    // about another vendor's processor.
    if (intel) {
      add(Bit(ecx, 9), "SSSE3");
      add(Bit(ecx, 7), "EST");
    }
    add(Bit(edx, 28), "HTT");
    // The bits tested here are AMD's own extensions, so they are read only for that vendor and
    // only if the leaf exists.
    if (amd && highestExtended >= 0x80000001u) {
      __cpuid(info, static_cast<int>(0x80000001u));
      add(Bit(info[3], 31), "3DNow!");
      add(Bit(info[3], 30), "Ex3DNow!");
      add(Bit(info[3], 22), "MmxExt");
    }
  }
  return cpu;
}

void LogSystemInformation() {
  SYSTEMTIME now{};
  GetCurrentLocalTime(&now);
  // The number after the year is the day of the week, counted from Sunday as 0: a Wednesday prints
  // as 03.
  CLog::Print("Local date/time: %02u.%02u.%02u %02u %02u:%02u:%02u\n", now.wDay, now.wMonth, now.wYear, now.wDayOfWeek,
              now.wHour, now.wMinute, now.wSecond);
  const ProcessorDescription cpu = DescribeProcessor();
  // The vendor stands alone when the processor reports no brand text.
  if (cpu.brand.empty()) CLog::Print("CPU: %s\n", cpu.vendor.c_str());
  else CLog::Print("CPU: %s (%s)\n", cpu.brand.c_str(), cpu.vendor.c_str());
  if (!cpu.features.empty()) CLog::Print(" features: %s\n", cpu.features.c_str());

  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  // One record for each processor the system reports, and at least one, so the buffer is never
  // empty.
  std::vector<PROCESSOR_POWER_INFORMATION> cores(system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1);
  const LONG status = CallNtPowerInformation(ProcessorInformation, nullptr, 0, cores.data(),
                                             static_cast<ULONG>(cores.size() * sizeof(PROCESSOR_POWER_INFORMATION)));
  // The call returns an NTSTATUS, where 0 is success. It is not a GetLastError code, which is why
  // the failure is printed in hexadecimal.
  if (status == 0) {
    for (size_t i = 0; i < cores.size(); ++i)
      CLog::Print(" core %i frequency: current %u Mhz, maximum %u Mhz\n", static_cast<int>(i),
                  static_cast<unsigned>(cores[i].CurrentMhz), static_cast<unsigned>(cores[i].MaxMhz));
  } else {
    CLog::Print("CallNtPowerInformation call failed (error: %x).\n", static_cast<unsigned>(status));
    int info[4] = {};
    __cpuid(info, 0);
    int base = -1;
    // Leaf 0x16 gives the base frequency in MHz in EAX. It is asked for only if the processor
    // knows that leaf; otherwise the log shows -1.
    if (info[0] >= 0x16) {
      __cpuid(info, 0x16);
      base = info[0];
    }
    CLog::Print("CPU ~ %i Mhz.\n", base);
  }
  CLog::Print("%s\n", GetWindowsVersionName().c_str());

  // Builds the identifier of the built-in Administrators group from its well-known parts, so the
  // check does not depend on the group's name, which differs between Windows languages.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  BOOL member = FALSE;
  if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                               &admins)) {
    // The null token means the rights this thread runs with. An administrator whose program was
    // not started elevated is therefore logged as "no". A failed check also counts as "no".
    if (!CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
    FreeSid(admins);
  }
  CLog::Print("User has administrative rights: %s\n", member ? "yes" : "no");
  BOOL active = FALSE;
  if (SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0))
    CLog::Print("Screensaver active: %s\n", active ? "yes" : "no");
  // The timeout is in seconds, and the line is left out when the query fails.
  int timeout = 0;
  if (SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0)) CLog::Print("Screensaver timeout: %i\n", timeout);
}

// Both -1 and 0 from the controller count as unknown and give 0. Other negative numbers are sizes
// beyond the range of int: -2147483648 becomes 2147483648 bytes, logged as 2048MB.
unsigned int GetVideoMemory(CD3DApplication &frame) {
  const int fromController = frame.GetVideoMemoryFromController();
  if (fromController != -1 && fromController != 0) return static_cast<unsigned int>(fromController);
  return 0;
}

void LogAdapterInformation(CD3DApplication &frame, const D3DADAPTER_IDENTIFIER9 &id) {
  CLog::Print("Adapter description: %s\n", id.Description);
  // The division turns bytes into whole megabytes and drops the rest: 536870912 gives 512, and
  // anything below 1048576 gives 0.
  CLog::Print("Free video memory: %uMB\n", GetVideoMemory(frame) / 1048576u);
  // The ids are printed in decimal and then in hexadecimal, as in 4660(1234).
  CLog::Print("Chipset VendorId: %u(%x)\n", static_cast<unsigned>(id.VendorId), static_cast<unsigned>(id.VendorId));
  CLog::Print("Chipset DeviceId: %u(%x)\n", static_cast<unsigned>(id.DeviceId), static_cast<unsigned>(id.DeviceId));
  CLog::Print("Chipset SubSysId: %u(%x)\n", static_cast<unsigned>(id.SubSysId), static_cast<unsigned>(id.SubSysId));
  CLog::Print("Chipset Revision: %u(%x)\n", static_cast<unsigned>(id.Revision), static_cast<unsigned>(id.Revision));
  CLog::Print("Driver description: %s\n", id.Driver);
  CLog::Print("Driver WHQLLevel: %u\n", static_cast<unsigned>(id.WHQLLevel));
  // The 64-bit driver version holds four 16-bit numbers. With 0x0006000E as the high half and
  // 0x000A1234 as the low half, the log shows product 6, version 14.10 and build 4660.
  const DWORD high = static_cast<DWORD>(id.DriverVersion.QuadPart >> 32);
  const DWORD low = static_cast<DWORD>(id.DriverVersion.QuadPart & 0xFFFFFFFFu);
  CLog::Print("Product ID: %u\n", static_cast<unsigned>(HIWORD(high)));
  CLog::Print("Version: %u.%u\n", static_cast<unsigned>(LOWORD(high)), static_cast<unsigned>(HIWORD(low)));
  CLog::Print("Build: %u\n", static_cast<unsigned>(LOWORD(low)));
}

// Prints the capabilities under their Direct3D field names. Bit masks appear as plain decimal
// numbers and must be converted before single flags can be read from them.
void LogDeviceCaps(const D3DCAPS9 &c) {
  // One printer for each kind of number, because the format must match the type of the argument.
  // The parameter types convert a DWORD to unsigned before it reaches the format.
  auto u = [](const char *name, unsigned value) { CLog::Print("%s = %u\n", name, value); };
  auto i = [](const char *name, int value) { CLog::Print("%s = %i\n", name, value); };
  auto f = [](const char *name, float value) { CLog::Print("%s = %f\n", name, static_cast<double>(value)); };
  u("Caps", c.Caps);
  u("Caps2", c.Caps2);
  u("Caps3", c.Caps3);
  u("CursorCaps", c.CursorCaps);
  u("DevCaps", c.DevCaps);
  u("PrimitiveMiscCaps", c.PrimitiveMiscCaps);
  u("RasterCaps", c.RasterCaps);
  u("ZCmpCaps", c.ZCmpCaps);
  u("SrcBlendCaps", c.SrcBlendCaps);
  u("DestBlendCaps", c.DestBlendCaps);
  u("AlphaCmpCaps", c.AlphaCmpCaps);
  u("ShadeCaps", c.ShadeCaps);
  u("TextureCaps", c.TextureCaps);
  u("TextureFilterCaps", c.TextureFilterCaps);
  u("CubeTextureFilterCaps", c.CubeTextureFilterCaps);
  u("VolumeTextureFilterCaps", c.VolumeTextureFilterCaps);
  u("TextureAddressCaps", c.TextureAddressCaps);
  u("VolumeTextureAddressCaps", c.VolumeTextureAddressCaps);
  u("LineCaps", c.LineCaps);
  u("MaxTextureWidth", c.MaxTextureWidth);
  u("MaxTextureHeight", c.MaxTextureHeight);
  u("MaxVolumeExtent", c.MaxVolumeExtent);
  u("MaxTextureRepeat", c.MaxTextureRepeat);
  u("MaxTextureAspectRatio", c.MaxTextureAspectRatio);
  u("MaxAnisotropy", c.MaxAnisotropy);
  f("MaxVertexW", c.MaxVertexW);
  CLog::Print("GuardBand Left,Top,Right,Botton = %f,%f,%f,%f\n", static_cast<double>(c.GuardBandLeft),
              static_cast<double>(c.GuardBandTop), static_cast<double>(c.GuardBandRight),
              static_cast<double>(c.GuardBandBottom));
  f("ExtentsAdjust", c.ExtentsAdjust);
  u("StencilCaps", c.StencilCaps);
  u("FVFCaps", c.FVFCaps);
  u("TextureOpCaps", c.TextureOpCaps);
  u("MaxTextureBlendStages", c.MaxTextureBlendStages);
  u("MaxSimultaneousTextures", c.MaxSimultaneousTextures);
  u("VertexProcessingCaps", c.VertexProcessingCaps);
  u("MaxActiveLights", c.MaxActiveLights);
  u("MaxUserClipPlanes", c.MaxUserClipPlanes);
  u("MaxVertexBlendMatrices", c.MaxVertexBlendMatrices);
  u("MaxVertexBlendMatrixIndex", c.MaxVertexBlendMatrixIndex);
  f("MaxPointSize", c.MaxPointSize);
  u("MaxPrimitiveCount", c.MaxPrimitiveCount);
  u("MaxVertexIndex", c.MaxVertexIndex);
  u("MaxStreams", c.MaxStreams);
  u("MaxStreamStride", c.MaxStreamStride);
  // The version has its major number in the second-lowest byte and its minor number in the lowest:
  // 0xFFFE0300 prints as 3.0.
  CLog::Print("VertexShaderVersion = %u.%u\n", static_cast<unsigned>(D3DSHADER_VERSION_MAJOR(c.VertexShaderVersion)),
              static_cast<unsigned>(D3DSHADER_VERSION_MINOR(c.VertexShaderVersion)));
  u("MaxVertexShaderConst", c.MaxVertexShaderConst);
  CLog::Print("PixelShaderVersion = %u.%u\n", static_cast<unsigned>(D3DSHADER_VERSION_MAJOR(c.PixelShaderVersion)),
              static_cast<unsigned>(D3DSHADER_VERSION_MINOR(c.PixelShaderVersion)));
  f("PixelShader1xMaxValue", c.PixelShader1xMaxValue);
  u("DevCaps2", c.DevCaps2);
  u("MasterAdapterOrdinal", c.MasterAdapterOrdinal);
  u("AdapterOrdinalInGroup", c.AdapterOrdinalInGroup);
  u("NumberOfAdaptersInGroup", c.NumberOfAdaptersInGroup);
  u("DeclTypes", c.DeclTypes);
  u("NumSimultaneousRTs", c.NumSimultaneousRTs);
  u("StretchRectFilterCaps", c.StretchRectFilterCaps);
  u("VS20Caps.Caps", c.VS20Caps.Caps);
  // The depths, register counts and instruction slots are signed fields, unlike the masks beside
  // them, so they go through the signed printer.
  i("VS20Caps.DynamicFlowControlDepth", c.VS20Caps.DynamicFlowControlDepth);
  i("VS20Caps.NumTemps", c.VS20Caps.NumTemps);
  i("VS20Caps.StaticFlowControlDepth", c.VS20Caps.StaticFlowControlDepth);
  u("PS20Caps.Caps", c.PS20Caps.Caps);
  i("PS20Caps.DynamicFlowControlDepth", c.PS20Caps.DynamicFlowControlDepth);
  i("PS20Caps.NumTemps", c.PS20Caps.NumTemps);
  i("PS20Caps.StaticFlowControlDepth", c.PS20Caps.StaticFlowControlDepth);
  i("PS20Caps.NumInstructionSlots", c.PS20Caps.NumInstructionSlots);
  u("VertexTextureFilterCaps", c.VertexTextureFilterCaps);
  u("MaxVShaderInstructionsExecuted", c.MaxVShaderInstructionsExecuted);
  u("MaxPShaderInstructionsExecuted", c.MaxPShaderInstructionsExecuted);
  u("MaxVertexShader30InstructionSlots", c.MaxVertexShader30InstructionSlots);
  u("MaxPixelShader30InstructionSlots", c.MaxPixelShader30InstructionSlots);
}

// The names are string literals: they stay valid for the whole run, and the caller must not free
// them.
const char *D3DFormatName(D3DFORMAT format) {
  switch (format) {
// The macro makes the case label and its text from one word, so the two cannot drift apart: L16
// gives the case D3DFMT_L16 and the text "D3DFMT_L16". A new format needs only one more entry.
#define FERNMOOR_FORMAT_NAME(name) \
  case D3DFMT_##name: return "D3DFMT_" #name;
    FERNMOOR_FORMAT_NAME(UNKNOWN) FERNMOOR_FORMAT_NAME(R8G8B8) FERNMOOR_FORMAT_NAME(A8R8G8B8)
    FERNMOOR_FORMAT_NAME(X8R8G8B8) FERNMOOR_FORMAT_NAME(R5G6B5) FERNMOOR_FORMAT_NAME(X1R5G5B5)
    FERNMOOR_FORMAT_NAME(A1R5G5B5) FERNMOOR_FORMAT_NAME(A4R4G4B4) FERNMOOR_FORMAT_NAME(R3G3B2) FERNMOOR_FORMAT_NAME(A8)
    FERNMOOR_FORMAT_NAME(A8R3G3B2) FERNMOOR_FORMAT_NAME(X4R4G4B4) FERNMOOR_FORMAT_NAME(A8P8) FERNMOOR_FORMAT_NAME(P8)
    FERNMOOR_FORMAT_NAME(L8) FERNMOOR_FORMAT_NAME(A8L8) FERNMOOR_FORMAT_NAME(A4L4) FERNMOOR_FORMAT_NAME(V8U8)
    FERNMOOR_FORMAT_NAME(L6V5U5) FERNMOOR_FORMAT_NAME(X8L8V8U8) FERNMOOR_FORMAT_NAME(Q8W8V8U8)
    FERNMOOR_FORMAT_NAME(V16U16) FERNMOOR_FORMAT_NAME(UYVY) FERNMOOR_FORMAT_NAME(YUY2) FERNMOOR_FORMAT_NAME(DXT1)
    FERNMOOR_FORMAT_NAME(DXT2) FERNMOOR_FORMAT_NAME(DXT3) FERNMOOR_FORMAT_NAME(DXT4) FERNMOOR_FORMAT_NAME(DXT5)
    FERNMOOR_FORMAT_NAME(D16_LOCKABLE) FERNMOOR_FORMAT_NAME(D32) FERNMOOR_FORMAT_NAME(D15S1)
    FERNMOOR_FORMAT_NAME(D24S8) FERNMOOR_FORMAT_NAME(D24X8) FERNMOOR_FORMAT_NAME(D24X4S4) FERNMOOR_FORMAT_NAME(D16)
    FERNMOOR_FORMAT_NAME(L16) FERNMOOR_FORMAT_NAME(D32_LOCKABLE) FERNMOOR_FORMAT_NAME(S8_LOCKABLE)
    FERNMOOR_FORMAT_NAME(VERTEXDATA) FERNMOOR_FORMAT_NAME(INDEX16) FERNMOOR_FORMAT_NAME(INDEX32)
    FERNMOOR_FORMAT_NAME(Q16W16V16U16) FERNMOOR_FORMAT_NAME(MULTI2_ARGB8) FERNMOOR_FORMAT_NAME(R16F)
    FERNMOOR_FORMAT_NAME(G16R16F) FERNMOOR_FORMAT_NAME(A16B16G16R16F) FERNMOOR_FORMAT_NAME(R32F)
    FERNMOOR_FORMAT_NAME(G32R32F) FERNMOOR_FORMAT_NAME(A32B32G32R32F) FERNMOOR_FORMAT_NAME(CxV8U8)
#undef FERNMOOR_FORMAT_NAME
    default: return "UNKNOWN FORMAT";
  }
}

namespace {

// Asks the first adapter's hardware device about each format in turn, logs the names of those that
// pass and returns their number.
int LogFormats(IDirect3D9 *d3d, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT adapterFormat,
               std::initializer_list<D3DFORMAT> formats) {
  int count = 0;
  for (D3DFORMAT format : formats) {
    // A failure here is the normal answer for an unsupported format, so it is skipped without
    // being logged as an error.
    if (FAILED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage, type, format))) continue;
    CLog::Print("%s\n", D3DFormatName(format));
    ++count;
  }
  return count;
}

}  // namespace

// The caller's usage decides what "supported" means: the same list can be asked with 0 for plain
// textures or with D3DUSAGE_RENDERTARGET for textures to draw into.
int LogTextureFormats(IDirect3D9 *d3d, DWORD usage, D3DFORMAT adapterFormat) {
  return LogFormats(d3d, usage, D3DRTYPE_TEXTURE, adapterFormat,
                    {D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                     D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2,
                     D3DFMT_X4R4G4B4, D3DFMT_A8P8,     D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,
                     D3DFMT_A4L4,     D3DFMT_V8U8,     D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8,
                     D3DFMT_V16U16,   D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT1,     D3DFMT_DXT2,
                     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5});
}

// Depth buffers are asked for as surfaces, not textures, so the usage and the resource type are
// fixed here. The count does not tell whether a format can be paired with a given render target,
// which Direct3D checks separately.
int LogDepthFormats(IDirect3D9 *d3d, D3DFORMAT adapterFormat) {
  return LogFormats(d3d, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, adapterFormat,
                    {D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8,
                     D3DFMT_D24X4S4, D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8});
}
