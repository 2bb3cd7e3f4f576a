// Debugger markers: nesting levels as Direct3D reports them, and the record tests read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9.h"
#include "d3d9backend.h"

// Opens and closes debugger events, checks the zero-based level that each begin and end returns,
// then checks which names are recorded. These are free functions with no device behind them, so an
// unclosed event would shift the levels in later tests.
TEST(PerfMarkers, LevelsNestAndAnUnopenedEndIsNegative) {
  EXPECT_EQ(D3DPERF_EndEvent(), -1);
  EXPECT_EQ(D3DPERF_BeginEvent(0xFFFFFFFF, L"outer"), 0);
  EXPECT_EQ(D3DPERF_BeginEvent(0xFFFFFFFF, L"inner"), 1);
  EXPECT_EQ(D3DPERF_EndEvent(), 1);
  EXPECT_EQ(D3DPERF_EndEvent(), 0);
  EXPECT_EQ(D3DPERF_EndEvent(), -1);
}

TEST(PerfMarkers, NamesAreRecordedOnlyWhileRecording) {
  D3DPERF_BeginEvent(0xFFFFFFFF, L"before");
  D3DPERF_EndEvent();
  fernmoor::d3d9::RecordPerfEvents(true);
  D3DPERF_BeginEvent(0xFFFFFFFF, L"first");
  // A missing name still takes a place in the record, as an empty string.
  D3DPERF_BeginEvent(0xFFFFFFFF, nullptr);
  D3DPERF_EndEvent();
  D3DPERF_EndEvent();
  EXPECT_EQ(fernmoor::d3d9::TakePerfEvents(), (std::vector<std::wstring>{L"first", L""}));
  // Taking the events also empties the record.
  EXPECT_TRUE(fernmoor::d3d9::TakePerfEvents().empty());
  fernmoor::d3d9::RecordPerfEvents(false);
  D3DPERF_BeginEvent(0xFFFFFFFF, L"after");
  D3DPERF_EndEvent();
  EXPECT_TRUE(fernmoor::d3d9::TakePerfEvents().empty());
}
