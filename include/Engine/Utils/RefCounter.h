// Intrusive reference count: every new object, a copy included, starts at 0, and the holder that
// brings the count from 1 to 0 destroys the object.
#pragma once

#include <cstdint>
#include <utility>

class RefCounter {
public:
  RefCounter() = default;
  RefCounter(const RefCounter &) : m_RefCount(0) {}
  RefCounter &operator=(const RefCounter &) { return *this; }
  virtual ~RefCounter() = default;

  void AddRef() { ++m_RefCount; }
  // Destroys the object through its virtual destructor when the last reference goes.
  void Release();
  int32_t GetRefCount() const { return m_RefCount; }

private:
  int32_t m_RefCount = 0;
};

// A holder of one reference.
template <class T>
class TRefPtr {
public:
  TRefPtr() = default;
  TRefPtr(T *object) : m_Object(object) {
    if (m_Object) m_Object->AddRef();
  }
  TRefPtr(const TRefPtr &other) : TRefPtr(other.m_Object) {}
  TRefPtr(TRefPtr &&other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
  TRefPtr &operator=(TRefPtr other) noexcept {
    std::swap(m_Object, other.m_Object);
    return *this;
  }
  ~TRefPtr() {
    if (m_Object) m_Object->Release();
  }
  T *Get() const { return m_Object; }
  T *operator->() const { return m_Object; }
  T &operator*() const { return *m_Object; }
  explicit operator bool() const { return m_Object != nullptr; }

private:
  T *m_Object = nullptr;
};
