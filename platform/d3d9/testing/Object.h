// Reference counting shared by the stand-in's objects.
#pragma once

#include "d3d9.h"

namespace fernmoor::d3d9 {

class CDevice9;

// COM references (what AddRef and Release count and return) plus internal references that the
// device holds while an object is bound. An object lives while it has either kind. While it has
// public references it holds one public reference on its device, so that the device outlives
// everything the program still holds; bindings do not keep the device alive, and a device that
// goes away releases its bindings.
//
// An object with a forward target (a texture's level, a swap chain's back buffer) has no count of
// its own: its references are the target's, and it lives as long as the target.
class CObject {
 public:
  virtual ~CObject() = default;
  CObject(const CObject &) = delete;
  CObject &operator=(const CObject &) = delete;

  ULONG AddPublic() {
    ++m_ownRefs;
    if (m_forward) return m_forward->AddPublic();
    if (m_publicRefs++ == 0) OnFirstPublicRef();
    return m_publicRefs;
  }
  ULONG ReleasePublic() {
    if (m_ownRefs > 0) --m_ownRefs;
    if (m_forward) return m_forward->ReleasePublic();
    if (m_publicRefs == 0) return 0;
    const ULONG left = --m_publicRefs;
    if (left == 0) {
      CObject *keep = OnLastPublicRef();
      if (m_internalRefs == 0) delete this;
      if (keep) keep->ReleasePublic();
    }
    return left;
  }
  void AddInternal() {
    if (m_forward) {
      if (m_forwardInternal) m_forward->AddInternal();
      return;
    }
    ++m_internalRefs;
  }
  void ReleaseInternal() {
    if (m_forward) {
      if (m_forwardInternal) m_forward->ReleaseInternal();
      return;
    }
    if (m_internalRefs > 0 && --m_internalRefs == 0 && m_publicRefs == 0) delete this;
  }

  ULONG PublicRefs() const { return m_forward ? m_forward->PublicRefs() : m_publicRefs; }
  // References taken through this object itself (for a forwarding object: not its target's).
  ULONG OwnRefs() const { return m_ownRefs; }

 protected:
  // A new object starts with one public reference, or none for an object that the device makes
  // for itself and binds (the automatic depth-stencil surface).
  explicit CObject(ULONG initialRefs = 1) : m_publicRefs(initialRefs), m_ownRefs(initialRefs) {}
  // With `internalToo` false, bindings of this object do not count on the target (an object that
  // the target owns outright, such as the device's own swap chain).
  void SetForward(CObject *target, bool internalToo) {
    m_forward = target;
    m_forwardInternal = internalToo;
    m_publicRefs = 0;
    m_ownRefs = 0;
  }
  // Called when the public count leaves 0 again (a binding handed back by a Get call).
  virtual void OnFirstPublicRef() {}
  // Called when the public count reaches 0; returns an object to release afterwards (the device).
  virtual CObject *OnLastPublicRef() { return nullptr; }

 private:
  CObject *m_forward = nullptr;
  bool m_forwardInternal = true;
  ULONG m_publicRefs;
  ULONG m_internalRefs = 0;
  ULONG m_ownRefs;
};

// Holds an internal reference for as long as a binding lasts.
template <class T>
class Binding {
 public:
  Binding() = default;
  ~Binding() { Reset(); }
  Binding(const Binding &) = delete;
  Binding &operator=(const Binding &) = delete;
  void Set(T *object) {
    if (object == m_object) return;
    if (object) object->AddInternal();
    T *old = m_object;
    m_object = object;
    if (old) old->ReleaseInternal();
  }
  void Reset() { Set(nullptr); }
  T *get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T *m_object = nullptr;
};

// Implements the IUnknown part of interface I on top of CObject.
#define FERNMOOR_D3D9_IUNKNOWN                                                 \
  ULONG AddRef() override { return AddPublic(); }                              \
  ULONG Release() override { return ReleasePublic(); }                         \
  HRESULT QueryInterface(REFIID riid, void **object) override;

}  // namespace fernmoor::d3d9
