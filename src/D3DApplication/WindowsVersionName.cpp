/*
 * Builds a readable Windows name from facts that are gathered separately, so the composing part
 * depends on nothing but its argument. GetWindowsVersionName fills the facts from system calls and
 * passes them to ComposeWindowsVersionName, which picks a branch by major and minor version.
 * Versions 6 and 10 take the edition from the product type, while the 5.x versions read it from
 * suite bits and the workstation flag. Service pack, build number and, from version 6 on, the
 * bitness are appended last.
 */
#include "D3DApplication/WindowsVersionName.h"

#include <algorithm>
#include <cstdio>

namespace {

// The suite bits of the version record that the name reads.
constexpr WORD SUITE_ENTERPRISE = 0x0002;
constexpr WORD SUITE_DATACENTER = 0x0080;
constexpr WORD SUITE_PERSONAL = 0x0200;
constexpr WORD SUITE_BLADE = 0x0400;
constexpr WORD SUITE_STORAGE_SERVER = 0x2000;
constexpr WORD SUITE_COMPUTE_SERVER = 0x4000;
constexpr WORD SUITE_WH_SERVER = 0x8000;

// Maps the GetProductInfo value for major version 10. An unlisted value gives an empty text, so
// the name then goes without an edition.
const char *Windows10Edition(DWORD type) {
  switch (type) {
    case 4: return "Enterprise";
    case 27: return "Enterprise N";
    case 48: return "Pro";
    case 49: return "Pro N";
    case 70: return "Enterprise E";
    case 72: return "Enterprise Evaluation ";
    case 84: return "Enterprise N Evaluation ";
    case 98: return "Home N";
    case 99: return "Home China";
    case 100: return "Home Single Language";
    case 101: return "Home";
    case 121: return "Education";
    case 122: return "Education N";
    case 123: return "IoT Core";
    case 125: return "Enterprise 2015 LTSB ";
    case 126: return "Enterprise 2015 LTSB N";
    case 129: return "Enterprise 2015 LTSB Evaluation";
    case 130: return "Enterprise 2015 LTSB N Evaluation";
    case 161: return "Pro for Workstations";
    case 162: return "Pro for Workstations N";
    default: return "";
  }
}

// The same product type can read differently here than under version 10: 48 is "Professional" here
// and "Pro" there.
const char *Windows6Edition(DWORD type) {
  switch (type) {
    case 1: return "Ultimate Edition";
    case 2: return "Home Basic Edition";
    case 3: return "Home Premium Edition";
    case 4:
    case 10: return "Enterprise Edition";
    case 6: return "Business Edition";
    case 7: return "Standard Edition";
    case 8: return "Datacenter Edition";
    case 9: return "Small Business Server";
    case 11: return "Starter Edition";
    case 12: return "Datacenter Edition (core installation)";
    case 13: return "Standard Edition (core installation)";
    case 14: return "Enterprise Edition (core installation)";
    case 15: return "Enterprise Edition for Itanium-based Systems";
    case 17: return "Web Server Edition";
    case 18: return "Cluster Server Edition";
    case 25: return "Small Business Server Premium Edition";
    case 48: return "Professional";
    default: return "";
  }
}

void AppendServer2003(const WindowsVersionFacts &facts, std::string &name) {
  const OSVERSIONINFOEXA &v = facts.version;
  const bool workstation = v.wProductType == VER_NT_WORKSTATION;
  const WORD suite = v.wSuiteMask;
  // The order decides when several facts hold: the R2 metric wins over the suite bits, and those
  // win over the x64 workstation name.
  if (facts.serverR2 != 0) name += "Windows Server 2003 R2, ";
  else if (suite & SUITE_STORAGE_SERVER) name += "Windows Storage Server 2003";
  else if (suite & SUITE_WH_SERVER) name += "Windows Home Server";
  else if (workstation && facts.architecture == PROCESSOR_ARCHITECTURE_AMD64)
    name += "Windows XP Professional x64 Edition";
  else name += "Windows Server 2003, ";
  // The x64 workstation name is already complete, and the editions below are for servers.
  if (workstation) return;
  if (facts.architecture == PROCESSOR_ARCHITECTURE_IA64) {
    if (suite & SUITE_DATACENTER) name += "Datacenter Edition for Itanium-based Systems";
    else if (suite & SUITE_ENTERPRISE) name += "Enterprise Edition for Itanium-based Systems";
  } else if (facts.architecture == PROCESSOR_ARCHITECTURE_AMD64) {
    // Datacenter is tested before Enterprise, so a mask with both bits, such as 0x0082, is named
    // Datacenter.
    if (suite & SUITE_DATACENTER) name += "Datacenter x64 Edition";
    else if (suite & SUITE_ENTERPRISE) name += "Enterprise x64 Edition";
    else name += "Standard x64 Edition";
  } else {
    // The first matching bit names the edition, so a mask of 0x4002 gives Compute Cluster and not
    // Enterprise.
    if (suite & SUITE_COMPUTE_SERVER) name += "Compute Cluster Edition";
    else if (suite & SUITE_DATACENTER) name += "Datacenter Edition";
    else if (suite & SUITE_ENTERPRISE) name += "Enterprise Edition";
    else if (suite & SUITE_BLADE) name += "Web Edition";
    else name += "Standard Edition";
  }
}

}  // namespace

// As an example, version 6.1 on a workstation with product type 48, "Service Pack 1", build 7601
// and an AMD64 processor gives "Microsoft Windows 7 Professional Service Pack 1 (build 7601),
// 64-bit".
std::string ComposeWindowsVersionName(const WindowsVersionFacts &facts) {
  // An empty name means that the version could not be read, as distinct from the text for an
  // unsupported one.
  if (!facts.versionRead) return "";
  const OSVERSIONINFOEXA &v = facts.version;
  if (v.dwPlatformId != VER_PLATFORM_WIN32_NT || v.dwMajorVersion < 5) return "Unsupported Windows version";
  const bool workstation = v.wProductType == VER_NT_WORKSTATION;
  std::string name = "Microsoft ";
  if (v.dwMajorVersion == 10) {
    // Windows 11 still reports major version 10, so only the build tells them apart: 19045 is
    // Windows 10 and 22631 is Windows 11.
    if (workstation) name += v.dwBuildNumber < 22000 ? "Windows 10 " : "Windows 11 ";
    else name += "Windows Server 2016 ";
    name += Windows10Edition(facts.productType);
  } else if (v.dwMajorVersion == 6) {
    switch (v.dwMinorVersion) {
      case 0: name += workstation ? "Windows Vista " : "Windows Server 2008 "; break;
      case 1: name += workstation ? "Windows 7 " : "Windows Server 2008 R2 "; break;
      case 2: name += workstation ? "Windows 8 " : "Windows Server 2012 "; break;
      case 3: name += workstation ? "Windows 8.1 " : "Windows Server 2012 R2 "; break;
      default: break;
    }
    name += Windows6Edition(facts.productType);
  } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2) {
    AppendServer2003(facts, name);
  } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) {
    name += "Windows XP ";
    // For 5.1 the edition comes from the personal suite bit alone; the product type is not
    // consulted.
    name += (v.wSuiteMask & SUITE_PERSONAL) ? "Home Edition" : "Professional";
  } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) {
    name += "Windows 2000 ";
    if (workstation) name += "Professional";
    else if (v.wSuiteMask & SUITE_DATACENTER) name += "Datacenter Server";
    else if (v.wSuiteMask & SUITE_ENTERPRISE) name += "Advanced Server";
    else name += "Server";
  }
  // The service pack text is added only when there is one, which avoids a double space before the
  // build. The search for its end is bounded by the array, so a text that fills it without a
  // terminator is not read past.
  if (v.szCSDVersion[0] != '\0') {
    name += " ";
    name.append(v.szCSDVersion, std::find(v.szCSDVersion, v.szCSDVersion + sizeof(v.szCSDVersion), '\0'));
  }
  char build[32];
  // The longest result is 20 characters and a terminator, which fits: 8 before the number, up to
  // 11 for a signed 32-bit value, and the bracket.
  std::snprintf(build, sizeof(build), " (build %d)", static_cast<int>(v.dwBuildNumber));
  name += build;
  // Earlier versions get no suffix; where their architecture matters, the name itself carries it,
  // as in "Standard x64 Edition". Other architectures add nothing.
  if (v.dwMajorVersion >= 6) {
    if (facts.architecture == PROCESSOR_ARCHITECTURE_AMD64) name += ", 64-bit";
    else if (facts.architecture == PROCESSOR_ARCHITECTURE_INTEL) name += ", 32-bit";
  }
  return name;
}

std::string GetWindowsVersionName() {
  WindowsVersionFacts facts;
  // The size must be set before the call: it tells GetVersionExA that the record is the extended
  // one, with suite mask, product type and service pack numbers.
  facts.version.dwOSVersionInfoSize = sizeof(facts.version);
  // From Windows 8.1 on, this call reports the version that the program's manifest declares
  // support for, and 6.2 without such an entry, so the name can lag behind the real system.
  facts.versionRead = GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&facts.version)) != FALSE;
  SYSTEM_INFO info{};
  // The native variant reports the machine's own processor even to a 32-bit process on 64-bit
  // Windows, where GetSystemInfo would report x86.
  GetNativeSystemInfo(&info);
  facts.architecture = info.wProcessorArchitecture;
  // The call takes the version numbers as input, so it makes sense only after they were read. A
  // product type left at 0 leads to an empty edition.
  if (facts.versionRead)
    GetProductInfo(facts.version.dwMajorVersion, facts.version.dwMinorVersion, facts.version.wServicePackMajor,
                   facts.version.wServicePackMinor, &facts.productType);
  facts.serverR2 = GetSystemMetrics(SM_SERVERR2);
  return ComposeWindowsVersionName(facts);
}
