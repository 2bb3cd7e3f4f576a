/*
 * Reads a strings file whole through the main storage and can split it into lines. An empty file
 * counts as one that did not open.
 */
#include "Engine/Storage/StringsFile.h"

#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

bool ReadStringsFile(const std::string &name, std::string &text) {
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile *file = storage->Open(name);
  const unsigned int size = file != nullptr ? file->GetSize() : 0;
  if (size == 0) {
    if (file != nullptr) storage->Close(file);
    CLog::Print("Error: Failed to open strings file name \"%s\".\n", name.c_str());
    return false;
  }
  std::string read(size, '\0');
  const bool complete = file->Read(read.data(), size) != 0;
  storage->Close(file);
  if (!complete) {
    CLog::Print("Error: Failed to read strings file name \"%s\".\n", name.c_str());
    return false;
  }
  // The caller's text changes only here, after a complete read.
  text = std::move(read);
  return true;
}

void LoadStringsFile(const std::string &name, std::vector<std::string> &lines) {
  std::string text;
  if (!ReadStringsFile(name, text)) return;
  std::size_t start = 0;
  // The index runs one past the last character so that the final piece is added too. Each CR and
  // LF ends a piece, so "a\r\nb" gives "a", "" and "b".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text, start, i - start);
      start = i + 1;
    }
  }
}
