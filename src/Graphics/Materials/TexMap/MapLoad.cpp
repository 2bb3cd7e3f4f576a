/*
 * Fills a map from its scene record. For each file name, Load tries the texture cache, then the
 * embedded files, then the main storage, and has the map kind's own CreateTexture turn the bytes
 * into a texture. LoadCombined does the same under a name joined with another map's, then copies
 * that map's colour into the new textures. Missing files are logged and leave the map with fewer
 * textures.
 */
#include <cmath>
#include <string>

#include "Engine/Graphics/RenderDevice.h"
#include "Engine/Graphics/TexMap/CubeRegistry.h"
#include "Engine/Graphics/TexMap/EnvironmentMap.h"
#include "Engine/Graphics/TexMap/Map.h"
#include "Engine/Graphics/TexMap/TextureLoading.h"
#include "Engine/Scene/Scene.pb.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

namespace {

// The whole file from the main storage; false when it is not there or cannot be read.
bool ReadFromStorage(const std::string &name, std::string *data) {
  Storage::CMainStorage *storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile *file = storage->Open(name);
  if (!file) return false;
  data->resize(file->GetSize());
  const bool read = data->empty() || file->Read(data->data(), static_cast<unsigned>(data->size())) != 0;
  // The file is closed whether or not the read succeeded.
  storage->Close(file);
  // An empty file counts as a failure, like a missing one.
  return read && !data->empty();
}

}  // namespace

void Map::Load(const ScenePack::TextureMap &record, const TextureFileTable &files, TextureLoadingContext &context,
               const std::string &prefix) {
  m_Changed = true;
  // Set before any CreateTexture call, because EnvironmentMap registers its cube under this name.
  // It equals the path of file 0, which is what the registry lookup below uses.
  m_Name = record.texture_size() > 0 ? prefix + record.texture(0) : std::string("Unloaded");
  const int kind = GetKind();
  m_AddressModes = static_cast<uint16_t>(record.addressmodes());
  m_AddressU = AddressModeU(m_AddressModes);
  m_AddressV = AddressModeV(m_AddressModes);
  m_TexCoordChannel = static_cast<int16_t>(record.texcoordchannel());

  CRenderDevice *renderDevice = context.renderDevice ? context.renderDevice : CRenderDevice::Instance();
  const UINT fileCount = static_cast<UINT>(record.texture_size());
  for (UINT index = 0; index < fileCount; ++index) {
    const std::string &name = record.texture(static_cast<int>(index));
    const std::string path = prefix + name;
    UINT width = static_cast<UINT>(record.width());
    UINT height = static_cast<UINT>(record.height());
    // The modifier changes the local sizes, while the record keeps the original width that
    // ComputeSkipLevels compares against.
    if (CTextureSizeModifier *modifier = GetTextureSizeModifier()) modifier->ModifyTextureSize(name, width, height);

    // The kind is part of the key because the same file can give different pixels, such as alpha
    // made from grey.
    IDirect3DTexture9 *texture = context.textureCache.Find(path, kind);
    if (texture) {
      m_CreatedTexture = false;
    } else {
      TextureRequest request;
      request.width = width;
      request.height = height;
      request.name = name;
      request.fileCount = fileCount;
      request.fileIndex = index;
      request.skipLevels = ComputeSkipLevels(static_cast<UINT>(record.width()), width);

      // Must outlive the CreateTexture call, since data may point into it.
      std::string stored;
      std::string_view data;
      const auto embedded = files.find(name);
      if (embedded != files.end() && embedded->second) data = embedded->second->data();
      else if (ReadFromStorage(name, &stored)) data = stored;
      else CLog::Print("FAILED to find and load texture: %s\n", name.c_str());

      if (!data.empty()) {
        texture = CreateTexture(renderDevice->m_Device, data, request);
        // The cache keeps the creation reference. A null result is not reported here, as it is
        // normal for cube files and faces.
        if (texture) context.textureCache.Insert(path, kind, texture);
      }
      // Set even when loading failed. After the loop the flag describes the last file handled.
      m_CreatedTexture = true;
    }
    // The pointer is stored without a further reference, so it relies on the cache keeping the
    // texture.
    if (texture) m_Textures.push_back(texture);

    // If the cube is already registered, the remaining face files need not be loaded. On the first
    // load of a cube made of images the lookup finds nothing and the loop goes on.
    if (index == 0 && (kind == MAP_KIND_ENVIRONMENT || kind == 10)) {
      auto *environment = dynamic_cast<EnvironmentMap *>(this);
      IDirect3DCubeTexture9 *cube = CubeRegistry::Find(path);
      if (environment && cube) {
        environment->SetCubeTexture(cube);
        environment->m_CubeComplete = true;
        return;
      }
    }
  }
}

void Map::LoadCombined(const ScenePack::TextureMap &record, const TextureFileTable &files,
                       TextureLoadingContext &context, Map *other) {
  // The other map's name as prefix keeps combined textures apart in the cache: b.png combined with
  // a.jpg is stored as a.jpgb.png.
  Load(record, files, context, other ? other->m_Name : std::string());
  // A texture from the cache already had the colour copied in when it was created, so the copy is
  // skipped.
  if (m_CreatedTexture && other) CombineWith(*other);
}

void Map::CombineWith(Map &other) {
  // Textures are paired by index, so differing counts leave everything unchanged.
  if (m_Textures.empty() || m_Textures.size() != other.m_Textures.size()) return;
  for (size_t i = 0; i < m_Textures.size(); ++i) {
    IDirect3DTexture9 *mine = m_Textures[i];
    IDirect3DTexture9 *theirs = other.m_Textures[i];
    // A false result does not mean that nothing was copied: with differing sizes or level counts
    // the shared part has still been written.
    if (CopyTextureColour(mine, theirs)) continue;
    CLog::Print("Can't combine two textures: '%s' and '%s'. ", m_Name.c_str(), other.m_Name.c_str());
    const DWORD myLevels = mine->GetLevelCount(), theirLevels = theirs->GetLevelCount();
    if (myLevels != theirLevels)
      CLog::Print("There are have different mipmap levels: %u and %u. ", static_cast<unsigned>(myLevels),
                  static_cast<unsigned>(theirLevels));
    D3DSURFACE_DESC a{}, b{};
    mine->GetLevelDesc(0, &a);
    theirs->GetLevelDesc(0, &b);
    if (a.Width != b.Width || a.Height != b.Height)
      CLog::Print("There are have different sizes: (%u, %u) and (%u, %u).", a.Width, a.Height, b.Width, b.Height);
    CLog::Print("\n");
  }
}
