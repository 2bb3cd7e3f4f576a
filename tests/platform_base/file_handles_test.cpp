/*
 * Exercises file handles from CreateFileA through reading, writing and flushing to CloseHandle,
 * together with the last error that each outcome leaves. Two helpers read a file back through the
 * same API, so the contents seen by the tests also pass through ReadFile. The tests work in
 * temporary directories of their own, and tables of cases cover the creation dispositions and the
 * ways in which opening fails.
 */
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "../Support/TempDir.h"
#include "windows.h"

namespace {

// Reads from the handle's current position. The loop ends on a successful read of zero bytes,
// which marks the end of the file, and also on a failed read, in which case the text so far is
// returned. For "old" the first read gives 3 bytes and the second gives 0.
std::string ReadAll(HANDLE file) {
  std::string text;
  char buffer[7];  // small, so a read stops at the end of the file more than once
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

// Any failure to open yields "<missing>", and the disposition table uses that text as the expected
// content where no file may have been created.
std::string Contents(const std::string &path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  const std::string text = ReadAll(file);
  CloseHandle(file);
  return text;
}

}  // namespace

TEST(FileHandles, DispositionsCreateOpenOrTruncateAsWindowsDoes) {
  const struct {
    const char *name;
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;  // the last error after the call
    const char *after;
  } cases[] = {
      {"CreateNewAbsent", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {"CreateNewPresent", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {"CreateAlwaysAbsent", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"CreateAlwaysPresent", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"OpenExistingAbsent", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
      {"OpenExistingPresent", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {"OpenAlwaysAbsent", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"OpenAlwaysPresent", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {"TruncateAbsent", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
      {"TruncatePresent", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {"UnknownDisposition", 9, true, false, ERROR_INVALID_PARAMETER, "old"},
  };
  for (const auto &c : cases) {
    // A new directory for each case keeps a file made by one disposition from being present for
    // the next.
    TempDir dir;
    const std::string path = dir.Path() + "\\f.txt";
    if (c.exists) dir.Write("f.txt", "old");
    // Sets an error that no case expects, so the rows with ERROR_SUCCESS prove that a successful
    // open resets the last error instead of leaving it alone.
    SetLastError(ERROR_INVALID_FUNCTION);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Checked before the file is read or closed, since those calls may set the last error
    // themselves.
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.name;
    if (file != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(ReadAll(file), c.after) << c.name;
      EXPECT_TRUE(CloseHandle(file)) << c.name;
    }
    // The handle is closed by now, so the file can be opened afresh. This also covers the cases
    // that failed to open: a refused CREATE_NEW must leave "old" in place.
    EXPECT_EQ(Contents(dir / "f.txt"), c.after) << c.name;
  }
}

TEST(FileHandles, WritesReadBackAndReadsStopAtTheEnd) {
  TempDir dir;
  const std::string path = dir / "data.bin";
  std::string data(200000, '\0');
  // Multiplying by 7 runs through all 256 byte values before repeating, so zero bytes and line
  // ends are among the data and must come back unchanged.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
  EXPECT_EQ(written, data.size());
  // An empty write may pass a null buffer. It succeeds and sets the count, which still held
  // 200000, to 0.
  EXPECT_TRUE(WriteFile(file, nullptr, 0, &written, nullptr));
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));

  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Asks for ten bytes more than the file holds, so the read must succeed with a short count
  // instead of failing.
  std::string back(data.size() + 10, 'x');
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, back.data(), static_cast<DWORD>(back.size()), &read, nullptr));
  EXPECT_EQ(read, data.size());
  back.resize(read);
  EXPECT_EQ(back, data);
  // At the end a read succeeds with nothing.
  EXPECT_TRUE(ReadFile(file, back.data(), 10, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(CloseHandle(file));
}

TEST(FileHandles, AccessAndHandlesAreChecked) {
  TempDir dir;
  dir.Write("f.txt", "abc");
  char buffer[4];
  // Starts at a value other than 0, so the check after the refused write shows that the failing
  // call cleared the count.
  DWORD count = 99;
  const HANDLE reader = CreateFileA((dir / "f.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(FlushFileBuffers(reader));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Reads with an OVERLAPPED structure are refused, even on a handle that is open for reading.
  OVERLAPPED overlapped{};
  EXPECT_FALSE(ReadFile(reader, buffer, 1, &count, &overlapped));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Without an OVERLAPPED structure the count pointer is required.
  EXPECT_FALSE(ReadFile(reader, buffer, 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(CloseHandle(reader));
  // The handle value is used again after closing on purpose: it must be reported as invalid.
  EXPECT_FALSE(ReadFile(reader, buffer, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  const HANDLE writer = CreateFileA((dir / "f.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(writer, buffer, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(CloseHandle(writer));

  // Another kind of handle is not a file.
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(ReadFile(event, buffer, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FlushFileBuffers(event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(event));
}

TEST(FileHandles, OpeningFailuresNameTheirCause) {
  TempDir dir;
  mkdir((dir / "Folder").c_str(), 0755);
  // f.txt is never created here, so the last row's ERROR_INVALID_PARAMETER shows that truncating
  // without write access is refused before a missing file is reported. The first row differs from
  // a plain missing file in that its folder is absent.
  const struct {
    const char *name;
    std::string path;
    DWORD access, disposition;
    DWORD error;
  } cases[] = {
      {"MissingFolder", dir.Path() + "\\none\\f.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"FolderForReading", dir / "Folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"FolderForWriting", dir / "Folder", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"EmptyName", "", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"TruncateWithoutWriting", dir / "f.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(CreateFileA(c.path.c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST(FileHandles, ANewFileTakesTheReadOnlyAttribute) {
  TempDir dir;
  const HANDLE file = CreateFileA((dir / "r.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The attribute doesn't bind the handle that created the file: it can still write, although the
  // file is read-only to anyone who looks at its attributes afterwards.
  EXPECT_TRUE(WriteFile(file, "kept", 4, &written, nullptr));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(GetFileAttributesA((dir / "r.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Contents(dir / "r.txt"), "kept");
}
