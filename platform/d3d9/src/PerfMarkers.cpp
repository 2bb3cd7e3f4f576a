// Debugger markers: a nesting level per thread, and a record of the names for tests.
#include <mutex>
#include <string>
#include <vector>

#include "d3d9.h"
#include "d3d9backend.h"

namespace {

// Begin and end pair up only within one thread, while the record below is shared by all threads
// behind its lock.
thread_local int t_Depth = 0;

struct Record {
  std::mutex lock;
  bool on = false;
  std::vector<std::wstring> names;
};

Record &TheRecord() {
  static Record record;
  return record;
}

}  // namespace

int WINAPI D3DPERF_BeginEvent(D3DCOLOR, LPCWSTR wszName) {
  Record &record = TheRecord();
  {
    std::lock_guard<std::mutex> hold(record.lock);
    if (record.on) record.names.emplace_back(wszName ? wszName : L"");
  }
  // Gives the level before the increment, so an outermost event returns 0 and one nested in it
  // returns 1.
  return t_Depth++;
}

int WINAPI D3DPERF_EndEvent() {
  // An end with no open event on this thread returns -1 and leaves the level at 0.
  if (t_Depth == 0) return -1;
  return --t_Depth;
}

namespace fernmoor::d3d9 {

void RecordPerfEvents(bool on) {
  Record &record = TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.on = on;
  // Names not yet taken are dropped when recording stops, so they have to be taken first.
  if (!on) record.names.clear();
}

std::vector<std::wstring> TakePerfEvents() {
  Record &record = TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  std::vector<std::wstring> names;
  names.swap(record.names);
  return names;
}

}  // namespace fernmoor::d3d9
