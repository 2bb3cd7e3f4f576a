// Symbolic names of Direct3D and Windows result codes.
#pragma once

#include "windows.h"

// The code's name, e.g. "D3DERR_INVALIDCALL"; "Unknown" for a code it does not know.
const char *WINAPI DXGetErrorStringA(HRESULT hr);
// What the code means, in a short English sentence.
const char *WINAPI DXGetErrorDescriptionA(HRESULT hr);

#define DXGetErrorString DXGetErrorStringA
#define DXGetErrorDescription DXGetErrorDescriptionA
