#pragma once
// The tangent mender: tangents and binormals per vertex from the texture coordinates, smoothed over the
// triangles that meet at a position, with vertices split where the frames of their triangles disagree.

#include <cstdint>
#include <vector>

#include <d3dx9math.h>

class MeshTangents {
public:
  struct Vertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float s, t;
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
    // The frame's handedness: 1 when normal x tangent points along the binormal, else -1.
    float handedness;
  };
  static_assert(sizeof(Vertex) == 15 * sizeof(float), "a mender vertex is fifteen floats");

  struct Parameters {
    float normalCreaseCos = 0.0f;
    float tangentCreaseCos = 0.0f;
    float binormalCreaseCos = 0.0f;
    // 1: each triangle's frame weighs by its area; 0: all weigh the same.
    float areaWeighting = 1.0f;
    // Normals are taken as given; vertices at one position smooth together whatever their index; the
    // cylindrical texture wrap is not mended.
    bool computeNormals = false;
    bool respectSplits = false;
    bool fixCylindricalWrapping = false;
    // Splitting that would need more vertices than this is not done: every vertex keeps one frame.
    uint32_t maxVertices = 65535;
  };

  // Two face vectors may be averaged: both zero, or their unit vectors at least the crease cosine apart.
  struct CanSmoothTangentsChecker {
    float creaseCos;
    bool operator()(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b) const;
  };
  using CanSmoothBinormalsChecker = CanSmoothTangentsChecker;

  // triangles holds three vertex indices per triangle, each below the vertex count. Returns the new vertices
  // (the first ones in the old order), fills triangles with their indices and remap with the old vertex of
  // every new one. False (with nothing changed) when an index is out of range. split tells whether the
  // vertex limit stopped the splitting.
  bool Build(std::vector<Vertex> &vertices, std::vector<uint32_t> &triangles, std::vector<uint32_t> &remap,
             const Parameters &parameters, bool *limited = nullptr);

private:
  struct Corner {
    uint32_t vertex;
    uint32_t face;
    int tangentGroup;
    int binormalGroup;
  };

  void FaceFrames(const std::vector<Vertex> &vertices, const std::vector<uint32_t> &triangles, float areaWeighting);
  // Each corner's cluster of face vectors; fills sums with the clusters' sums.
  std::vector<int> SmoothFrames(const std::vector<Vertex> &vertices, bool respectSplits,
                                const std::vector<D3DXVECTOR3> &faceVectors, float creaseCos,
                                std::vector<D3DXVECTOR3> &sums);
  void SmoothTangents(const std::vector<Vertex> &vertices, const Parameters &parameters);
  void SmoothBinormals(const std::vector<Vertex> &vertices, const Parameters &parameters);
  static void Orthonormalize(Vertex &vertex);

  std::vector<D3DXVECTOR3> m_FaceTangents;
  std::vector<D3DXVECTOR3> m_FaceBinormals;
  std::vector<Corner> m_Corners;
  std::vector<D3DXVECTOR3> m_TangentSums;
  std::vector<D3DXVECTOR3> m_BinormalSums;
};
