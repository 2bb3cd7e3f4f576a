/*
 * Serves the resources of one module as files. Open turns a name into a resource of type
 * RT_RCDATA, locks it and hands its bytes to a CResourceFile, which Close deletes. FindFiles
 * matches a pattern against m_Names, a list that Windows fills through two nested callbacks: one
 * runs for each resource type and in turn lists the names of that type.
 */
#include "Engine/Storage/ResourceStorage.h"

#include "Engine/Storage/ResourceFile.h"
#include "NamePattern.h"

namespace Storage {

namespace {

// Windows passes a numbered resource as a small integer in place of the pointer, so it must not be
// read as text. Id 101 becomes "101".
std::string ResourceNameText(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<ULONG_PTR>(name));
  return name;
}

BOOL CALLBACK AddResourceName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  reinterpret_cast<std::vector<std::string> *>(param)->push_back(ResourceNameText(name));
  return TRUE;
}

BOOL CALLBACK AddResourceType(HMODULE module, LPSTR type, LONG_PTR param) {
  EnumResourceNamesA(module, type, AddResourceName, param);
  return TRUE;
}

}  // namespace

IStorageFile *CResourceStorage::Open(const std::string &name) {
  if (name.empty()) return nullptr;
  HRSRC info = FindResourceA(m_Module, name.c_str(), RT_RCDATA);
  // A numbered resource is listed as its decimal text; open it by that text as well.
  if (info == nullptr && name.find_first_not_of("0123456789") == std::string::npos)
    info = FindResourceA(m_Module, ("#" + name).c_str(), RT_RCDATA);
  if (info == nullptr) return nullptr;
  HGLOBAL resource = LoadResource(m_Module, info);
  if (resource == nullptr) return nullptr;
  const void *data = LockResource(resource);
  if (data == nullptr) {
    FreeResource(resource);
    return nullptr;
  }
  return new CResourceFile(static_cast<const unsigned char *>(data), SizeofResource(m_Module, info), resource);
}

void CResourceStorage::Close(IStorageFile *file) { delete file; }

bool CResourceStorage::FindFiles(const std::string &pattern, std::vector<std::string> *names) {
  // Once filled, the list is reused by later calls. The address of m_Names travels through both
  // callbacks as their parameter.
  if (m_Names.empty()) EnumResourceTypesA(m_Module, AddResourceType, reinterpret_cast<LONG_PTR>(&m_Names));
  const auto expression = CompileNamePattern(pattern);
  if (!expression) return false;
  bool found = false;
  for (const std::string &name : m_Names) {
    if (!std::regex_match(name, *expression)) continue;
    if (names == nullptr) return true;
    names->push_back(name);
    found = true;
  }
  return found;
}

}  // namespace Storage
