/*
 * Turns an HRESULT into readable text, either its symbolic name or a one-sentence description.
 * Both public functions pass the code to one shared lookup, which walks a constant table of
 * generic COM, Direct3D 9, D3DX and DirectSound results and hands back the matching row. The table
 * is const, so calls share no changing state and may come in any order. A code without a row gets
 * fixed fallback text, so callers need no null check on the result.
 */
#include "dxerr.h"

#include "d3d9.h"

namespace {

// One row of the table. Name and description sit side by side so that a single search serves both
// public functions.
struct ErrorName {
  // The whole 32-bit value is the key, severity and facility included, so equal low words from two
  // families stay distinct.
  HRESULT code;
  // Both texts point at string literals, which live as long as the program; nothing here allocates
  // or frees them.
  const char *name;
  const char *description;
};

// Facility number that goes into bits 16 to 28 of the result and keeps DirectSound codes apart
// from the Direct3D ones.
constexpr LONG kFacDirectSound = 0x878;
// Severity 1 sets the top bit, which makes the value negative and FAILED() true. Code 10 becomes
// 0x8878000A: 0x80000000, plus 0x878 shifted left by 16, plus 0x000A.
constexpr HRESULT DirectSoundError(LONG code) { return MAKE_HRESULT(1, kFacDirectSound, code); }
// Same layout with the facility of Direct3D itself, taken from d3d9.h. The table passes decimal
// codes: 2900 is 0xB54, so the first D3DX row is 0x88760B54.
constexpr HRESULT D3DXError(LONG code) { return MAKE_HRESULT(1, _FACD3D, code); }

// Codes shared by several families (E_INVALIDARG is also DSERR_INVALIDPARAM) carry the generic name.
const ErrorName kErrors[] = {
    {S_OK, "S_OK", "The operation succeeded."},
    {S_FALSE, "S_FALSE", "The operation succeeded with a false result."},
    {E_NOTIMPL, "E_NOTIMPL", "Not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "No such interface supported."},
    {E_POINTER, "E_POINTER", "Invalid pointer."},
    {E_ABORT, "E_ABORT", "Operation aborted."},
    {E_FAIL, "E_FAIL", "Unspecified error."},
    {E_UNEXPECTED, "E_UNEXPECTED", "Catastrophic failure."},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "General access denied error."},
    {E_HANDLE, "E_HANDLE", "Invalid handle."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Ran out of memory."},
    {E_INVALIDARG, "E_INVALIDARG", "One or more arguments are invalid."},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "Wrong texture format."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION", "Unsupported color operation."},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG", "Unsupported color argument."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION", "Unsupported alpha operation."},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG", "Unsupported alpha argument."},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS", "Too many operations."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER", "Conflicting texture filter."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE", "Unsupported factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE", "Conflicting render state."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "Unsupported texture filter."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE", "Conflicting texture palette."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "Driver internal error."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "Not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "More data."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "Device lost."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "Device not reset."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "Not available."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Out of video memory."},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "Invalid device."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "Driver invalid call."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "Was still drawing."},
    {D3DOK_NOAUTOGEN, "D3DOK_NOAUTOGEN", "Mipmaps are not generated automatically for this format."},
    {D3DXError(2900), "D3DXERR_CANNOTMODIFYINDEXBUFFER", "The index buffer cannot be modified."},
    {D3DXError(2901), "D3DXERR_INVALIDMESH", "The mesh is invalid."},
    {D3DXError(2902), "D3DXERR_CANNOTATTRSORT", "Attribute sort is not supported as an optimization technique."},
    {D3DXError(2903), "D3DXERR_SKINNINGNOTSUPPORTED", "Skinning is not supported."},
    {D3DXError(2904), "D3DXERR_TOOMANYINFLUENCES", "Too many influences specified."},
    {D3DXError(2905), "D3DXERR_INVALIDDATA", "The data is invalid."},
    {D3DXError(2906), "D3DXERR_LOADEDMESHASNODATA", "The mesh has no data."},
    {D3DXError(2907), "D3DXERR_DUPLICATENAMEDFRAGMENT", "A fragment with that name already exists."},
    {D3DXError(2908), "D3DXERR_CANNOTREMOVELASTITEM", "The last item cannot be deleted."},
    {DirectSoundError(10), "DSERR_ALLOCATED", "The call failed because resources were already allocated."},
    {DirectSoundError(30), "DSERR_CONTROLUNAVAIL", "The control requested is not available."},
    {DirectSoundError(50), "DSERR_INVALIDCALL", "This call is not valid for the current state of this object."},
    {DirectSoundError(70), "DSERR_PRIOLEVELNEEDED", "The caller does not have the priority level required."},
    {DirectSoundError(100), "DSERR_BADFORMAT", "The specified wave format is not supported."},
    {DirectSoundError(120), "DSERR_NODRIVER", "No sound driver is available for use."},
    {DirectSoundError(130), "DSERR_ALREADYINITIALIZED", "This object is already initialized."},
    {DirectSoundError(150), "DSERR_BUFFERLOST", "The buffer memory has been lost and must be restored."},
    {DirectSoundError(160), "DSERR_OTHERAPPHASPRIO", "Another application has a higher priority level."},
    {DirectSoundError(170), "DSERR_UNINITIALIZED", "This object has not been initialized."},
    {DirectSoundError(180), "DSERR_BUFFERTOOSMALL", "The buffer size is not great enough to enable effects."},
    {DirectSoundError(190), "DSERR_DS8_REQUIRED", "A DirectSound object of class CLSID_DirectSound8 is required."},
    {DirectSoundError(200), "DSERR_SENDLOOP", "A circular loop of send effects was detected."},
    {DirectSoundError(210), "DSERR_BADSENDBUFFERGUID", "The GUID specified in an audiopath file does not match."},
    {DirectSoundError(220), "DSERR_FXUNAVAILABLE", "The effects requested could not be found on the system."},
    {DirectSoundError(4449), "DSERR_OBJECTNOTFOUND", "The requested object was not found."},
};

// Returns a pointer into the static table, valid for the whole run, or null when no row has
// exactly this value. Both callers must test for null before reading the row.
const ErrorName *Find(HRESULT hr) {
  // A plain scan in table order, so if two rows ever held the same value the earlier one would
  // win. That is why a generic name must stay above a family alias of the same code. Rows need no
  // sorting by number.
  for (const ErrorName &e : kErrors)
    if (e.code == hr) return &e;
  // Success codes are not treated specially: one without a row, such as 2, ends here just as an
  // unlisted failure does.
  return nullptr;
}

}  // namespace

// The returned text is static, so the caller must neither free nor modify it. 0x8878000A gives
// "DSERR_ALLOCATED".
const char *WINAPI DXGetErrorStringA(HRESULT hr) {
  const ErrorName *e = Find(hr);
  return e ? e->name : "Unknown";
}

// Follows the same lookup as the name function but has its own fallback, so an unlisted code
// yields "Unknown" there and "n/a" here.
const char *WINAPI DXGetErrorDescriptionA(HRESULT hr) {
  const ErrorName *e = Find(hr);
  return e ? e->description : "n/a";
}
