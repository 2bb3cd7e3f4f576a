#include <unistd.h>

#include <cstring>

#include "winbase.h"

namespace {

struct Sid {
  SID_IDENTIFIER_AUTHORITY authority;
  BYTE count;
  DWORD subAuthorities[8];
};

constexpr BYTE kNt[6] = {0, 0, 0, 0, 0, 5};
constexpr BYTE kWorld[6] = {0, 0, 0, 0, 0, 1};

bool Is(const Sid &sid, const BYTE (&authority)[6], BYTE count, DWORD first, DWORD second = 0) {
  return std::memcmp(sid.authority.Value, authority, 6) == 0 && sid.count == count && sid.subAuthorities[0] == first &&
         (count < 2 || sid.subAuthorities[1] == second);
}

}  // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount, DWORD subAuthority0,
                              DWORD subAuthority1, DWORD subAuthority2, DWORD subAuthority3, DWORD subAuthority4,
                              DWORD subAuthority5, DWORD subAuthority6, DWORD subAuthority7, PSID *sid) {
  if (!authority || !sid || subAuthorityCount == 0 || subAuthorityCount > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *sid = new Sid{*authority,
                 subAuthorityCount,
                 {subAuthority0, subAuthority1, subAuthority2, subAuthority3, subAuthority4, subAuthority5,
                  subAuthority6, subAuthority7}};
  return TRUE;
}

PVOID FreeSid(PSID sid) {
  delete static_cast<Sid *>(sid);
  return nullptr;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember) {
  if (token || !sid || !isMember) {
    SetLastError(token ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Sid &s = *static_cast<const Sid *>(sid);
  bool member = false;
  if (Is(s, kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS)) member = geteuid() == 0;
  else if (Is(s, kNt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS)) member = true;
  else if (Is(s, kWorld, 1, SECURITY_WORLD_RID)) member = true;
  *isMember = member ? TRUE : FALSE;
  return TRUE;
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
  // Null sorts first, as on Windows.
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  const int order = std::strcmp(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
  for (;; ++a, ++b) {
    const int x = lower(static_cast<unsigned char>(*a)), y = lower(static_cast<unsigned char>(*b));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}
