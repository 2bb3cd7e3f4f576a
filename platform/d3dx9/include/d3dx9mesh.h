// D3DX mesh helpers: vertex sizes of flexible vertex formats and vertex-cache optimisation of
// triangle lists.
#pragma once

#include "d3d9.h"
#include "d3dx9core.h"

// Bytes of one vertex of the flexible vertex format FVF; 0 for a format that is not valid.
UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF);

// Orders the cFaces triangles of the index list for the post-transform vertex cache.
// pFaceRemap receives cFaces entries: new face i is old face pFaceRemap[i]. Every index must be
// below cVertices.
HRESULT WINAPI D3DXOptimizeFaces(LPCVOID pbIndices, UINT cFaces, UINT cVertices, BOOL b32BitIndices,
                                 DWORD *pFaceRemap);
// Orders the vertices by their first use in the index list. pVertexRemap receives cVertices
// entries: vertex old moves to position pVertexRemap[old]; vertices no face uses keep their
// relative order after all the used ones.
HRESULT WINAPI D3DXOptimizeVertices(LPCVOID pbIndices, UINT cFaces, UINT cVertices, BOOL b32BitIndices,
                                    DWORD *pVertexRemap);
