#include "Engine/Scene/ScenePackReader.h"

#include <climits>
#include <cstdint>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

namespace ScenePack {

namespace {

// A list of every missing field of a large pack can run to megabytes; the first few say enough.
constexpr std::size_t MaxReasonLength = 300;

std::string Shorten(std::string text) {
  if (text.size() > MaxReasonLength) {
    text.resize(MaxReasonLength);
    text += "...";
  }
  return text;
}

// Passes a stream through and knows how many bytes have been taken from it.
class CountingInputStream final : public google::protobuf::io::ZeroCopyInputStream {
public:
  explicit CountingInputStream(google::protobuf::io::ZeroCopyInputStream& input) : m_input(input) {}

  bool Next(const void** data, int* size) override {
    if (!m_input.Next(data, size)) return false;
    m_count += *size;
    return true;
  }
  void BackUp(int count) override {
    m_input.BackUp(count);
    m_count -= count;
  }
  bool Skip(int count) override {
    const int64_t before = m_input.ByteCount();
    const bool ok = m_input.Skip(count);
    m_count += m_input.ByteCount() - before;
    return ok;
  }
  int64_t ByteCount() const override { return m_count; }

  // True when the stream holds more than `limit` bytes; reads ahead at most to just past the limit.
  bool ReachesBeyond(int64_t limit) {
    const void* data = nullptr;
    int size = 0;
    while (m_count <= limit && Next(&data, &size)) {
    }
    return m_count > limit;
  }

private:
  google::protobuf::io::ZeroCopyInputStream& m_input;
  int64_t m_count = 0;
};

}  // namespace

CScenePackReader::CScenePackReader(std::size_t totalBytesLimit, int recursionLimit)
    : m_totalBytesLimit(totalBytesLimit), m_recursionLimit(recursionLimit) {}

bool CScenePackReader::Fail(const std::string& packName, const std::string& reason, Scene& scene) {
  scene.Clear();
  m_error = packName + ": " + reason;
  return false;
}

bool CScenePackReader::Parse(const std::string& packName, google::protobuf::io::ZeroCopyInputStream& input,
                             Scene& scene) {
  m_error.clear();
  scene.Clear();

  // The coded stream counts in int; a limit beyond that cannot be honoured.
  const int limit = m_totalBytesLimit >= static_cast<std::size_t>(INT_MAX) ? INT_MAX - 1
                                                                           : static_cast<int>(m_totalBytesLimit);
  CountingInputStream counted(input);
  bool merged = false;
  bool atEnd = false;
  int position = 0;
  {
    google::protobuf::io::CodedInputStream coded(&counted);
    // One byte past the limit: a pack longer than allowed then fails here, and is told apart below, without the
    // library's own complaint about a too-large message.
    coded.SetTotalBytesLimit(limit + 1);
    coded.SetRecursionLimit(m_recursionLimit);
    merged = scene.MergePartialFromCodedStream(&coded);
    position = coded.CurrentPosition();
    // The record must end where the data ends: not at an end-of-group key, nor at a zero key with bytes after it.
    const void* rest = nullptr;
    int restSize = 0;
    atEnd = merged && coded.ConsumedEntireMessage() && !coded.GetDirectBufferPointer(&rest, &restSize);
  }
  if (counted.ReachesBeyond(limit)) {
    return Fail(packName, "the pack is larger than the limit of " + std::to_string(limit) + " bytes", scene);
  }
  if (!merged) {
    return Fail(packName,
                "malformed wire data near byte " + std::to_string(position) +
                    " (a bad key, a length past the end of the data, or records nested deeper than " +
                    std::to_string(m_recursionLimit) + ")",
                scene);
  }
  if (!atEnd) {
    return Fail(packName, "the scene record ends early, at byte " + std::to_string(position) +
                              " (an end-of-group key, or a zero key with data after it)", scene);
  }
  if (!scene.IsInitialized()) {
    return Fail(packName, "missing required fields: " + Shorten(scene.InitializationErrorString()), scene);
  }
  return true;
}

bool CScenePackReader::Parse(const std::string& packName, const void* data, std::size_t size, Scene& scene) {
  if (size > m_totalBytesLimit) {
    m_error.clear();
    return Fail(packName, "the pack is larger than the limit of " + std::to_string(m_totalBytesLimit) + " bytes",
                scene);
  }
  google::protobuf::io::ArrayInputStream input(data, static_cast<int>(size));
  return Parse(packName, input, scene);
}

}  // namespace ScenePack
