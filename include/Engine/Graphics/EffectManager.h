// The one place effects come from: the effect descriptions of the storage, read on first request.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "Engine/Graphics/Effect.h"
#include "Engine/Graphics/LuaMetaText.h"

namespace Storage {
class IStorage;
class IStorageFile;
}

class EffectUpdateObserver {
public:
  // Registers with the process-wide manager; the destructor unregisters.
  EffectUpdateObserver();
  // The manager knows observers by address, so a copy needs a registration of its own; a
  // compiler-made copy constructor would skip it, yet the destructor would still unregister.
  EffectUpdateObserver(const EffectUpdateObserver &);
  // Assignment changes no address, so both objects keep their registrations and nothing is copied.
  EffectUpdateObserver &operator=(const EffectUpdateObserver &) { return *this; }
  virtual ~EffectUpdateObserver();
  // The weak pointer does not keep the effect alive: lock it and test the result before use.
  virtual void OnEffectUpdate(std::weak_ptr<Effect> effect) = 0;
};

class EffectUpdateManager {
public:
  virtual ~EffectUpdateManager() = default;
  virtual std::size_t Register(EffectUpdateObserver *observer);
  virtual void Unregister(EffectUpdateObserver *observer);
  virtual void NotifyAll(std::weak_ptr<Effect> effect);

  // Plain pointers that are not owned; an observer has to leave the list before its memory goes.
  std::vector<EffectUpdateObserver *> observers;
};

// One file compiled with different static values gives different effects, so both parts identify
// an entry.
struct CompiledEffectKey {
  std::string fileName;
  std::map<std::string, int> staticValues;
  // The file name decides first and the values break ties: ("a", x=2) sorts before ("b", x=1), but
  // after ("a", x=1).
  bool operator<(const CompiledEffectKey &o) const {
    return fileName != o.fileName ? fileName < o.fileName : staticValues < o.staticValues;
  }
  bool operator==(const CompiledEffectKey &o) const {
    return fileName == o.fileName && staticValues == o.staticValues;
  }
};
using CompiledEffectCache = std::map<CompiledEffectKey, std::unique_ptr<Effect>>;

struct EffectFileRecord {
  EffectFileRecord() = default;
  EffectFileRecord(const EffectFileRecord &) = delete;
  EffectFileRecord &operator=(const EffectFileRecord &) = delete;
  ~EffectFileRecord();

  void ReadHeader();
  // The record keeps the owning pointer in effect; a caller that needs the effect for longer must
  // lock the result.
  std::weak_ptr<Effect> LoadEffect();

  Storage::IStorage *storage = nullptr;
  Storage::IStorageFile *file = nullptr;
  LuaHost *scriptHost = nullptr;
  std::string fileName;
  std::string effectName;
  std::vector<std::string> conditionTextures;
  std::shared_ptr<Effect> effect;
  // Disk files that ReloadChangedEffectFiles watches.
  std::string watchPath;
  FILETIME watchTime{};
  bool watched = false;

private:
  std::string ReadContent();
};

class EffectManager : public EffectUpdateManager {
public:
  static EffectManager *Instance(Storage::IStorage *storage);
  // Deletes the process-wide manager (at shutdown).
  static void DestroyInstance();

  explicit EffectManager(Storage::IStorage *storage);
  ~EffectManager() override;

  void SetMaterialSetName(const std::string &name);
  const std::string &GetMaterialSetName() const { return materialSetName; }
  Effect *FindEffect(const std::vector<std::string> &textures, const std::string &pattern);
  // The raw pointer carries no ownership, so it is valid just as long as something in the manager
  // still holds the effect.
  Effect *GetEffect(const std::string &name);

  // Watches the record's file on disk for ReloadChangedEffectFiles.
  void WatchFile(const std::string &fileName, const std::string &path);
  void ReloadChangedEffectFiles();
  // Told of every effect that ReloadChangedEffectFiles read again.
  virtual void OnEffectReloaded(std::weak_ptr<Effect> effect);

  // Records cannot be copied; held by pointer, they also keep their addresses when the vector
  // grows.
  std::vector<std::unique_ptr<EffectFileRecord>> records;
  bool scanned = false;
  Storage::IStorage *storage = nullptr;
  // Members are destroyed in reverse order, so this host goes before records does; a record's
  // destructor cannot use it unless the manager's destructor has emptied the list first.
  LuaHost scriptHost;
  CompiledEffectCache compiledEffects;
  // Lookups of compiledEffects that found their entry.
  std::uint64_t compiledEffectHits = 0;
  std::string materialSetName;
  // An effect held here outlives its replacement in a record, which keeps raw pointers to it valid
  // until the entry is removed.
  std::vector<std::shared_ptr<Effect>> retiredEffects;

private:
  void ListEffectFiles();
};
