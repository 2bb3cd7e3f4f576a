// Filling the tuning tree from the built-in tuning file, resources, files on disk and strings files.
#include "Engine/Tuning/TuningControl.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "Engine/Storage/StringsFile.h"
#include "Engine/Tuning/StructLoader.h"
#include "Engine/Utils/Log.h"

namespace {

// fgets into a buffer of this size: a longer line arrives in pieces.
constexpr int kFileLineBuffer = 1024;
// getline into a buffer of this size: a longer line ends the reading.
constexpr std::size_t kResourceLineBuffer = 1023;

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

} // namespace

bool TuningControl::LoadFromResource() { return LoadResourceById(BUILT_IN_RESOURCE_ID, 0); }

bool TuningControl::LoadResourceById(std::uint16_t id, int mode) {
  bool accepted = false;
  const CControlResource resource(id);
  if (resource.Found()) {
    const std::string_view contents = resource.Contents();
    accepted = true;
    m_Loader->SetLineNumber(1);
    // Every line feed ends a piece; a CR before it stays and counts as a blank.
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = contents.find('\n', start);
      const std::string_view piece = contents.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (!m_Loader->ParseLine(piece, mode)) {
        accepted = false;
        break;
      }
      if (end == std::string_view::npos) {
        break;
      }
      start = end + 1;
    }
  }
  FinishLoad();
  return accepted;
}

bool TuningControl::LoadFileOrResource(const std::string &path, std::uint16_t id, int mode) {
  bool accepted = true;
  m_Loader->SetLineNumber(1);
  if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
    char buffer[kFileLineBuffer];
    while (!std::feof(file)) {
      if (std::fgets(buffer, sizeof(buffer), file) == nullptr) {
        if (std::ferror(file)) {
          accepted = false;
          break;
        }
        continue;
      }
      if (accepted) {
        accepted = m_Loader->ParseLine(buffer, mode);
      }
    }
    std::fclose(file);
  } else {
    const CControlResource resource(id);
    if (resource.Found()) {
      const std::string_view contents = resource.Contents();
      std::size_t start = 0;
      while (start < contents.size() && accepted) {
        const std::size_t end = contents.find('\n', start);
        const std::size_t length = (end == std::string_view::npos ? contents.size() : end) - start;
        if (length > kResourceLineBuffer - 1) {
          // Too long for the line buffer: the rest cannot be read, which is not a success.
          accepted = false;
          break;
        }
        accepted = m_Loader->ParseLine(contents.substr(start, length), mode);
        if (end == std::string_view::npos) {
          break;
        }
        start = end + 1;
      }
    }
  }
  FinishLoad();
  return accepted;
}

bool TuningControl::LoadFileReportingLines(const std::string &path, int mode) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    CLog::Print("ERROR: File '%s' not found\n", path.c_str());
    FinishLoad();
    return false;
  }
  bool accepted = true;
  int line = 0;
  char buffer[kFileLineBuffer];
  while (!std::feof(file)) {
    ++line;
    if (std::fgets(buffer, sizeof(buffer), file) == nullptr) {
      if (std::ferror(file)) {
        accepted = false;
        break;
      }
      continue;
    }
    m_Loader->SetLineNumber(static_cast<unsigned int>(line));
    if (!m_Loader->ParseLine(buffer, mode)) {
      CLog::Print("ошибка описания параметра в строке %i '%s'\n", line, buffer);
      accepted = false;
    }
  }
  std::fclose(file);
  FinishLoad();
  return accepted;
}

bool TuningControl::LoadStringsFile(const std::string &name, int mode) {
  std::vector<std::string> pieces;
  ::LoadStringsFile(name, pieces);
  // The lines of this variant come from splitting at runs of CR and LF: an empty piece only at either end.
  std::vector<std::string> lines;
  lines.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].empty() || i == 0 || i + 1 == pieces.size()) {
      lines.push_back(std::move(pieces[i]));
    }
  }
  bool accepted = true;
  m_Loader->SetLineNumber(1);
  for (const std::string &line : lines) {
    if (!m_Loader->ParseLine(line, mode)) {
      accepted = false;
      break;
    }
  }
  FinishLoad();
  return accepted;
}
