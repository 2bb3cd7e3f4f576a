// A reference frame on the OpenGL back end (Mesa's llvmpipe, headless) beside the same frame written
// directly against OpenGL: 1920x1080, 500 draws of 400 lit, textured, fogged, alpha-blended
// triangles (200,000), after two render-to-texture passes of 50 draws each. Every frame ends when
// the GPU has finished it. Counters: frames per second, CPU time per frame over all of the
// process's threads, the process's thread count; the last entry gives the ratio of the two.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "d3d9.h"
#include "d3d9backend.h"

namespace {

// Draws the same three-pass frame through the Direct3D 9 interface and through plain OpenGL calls,
// then compares the two frame rates. Both workloads share the mesh, texels, matrices, lights and
// fog range, so a change there reaches both; the ambient, fog colour and alpha are written out
// again on the OpenGL side and have to be kept in step by hand. Each timed benchmark calls Make,
// draws one warm-up frame and clocks the rest, and Report leaves the rate in a global. The ratio
// benchmark reads those two globals, so it must run after the others.
constexpr UINT kWidth = 1920, kHeight = 1080, kTargetSize = 512;
constexpr int kColumns = 25, kRows = 20, kDraws = kColumns * kRows, kTargetDraws = 50;
constexpr int kGridX = 10, kGridY = 20;  // quads of one patch: 400 triangles
// A grid of 10 by 20 quads has 11 x 21 = 231 vertices and 1200 indices, so 16-bit indices are
// ample.
constexpr int kPatchVertices = (kGridX + 1) * (kGridY + 1), kPatchIndices = kGridX * kGridY * 6;
constexpr UINT kTextureSize = 256;

// Headless on the software rasterizer unless the caller chose otherwise.
const bool kEnvironment = [] {
  // The final 0 leaves a variable alone if it is already set. This runs during static
  // initialization, before main and so before SDL reads the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return true;
}();

// Eight packed floats, 32 bytes: position at 0, normal at 12, texture coordinates at 24. The order
// is fixed by the vertex format in D3DWorkload and by the attribute offsets in DirectWorkload, so
// a change here must be made in both.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};

// One patch: a slightly waved grid 0.08 wide and 0.054 high, facing the viewer (-z).
const Mesh &Patch() {
  // Built once on first use and then shared by reference, so both workloads upload identical
  // geometry.
  static const Mesh mesh = [] {
    Mesh m;
    for (int j = 0; j <= kGridY; ++j)
      for (int i = 0; i <= kGridX; ++i) {
        const float u = static_cast<float>(i) / kGridX, v = static_cast<float>(j) / kGridY;
        const float wave = 0.004f * std::sin(u * 6.28f) * std::cos(v * 6.28f);
        m.vertices.push_back({u * 0.08f, v * 0.054f, wave, 0, 0, -1, u, v});
      }
    for (int j = 0; j < kGridY; ++j)
      for (int i = 0; i < kGridX; ++i) {
        // The quad's corners: a and b on one row, c and d on the next. For the first quad they are
        // 0, 1, 11 and 12, which gives the triangles 0, 11, 1 and 1, 11, 12.
        const auto a = static_cast<uint16_t>(j * (kGridX + 1) + i), b = static_cast<uint16_t>(a + 1),
                   c = static_cast<uint16_t>(a + kGridX + 1), d = static_cast<uint16_t>(c + 1);
        m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
      }
    return m;
  }();
  return mesh;
}

std::vector<uint32_t> TextureLevel(UINT size) {
  std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
  for (UINT y = 0; y < size; ++y)
    for (UINT x = 0; x < size; ++x)
      texels[y * size + x] = (((x * 8 / size) ^ (y * 8 / size)) & 1) ? 0xFFB0D8A0u : 0xFF406830u;
  return texels;
}

// Row-vector matrices as Direct3D keeps them.
struct Matrix {
  float m[16];
};
Matrix Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
Matrix Translation(float x, float y, float z) {
  Matrix r = Identity();
  r.m[12] = x, r.m[13] = y, r.m[14] = z;
  return r;
}
// Left-handed projection with depth from 0 to 1: z = zn gives 0, z = zf gives zf / zf = 1 after
// the divide by w, which is the eye depth. OpenGL's default depth range is -1 to 1, so
// DirectWorkload changes its clip control to suit this matrix.
Matrix Perspective(float fovY, float aspect, float zn, float zf) {
  const float h = 1.0f / std::tan(fovY / 2), w = h / aspect;
  return {{w, 0, 0, 0, 0, h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0}};
}
Matrix Multiply(const Matrix &a, const Matrix &b) {
  // Zeroed because the loop below adds into it.
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i * 4 + j] += a.m[i * 4 + k] * b.m[k * 4 + j];
  return r;
}
Matrix World(int draw) {
  // Columns run fastest. Draw 26 is column 1, row 1, at (-0.92, -0.486). The steps equal the patch
  // size, so 25 by 20 patches tile 2.0 by 1.08 units centred on the origin.
  return Translation(-1.0f + static_cast<float>(draw % kColumns) * 0.08f,
                     -0.54f + static_cast<float>(draw / kColumns) * 0.054f, 0);
}
// Puts the patches at eye depth 1.2, where the visible half-width is about 1.23 and the
// half-height about 0.69, so the whole grid is on screen.
const Matrix kView = Translation(0, 0, 1.2f);
const Matrix kProjection = Perspective(1.0472f, 16.0f / 9.0f, 0.1f, 10.0f);

// Four lights: two directional, two points, all white-ish; material diffuse alpha 0.8.
struct LightSpec {
  bool point;
  float x, y, z;
  float r, g, b;
};
const LightSpec kLights[4] = {{false, 0.3f, -0.4f, 1.0f, 0.6f, 0.6f, 0.6f},
                              {false, -0.5f, 0.2f, 1.0f, 0.2f, 0.2f, 0.3f},
                              {true, -0.5f, 0.3f, -0.5f, 0.5f, 0.4f, 0.3f},
                              {true, 0.6f, -0.2f, -0.4f, 0.3f, 0.4f, 0.5f}};
// The patches lie at depth 1.2, halfway through this range, so about half of the fog colour is
// mixed in: (1.4 - 1.2) / 0.4 = 0.5.
constexpr float kFogStart = 1.0f, kFogEnd = 1.4f;
constexpr uint32_t kFogColour = 0xFF203040;

// What a frame cost: wall time and the CPU time of every thread of the process.
struct FrameClock {
  double wall = 0, cpu = 0;
  int frames = 0;
  std::chrono::steady_clock::time_point wallStart;
  timespec cpuStart{};
  void Start() {
    wallStart = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  }
  void Stop() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // The nanosecond difference may be negative and still adds up: from 1.9 s to 2.1 s it is 1 -
    // 0.8 = 0.2.
    cpu += static_cast<double>(now.tv_sec - cpuStart.tv_sec) + static_cast<double>(now.tv_nsec - cpuStart.tv_nsec) * 1e-9;
    ++frames;
  }
};

int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return 0;
}

// Needs at least one timed frame, as it divides by the frame count and the wall time. The library
// may run a benchmark several times while it settles the iteration count; each run overwrites the
// stored rate, so the last one stays.
void Report(benchmark::State &state, const FrameClock &clock, double *fpsOut) {
  const double fps = clock.frames / clock.wall;
  state.counters["fps"] = fps;
  state.counters["cpu_ms_per_frame"] = clock.cpu / clock.frames * 1e3;
  state.counters["threads"] = ThreadCount();
  *fpsOut = fps;
}

// Zero means that benchmark has not produced a rate, for example because it was filtered out or
// skipped.
double g_translatedFps = 0, g_directFps = 0;

// SetRenderState takes a DWORD even for float states, so the bit pattern is passed, not a
// converted number: 1.0f becomes 0x3F800000.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// --- Through the Direct3D 9 stand-in ---------------------------------------------------------

struct D3DWorkload {
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  IDirect3DTexture9 *texture = nullptr;
  IDirect3DTexture9 *targets[2] = {};
  IDirect3DSurface9 *targetSurfaces[2] = {};
  IDirect3DSurface9 *back = nullptr, *depth = nullptr;

  // Sets up everything that stays the same from frame to frame, so Frame only changes targets,
  // textures and the world matrix. On false the members made so far are left for the destructor.
  bool Make() {
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    // No wait for the display's refresh, which would cap the frame rate.
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) != D3D_OK)
      return false;
    // A device on another back end would be timed under the wrong name, and the glFinish in Frame
    // relies on an OpenGL context.
    if (fernmoor::d3d9::GetBackendKind(device) != fernmoor::d3d9::BackendKind::OpenGL) return false;
    const Mesh &mesh = Patch();
    void *data = nullptr;
    device->CreateVertexBuffer(static_cast<UINT>(mesh.vertices.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY,
                               D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DPOOL_MANAGED, &vb, nullptr);
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, mesh.vertices.data(), mesh.vertices.size() * sizeof(Vertex));
    vb->Unlock();
    device->CreateIndexBuffer(static_cast<UINT>(mesh.indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                              D3DPOOL_MANAGED, &ib, nullptr);
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, mesh.indices.data(), mesh.indices.size() * 2);
    ib->Unlock();
    // Zero levels asks for the full chain, nine from 256 down to 1, which the loop below fills one
    // by one.
    device->CreateTexture(kTextureSize, kTextureSize, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      const UINT size = std::max(1u, kTextureSize >> level);
      const std::vector<uint32_t> texels = TextureLevel(size);
      D3DLOCKED_RECT lr{};
      texture->LockRect(level, &lr, nullptr, 0);
      for (UINT y = 0; y < size; ++y)
        std::memcpy(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch, texels.data() + y * size, size * 4);
      texture->UnlockRect(level);
    }
    for (int i = 0; i < 2; ++i) {
      device->CreateTexture(kTargetSize, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                            &targets[i], nullptr);
      // This surface, like the back buffer and depth surface fetched below, comes with a reference
      // of its own that the destructor releases.
      targets[i]->GetSurfaceLevel(0, &targetSurfaces[i]);
    }
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->GetDepthStencilSurface(&depth);

    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetIndices(ib);
    device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX *>(kView.m));
    device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX *>(kProjection.m));
    for (DWORD i = 0; i < 4; ++i) {
      D3DLIGHT9 light{};
      light.Type = kLights[i].point ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
      light.Diffuse = {kLights[i].r, kLights[i].g, kLights[i].b, 1};
      (kLights[i].point ? light.Position : light.Direction) = {kLights[i].x, kLights[i].y, kLights[i].z};
      light.Range = 10;
      // With the other two factors left at zero, point lights do not fade with distance, just as
      // in the OpenGL shader.
      light.Attenuation0 = 1;
      device->SetLight(i, &light);
      device->LightEnable(i, TRUE);
    }
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 0.8f};
    // Times the global ambient of 0x40 / 255 = 0.251 this gives 0.05, the ambient value the OpenGL
    // side uses.
    material.Ambient = {0.2f, 0.2f, 0.2f, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGCOLOR, kFogColour);
    device->SetRenderState(D3DRS_FOGSTART, Bits(kFogStart));
    device->SetRenderState(D3DRS_FOGEND, Bits(kFogEnd));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    return true;
  }

  // Spreads the draws over the whole grid: 50 draws step by 10 and use positions 0, 10, up to 490,
  // while 500 step by 1. The count should divide kDraws; a larger one makes the step 0 and stacks
  // the patches in one place.
  void Patches(int count) {
    for (int i = 0; i < count; ++i) {
      const Matrix world = World(i * (kDraws / count));
      device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX *>(world.m));
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kPatchVertices, 0, kPatchIndices / 3);
    }
  }

  void Frame() {
    device->BeginScene();
    // The two target passes run without a depth buffer; the main pass gets it back below.
    device->SetDepthStencilSurface(nullptr);
    for (int pass = 0; pass < 2; ++pass) {
      device->SetRenderTarget(0, targetSurfaces[pass]);
      device->Clear(0, nullptr, D3DCLEAR_TARGET, kFogColour, 1, 0);
      // The passes form a chain: the checkerboard is drawn into the first target, that into the
      // second, and the second textures the main pass. No pass samples the target it draws to.
      device->SetTexture(0, pass == 0 ? static_cast<IDirect3DBaseTexture9 *>(texture) : targets[0]);
      Patches(kTargetDraws);
    }
    device->SetRenderTarget(0, back);
    device->SetDepthStencilSurface(depth);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFogColour, 1, 0);
    device->SetTexture(0, targets[1]);
    Patches(kDraws);
    device->SetTexture(0, nullptr);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Waits for the rasterizer, so that work still queued is counted in this frame and not in the
    // next.
    glFinish();  // the back end's context is current on this thread
  }

  ~D3DWorkload() {
    // The list's type is spelled out because the pointers differ in type. Null entries are
    // skipped, so this also cleans up after a Make that stopped early. The resources go before the
    // device, and the device before the object that made it.
    for (IUnknown *u : std::initializer_list<IUnknown *>{targetSurfaces[0], targetSurfaces[1], targets[0], targets[1],
                                                         texture, vb, ib, back, depth})
      if (u) u->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
    fernmoor::d3d9::UseSystemAdapters();
    fernmoor::d3d9::UseDefaultBackend();
  }
};

void BM_FrameThroughD3D9(benchmark::State &state) {
  D3DWorkload w;
  if (!w.Make()) {
    state.SkipWithError("no OpenGL back end on this machine");
    return;
  }
  w.Frame();  // programs linked, textures uploaded
  FrameClock clock;
  for (auto _ : state) {
    clock.Start();
    w.Frame();
    clock.Stop();
  }
  Report(state, clock, &g_translatedFps);
}

// --- Directly against OpenGL -----------------------------------------------------------------

const char *const kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 world;
uniform mat4 viewProjection;
uniform mat4 view;
uniform vec4 lightVector[4];  // w = 1 for a point light (position), 0 for a direction
uniform vec3 lightColour[4];
uniform vec3 ambient;
uniform vec2 fog;  // start, end
uniform vec2 halfPixel;
out vec4 colour;
out vec2 texcoord;
out float fogFactor;
void main() {
  vec4 worldPosition = vec4(position, 1.0) * world;
  vec3 eye = (worldPosition * view).xyz;
  vec3 n = normalize((vec4(normal, 0.0) * world * view).xyz);
  vec3 lit = ambient;
  for (int i = 0; i < 4; ++i) {
    vec3 toLight = lightVector[i].w > 0.0 ? normalize((vec4(lightVector[i].xyz, 1.0) * view).xyz - eye)
                                          : -normalize((vec4(lightVector[i].xyz, 0.0) * view).xyz);
    lit += lightColour[i] * max(dot(n, toLight), 0.0);
  }
  colour = vec4(clamp(lit, 0.0, 1.0), 0.8);
  texcoord = uv;
  fogFactor = clamp((fog.y - eye.z) / (fog.y - fog.x), 0.0, 1.0);
  gl_Position = worldPosition * viewProjection;
  gl_Position.xy += halfPixel * gl_Position.w;
}
)";
// Fog blends the colour only and leaves alpha for the blending stage, as Direct3D's fog does.
const char *const kFragmentSource = R"(#version 330 core
in vec4 colour;
in vec2 texcoord;
in float fogFactor;
uniform sampler2D tex;
uniform vec3 fogColour;
layout(location = 0) out vec4 result;
void main() {
  vec4 c = colour * texture(tex, texcoord);
  result = vec4(mix(fogColour, c.rgb, fogFactor), c.a);
}
)";

struct DirectWorkload {
  SDL_Window *window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0;
  GLuint targets[2] = {}, targetFbos[2] = {};
  GLuint backTexture = 0, depthTexture = 0, backFbo = 0;
  GLint uWorld = -1;

  // The compile status is not read here: a shader that failed to compile makes the link fail, and
  // Make checks that.
  static GLuint Compile(GLenum kind, const char *source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
  }

  bool Make() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow("direct", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return false;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    // Follows Direct3D's conventions: depth runs from 0 to 1, and row 0 of a target is the top of
    // the picture, so the mesh's texture coordinates work unchanged on rendered targets. This call
    // is what needs OpenGL 4.5.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);

    program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexSource), fs = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    // The uniform calls below write to the program in use, so this has to come first.
    glUseProgram(program);
    uWorld = glGetUniformLocation(program, "world");
    const Matrix viewProjection = Multiply(kView, kProjection);
    // GL_TRUE because the arrays are stored row by row. With the shader's vector * matrix order,
    // the same numbers then serve both workloads.
    glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_TRUE, viewProjection.m);
    glUniformMatrix4fv(glGetUniformLocation(program, "view"), 1, GL_TRUE, kView.m);
    float vectors[16], colours[12];
    for (int i = 0; i < 4; ++i) {
      vectors[i * 4] = kLights[i].x, vectors[i * 4 + 1] = kLights[i].y, vectors[i * 4 + 2] = kLights[i].z;
      // The fourth component tells the shader how to read the other three: 1 for a position, 0 for
      // a direction.
      vectors[i * 4 + 3] = kLights[i].point ? 1.0f : 0.0f;
      colours[i * 3] = kLights[i].r, colours[i * 3 + 1] = kLights[i].g, colours[i * 3 + 2] = kLights[i].b;
    }
    glUniform4fv(glGetUniformLocation(program, "lightVector"), 4, vectors);
    glUniform3fv(glGetUniformLocation(program, "lightColour"), 4, colours);
    glUniform3f(glGetUniformLocation(program, "ambient"), 0.05f, 0.05f, 0.05f);
    glUniform2f(glGetUniformLocation(program, "fog"), kFogStart, kFogEnd);
    glUniform3f(glGetUniformLocation(program, "fogColour"), 0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f);
    glUniform1i(glGetUniformLocation(program, "tex"), 0);

    const Mesh &mesh = Patch();
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    // The vertex array object records this binding and the attribute layout, so it must be bound
    // beforehand; Frame then needs no buffer calls.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 2), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void *>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void *>(24));

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    int levels = 0;
    while ((kTextureSize >> levels) > 0) ++levels;
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, kTextureSize, kTextureSize);
    for (int level = 0; level < levels; ++level) {
      const UINT size = kTextureSize >> level;
      const std::vector<uint32_t> texels = TextureLevel(size);
      // This format and type pair reads each 32-bit texel with blue in the low byte and alpha in
      // the high one, as TextureLevel packs them.
      glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, static_cast<GLsizei>(size), static_cast<GLsizei>(size), GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenTextures(2, targets);
    glGenFramebuffers(2, targetFbos);
    for (int i = 0; i < 2; ++i) {
      glBindTexture(GL_TEXTURE_2D, targets[i]);
      glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kTargetSize, kTargetSize);
      // The default minifying filter expects mip levels; these textures have one.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, targetFbos[i]);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[i], 0);
    }
    glGenTextures(1, &backTexture);
    glBindTexture(GL_TEXTURE_2D, backTexture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kWidth, kHeight);
    glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glGenFramebuffers(1, &backFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backTexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Less-or-equal is Direct3D's default comparison, while OpenGL starts with less.
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    return true;
  }

  void Patches(int count, GLsizei width, GLsizei height) {
    // Direct3D 9 puts pixel centres at whole coordinates, OpenGL at halves, so the picture moves
    // half a pixel right and down. Clip space is 2 wide, so half a pixel is 1 / width; the shader
    // multiplies by w to undo the later divide.
    glUniform2f(glGetUniformLocation(program, "halfPixel"), 1.0f / static_cast<float>(width),
                -1.0f / static_cast<float>(height));
    for (int i = 0; i < count; ++i) {
      const Matrix world = World(i * (kDraws / count));
      glUniformMatrix4fv(uWorld, 1, GL_TRUE, world.m);
      glDrawElements(GL_TRIANGLES, kPatchIndices, GL_UNSIGNED_SHORT, nullptr);
    }
  }

  void Frame() {
    glDisable(GL_DEPTH_TEST);
    // Set by hand at each change of target size; in Direct3D, SetRenderTarget resets the viewport
    // itself.
    glViewport(0, 0, kTargetSize, kTargetSize);
    for (int pass = 0; pass < 2; ++pass) {
      glBindFramebuffer(GL_FRAMEBUFFER, targetFbos[pass]);
      glClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glBindTexture(GL_TEXTURE_2D, pass == 0 ? texture : targets[0]);
      Patches(kTargetDraws, kTargetSize, kTargetSize);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Uses the clear colour set in the target passes. Depth writes have to be on for the depth
    // part to take effect.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, targets[1]);
    Patches(kDraws, kWidth, kHeight);
    // Shown upright in the window, as a present does.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The destination's top and bottom are swapped, because the window's row 0 is at the bottom
    // while the back texture's is at the top.
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window);
    glFinish();
  }

  ~DirectWorkload() {
    // The GL names belong to the context, so they are deleted while it still exists, and the
    // window goes after it. Names still 0 after an early failure are ignored by the delete calls.
    if (context) {
      glDeleteProgram(program);
      glDeleteVertexArrays(1, &vao);
      glDeleteBuffers(1, &vbo);
      glDeleteBuffers(1, &ibo);
      glDeleteTextures(1, &texture);
      glDeleteTextures(2, targets);
      glDeleteFramebuffers(2, targetFbos);
      glDeleteTextures(1, &backTexture);
      glDeleteTextures(1, &depthTexture);
      glDeleteFramebuffers(1, &backFbo);
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

void BM_FrameDirectGL(benchmark::State &state) {
  DirectWorkload w;
  if (!w.Make()) {
    state.SkipWithError("no OpenGL 4.5 context on this machine");
    return;
  }
  // An untimed frame, so first-use work stays out of the clock, as in the Direct3D benchmark.
  w.Frame();
  FrameClock clock;
  for (auto _ : state) {
    clock.Start();
    w.Frame();
    clock.Stop();
  }
  Report(state, clock, &g_directFps);
}

// The cost of the translation: frame time through the stand-in over frame time in direct GL.
void BM_TranslationRatio(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(g_directFps);
  if (g_translatedFps > 0 && g_directFps > 0) {
    // Frame time is the inverse of the rate, so the quotient is turned over: 60 frames per second
    // direct against 50 translated gives 1.2, or 20 percent overhead. Without both rates no
    // counter is set.
    state.counters["frame_time_ratio"] = g_directFps / g_translatedFps;
    state.counters["overhead_percent"] = (g_directFps / g_translatedFps - 1) * 100;
  }
}

// Judged by real time, since the rasterizer works on other threads that the calling thread's CPU
// time would miss. The longer minimum time steadies the two rates.
BENCHMARK(BM_FrameThroughD3D9)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FrameDirectGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
// Registered last so that both rates are already stored; one iteration is enough, as the loop
// measures nothing itself.
BENCHMARK(BM_TranslationRatio)->Iterations(1);

}  // namespace
