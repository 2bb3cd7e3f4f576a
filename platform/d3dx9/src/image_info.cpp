// Image information without decoding the pixels.
#include "ImageData.h"

using namespace fernmoor::d3dx;

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO *pSrcInfo) {
  if (!pSrcData || SrcDataSize == 0) return D3DERR_INVALIDCALL;
  ImageSet images;
  // The final true asks for information only; with a null pSrcInfo the call still reports whether
  // the header data could be read.
  const HRESULT hr = DecodeImage(static_cast<const BYTE *>(pSrcData), SrcDataSize, &images, true);
  if (FAILED(hr)) return hr;
  if (pSrcInfo) *pSrcInfo = images.info;
  return D3D_OK;
}
