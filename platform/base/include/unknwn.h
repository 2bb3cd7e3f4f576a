// The COM base interface the Direct3D, DirectInput and DirectSound stand-ins derive from.
#pragma once

#include "winerror.h"

#define interface struct
// STDMETHOD(Reset)(THIS) PURE; becomes virtual HRESULT Reset(void) = 0;
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define PURE = 0
#define THIS_
#define THIS void
#define DECLARE_INTERFACE(iface) struct iface
#define DECLARE_INTERFACE_(iface, base) struct iface : public base

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void **object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Virtual so that deleting through an interface pointer runs the derived destructor.
  virtual ~IUnknown() = default;
};
typedef IUnknown *LPUNKNOWN;

extern const IID IID_IUnknown;

#ifndef SAFE_RELEASE
// Evaluates its argument up to three times, so pass a plain pointer variable; nulling it makes a
// second use do nothing.
#define SAFE_RELEASE(p)  \
  do {                   \
    if (p) {             \
      (p)->Release();    \
      (p) = nullptr;     \
    }                    \
  } while (0)
#endif
