// Filling the tuning tree from the built-in tuning file, resources, files on disk and strings files.
//
// Every form reads its text whole and hands it on line by line, so that lines of any length stay whole
// and CR LF, CR and LF all end a line; each line is numbered as it stands in its source.
#include "Engine/Tuning/TuningControl.h"

#include <cstdio>
#include <string>
#include <string_view>

#include <windows.h>

#include "Engine/Storage/StringsFile.h"
#include "Engine/Tuning/StructLoader.h"
#include "Engine/Utils/Log.h"
#include "TextScan.h"

namespace {

// A CONTROLFILE resource of the program, loaded and locked until the object goes.
class CControlResource {
public:
  explicit CControlResource(std::uint16_t id) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), TuningControl::RESOURCE_TYPE);
    if (resource == nullptr) {
      return;
    }
    m_Found = true;
    m_Data = LoadResource(GetModuleHandleA(nullptr), resource);
    const void *bytes = m_Data != nullptr ? LockResource(m_Data) : nullptr;
    if (bytes != nullptr) {
      m_Contents = std::string_view(static_cast<const char *>(bytes), SizeofResource(GetModuleHandleA(nullptr), resource));
    }
  }
  ~CControlResource() {
    if (m_Data != nullptr) {
      FreeResource(m_Data);
    }
  }
  CControlResource(const CControlResource &) = delete;
  CControlResource &operator=(const CControlResource &) = delete;

  bool Found() const { return m_Found; }
  std::string_view Contents() const { return m_Contents; }

private:
  bool m_Found = false;
  HGLOBAL m_Data = nullptr;
  std::string_view m_Contents;
};

// How messages name a resource.
std::string ResourceName(std::uint16_t id) {
  return std::string("resource ") + TuningControl::RESOURCE_TYPE + " #" + std::to_string(id);
}

// The whole file; false when it does not open or cannot be read to its end.
enum class FileRead { Read, Missing, Failed };
FileRead ReadWholeFile(const std::string &path, std::string &text) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return FileRead::Missing;
  }
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    text.append(buffer, count);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    CLog::Print("ERROR: File '%s' could not be read to its end\n", path.c_str());
    return FileRead::Failed;
  }
  return FileRead::Read;
}

// The line as a message quotes it: a NUL byte shows as "\0", so the quote does not end early.
std::string Quoted(std::string_view line) {
  std::string quoted;
  quoted.reserve(line.size());
  for (const char c : line) {
    if (c == '\0') {
      quoted += "\\0";
    } else {
      quoted += c;
    }
  }
  return quoted;
}

} // namespace

bool TuningControl::ParseText(std::string_view text, const std::string &source, int mode, bool readOnAfterBad) {
  m_Loader->SetSource(source);
  bool accepted = true;
  TuningText::ForEachLine(text, [&](std::string_view line, unsigned int number) {
    m_Loader->SetLineNumber(number);
    if (m_Loader->ParseLine(line, mode)) {
      return true;
    }
    accepted = false;
    if (readOnAfterBad) {
      CLog::Print("%sошибка описания параметра в строке %u '%s'\n", m_Loader->Where(number).c_str(), number,
                  Quoted(line).c_str());
    }
    return readOnAfterBad;
  });
  m_Loader->SetSource(std::string());
  return accepted;
}

bool TuningControl::LoadFromResource() { return LoadResourceById(BUILT_IN_RESOURCE_ID, 0); }

bool TuningControl::LoadResourceById(std::uint16_t id, int mode) {
  bool accepted = false;
  const CControlResource resource(id);
  if (resource.Found()) {
    accepted = ParseText(resource.Contents(), ResourceName(id), mode, false);
  }
  FinishLoad();
  return accepted;
}

bool TuningControl::LoadFileOrResource(const std::string &path, std::uint16_t id, int mode) {
  bool accepted = true;
  std::string text;
  switch (ReadWholeFile(path, text)) {
  case FileRead::Read:
    accepted = ParseText(text, path, mode, false);
    break;
  case FileRead::Failed:
    // What was read is still taken; the file as a whole was not.
    ParseText(text, path, mode, false);
    accepted = false;
    break;
  case FileRead::Missing: {
    const CControlResource resource(id);
    if (resource.Found()) {
      accepted = ParseText(resource.Contents(), ResourceName(id), mode, false);
    }
    break;
  }
  }
  FinishLoad();
  return accepted;
}

bool TuningControl::LoadFileReportingLines(const std::string &path, int mode) {
  std::string text;
  const FileRead read = ReadWholeFile(path, text);
  if (read == FileRead::Missing) {
    CLog::Print("ERROR: File '%s' not found\n", path.c_str());
    FinishLoad();
    return false;
  }
  const bool accepted = ParseText(text, path, mode, true) && read == FileRead::Read;
  FinishLoad();
  return accepted;
}

bool TuningControl::LoadStringsFile(const std::string &name, int mode) {
  bool accepted = true;
  std::string text;
  // A table the storage cannot give logs its own message; nothing is parsed then.
  if (ReadStringsFile(name, text)) {
    accepted = ParseText(text, name, mode, false);
  }
  FinishLoad();
  return accepted;
}
