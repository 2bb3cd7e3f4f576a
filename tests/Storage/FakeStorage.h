// An in-memory storage that records what is opened and closed through it.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Storage/Storage.h"

// Gives storage tests members whose contents are set in code and whose use can be counted.
// CFakeStorage maps names to contents, and its Open hands out a CFakeFile with its own copy of the
// bytes, which the storage owns until Close or its destructor deletes it. Contents reads such a
// file back whole for comparison.
class CFakeFile : public Storage::IStorageFile {
public:
  explicit CFakeFile(std::string bytes) : m_Bytes(std::move(bytes)) {}
  unsigned int GetSize() override { return static_cast<unsigned int>(m_Bytes.size()); }
  int Read(void *destination, unsigned int count) override {
    // All or nothing: with 5 bytes and the position at 3, a count of 2 copies the last two and
    // moves to 5, while a count of 3 returns 0 and leaves position and destination alone.
    if (m_Position + count > m_Bytes.size()) return 0;
    std::copy_n(m_Bytes.data() + m_Position, count, static_cast<char *>(destination));
    m_Position += count;
    return 1;
  }
  unsigned int Tell() override { return m_Position; }
  void Seek(unsigned int position) override { m_Position = position; }
  // Lends a pointer into the file's own bytes, so it is valid only while the file is open and
  // ReleaseData has nothing to free.
  const void *GetData(unsigned int) override { return m_Bytes.data() + m_Position; }
  void ReleaseData() override {}

  const std::string &Bytes() const { return m_Bytes; }

private:
  std::string m_Bytes;
  unsigned int m_Position = 0;
};

class CFakeStorage : public Storage::IStorage {
public:
  typedef std::map<std::string, std::string> Files;
  // findResult is returned by FindFiles whatever matched, and time is reported for each known
  // name, so a test can set these answers apart from the contents.
  explicit CFakeStorage(std::initializer_list<Files::value_type> files, bool findResult = true,
                        unsigned int time = 0)
      : m_Files(files), m_FindResult(findResult), m_Time(time) {}
  // A copy would share the pointers in m_Open, and both destructors would delete the same files.
  CFakeStorage(const CFakeStorage &) = delete;
  CFakeStorage &operator=(const CFakeStorage &) = delete;
  ~CFakeStorage() override {
    for (Storage::IStorageFile *file : m_Open) delete file;
  }

  Storage::IStorageFile *Open(const std::string &name) override {
    const auto found = m_Files.find(name);
    if (found == m_Files.end()) return nullptr;
    auto *file = new CFakeFile(found->second);
    m_Open.insert(file);
    return file;
  }
  void Close(Storage::IStorageFile *file) override {
    ++m_CloseCalls;
    // The pointer is looked up before it is used, so null, a foreign file or one already closed is
    // counted but not deleted.
    if (m_Open.erase(file) != 0) delete file;
  }
  bool FindFiles(const std::string &pattern, std::vector<std::string> *names) override {
    ++m_FindCalls;
    const std::regex expression(pattern, std::regex::ECMAScript | std::regex::icase);
    for (const auto &file : m_Files)
      if (names != nullptr && std::regex_match(file.first, expression)) names->push_back(file.first);
    return m_FindResult;
  }
  unsigned int GetFileTime(const std::string &name) override { return m_Files.count(name) != 0 ? m_Time : 0; }

  std::size_t OpenCount() const { return m_Open.size(); }
  bool IsOpen(Storage::IStorageFile *file) const { return m_Open.count(file) != 0; }
  int CloseCalls() const { return m_CloseCalls; }
  int FindCalls() const { return m_FindCalls; }

private:
  std::map<std::string, std::string> m_Files;
  bool m_FindResult;
  unsigned int m_Time;
  std::set<Storage::IStorageFile *> m_Open;
  int m_CloseCalls = 0;
  int m_FindCalls = 0;
};

// The file must not be null. It is rewound first, so earlier reads do not matter, and it stays
// open for the caller to close.
inline std::string Contents(Storage::IStorageFile *file) {
  std::string bytes(file->GetSize(), '\0');
  file->Seek(0);
  if (!bytes.empty() && !file->Read(bytes.data(), static_cast<unsigned int>(bytes.size()))) return "<unreadable>";
  return bytes;
}
