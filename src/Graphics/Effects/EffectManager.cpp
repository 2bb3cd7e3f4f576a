/*
 * Finds shader effects by name or by the textures they require, builds them on first use and
 * rebuilds them when a watched file changes. The first lookup or watch scans the storage for XML
 * files and keeps a record for each, holding just its header until a lookup matches. Lookups hand
 * out plain pointers to effects that the manager's records own. A reload builds a new effect for
 * the changed record and passes it to the registered observers, which sign on and off through
 * their own constructors and destructor.
 */
#include "Engine/Graphics/EffectManager.h"

#include <algorithm>
#include <regex>

#include <pugixml.hpp>

#include "Engine/Graphics/EffectDescriptionReader.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/Storage.h"
#include "Engine/Storage/StorageFile.h"
#include "Engine/Utils/Log.h"

namespace {
EffectManager *g_Instance = nullptr;

// Zero for a file that cannot be read: any later time counts as a change.
FILETIME LastWriteTime(const std::string &path) {
  // A zero time is also what a watch on a file that does not exist yet starts with, so the file's
  // first appearance triggers a reload.
  WIN32_FILE_ATTRIBUTE_DATA status{};
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &status) ? status.ftLastWriteTime : FILETIME{};
}
} // namespace

// ---- observers ----

EffectUpdateObserver::EffectUpdateObserver() {
  EffectManager::Instance(Storage::CMainStorage::Instance())->Register(this);
}

// A copy has its own address, so it has to register itself, which the delegated constructor does.
// A defaulted copy constructor would leave the new object out of the list.
EffectUpdateObserver::EffectUpdateObserver(const EffectUpdateObserver &) : EffectUpdateObserver() {}

EffectUpdateObserver::~EffectUpdateObserver() {
  EffectManager::Instance(Storage::CMainStorage::Instance())->Unregister(this);
}

// The returned index is the position at this moment. Unregister shifts later entries down, so it
// does not serve as a lasting handle.
std::size_t EffectUpdateManager::Register(EffectUpdateObserver *observer) {
  observers.push_back(observer);
  return observers.size() - 1;
}

// Removes every entry equal to the pointer, so one call undoes a double registration, and an
// unknown pointer changes nothing.
void EffectUpdateManager::Unregister(EffectUpdateObserver *observer) {
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void EffectUpdateManager::NotifyAll(std::weak_ptr<Effect> effect) {
  // A copy: an observer may unregister itself or others while it is told.
  std::vector<EffectUpdateObserver *> current = observers;
  // Looking in the live list again skips an observer removed earlier in this round. One added
  // during the round is not in the copy and is first told at the next call.
  for (EffectUpdateObserver *observer : current)
    if (std::find(observers.begin(), observers.end(), observer) != observers.end()) observer->OnEffectUpdate(effect);
}

// ---- records ----

EffectFileRecord::~EffectFileRecord() {
  if (file && storage) storage->Close(file);
}

// Returns an empty string alike for no file, no data and an empty file. The bytes are copied out
// before ReleaseData, so the result does not depend on the file's buffer.
std::string EffectFileRecord::ReadContent() {
  if (!file) return {};
  unsigned size = file->GetSize();
  const char *data = static_cast<const char *>(file->GetData(size));
  std::string content = data ? std::string(data, size) : std::string();
  file->ReleaseData();
  return content;
}

// Reopens the file so that a reload sees its present content, then takes the name and required
// textures from the first Name and first Condition element under the root. If reading or parsing
// fails, both stay empty.
void EffectFileRecord::ReadHeader() {
  if (file) storage->Close(file);
  file = storage ? storage->Open(fileName) : nullptr;
  effectName.clear();
  conditionTextures.clear();
  std::string content = ReadContent();
  pugi::xml_document document;
  if (!content.empty() && document.load_buffer(content.data(), content.size())) {
    pugi::xml_node root = document.first_child();
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
      if (child.type() == pugi::node_element && std::string(child.name()) == "Name") {
        pugi::xml_node text = child.first_child();
        if (text && (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)) effectName = text.value();
        break;
      }
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
      if (child.type() == pugi::node_element && std::string(child.name()) == "Condition") {
        for (pugi::xml_node texture = child.first_child(); texture; texture = texture.next_sibling())
          if (texture.type() == pugi::node_element && std::string(texture.name()) == "Texture")
            conditionTextures.push_back(texture.text().get());
        break;
      }
  }
  // Makes the next LoadEffect build anew. A caller that still needs the old effect must take its
  // own reference before calling ReadHeader.
  effect.reset();
}

std::weak_ptr<Effect> EffectFileRecord::LoadEffect() {
  if (effect) return effect;
  // The effect is stored before it is parsed, so a file with errors still yields an effect and is
  // not parsed again at each lookup.
  effect = std::make_shared<Effect>();
  effect->metaText.host = scriptHost;
  effect->fileName = fileName;
  std::string content = ReadContent();
  // Content accepted as meta text is complete here; anything else goes on to the XML reader.
  if (effect->SetMetaText(content.data(), std::uint32_t(content.size()))) return effect;
  EffectDescriptionReader reader;
  reader.Load(content.data(), content.size(), effect.get());
  if (!reader.messages.empty()) {
    CLog::Print("Messages on load effect file %s:\n", fileName.c_str());
    for (const std::string &message : reader.messages) CLog::Print("%s\n", message.c_str());
  }
  return effect;
}

// ---- manager ----

EffectManager *EffectManager::Instance(Storage::IStorage *storage) {
  // The storage argument counts only in the call that creates the instance; later calls ignore it.
  if (!g_Instance) g_Instance = new EffectManager(storage);
  return g_Instance;
}

void EffectManager::DestroyInstance() {
  delete g_Instance;
  g_Instance = nullptr;
}

EffectManager::EffectManager(Storage::IStorage *mainStorage) : storage(mainStorage) {
  scriptHost.InitStandard(mainStorage);
}

EffectManager::~EffectManager() {
  compiledEffects.clear();
  // Records close their files through the storage, so the storage must outlive the manager.
  records.clear();
}

void EffectManager::SetMaterialSetName(const std::string &name) {
  if (!materialSetName.empty())
    CLog::Print("EffectManager::SetMaterialSetName(): Material set name is already set. Loaded materials won't be "
                "changed.\n");
  materialSetName = name;
}

void EffectManager::ListEffectFiles() {
  // Set before the search, so a missing storage or a failed search is not tried again and later
  // lookups simply find nothing.
  scanned = true;
  if (!storage) return;
  std::vector<std::string> names;
  if (!storage->FindFiles(".*\\.xml", &names)) return;
  for (const std::string &name : names) {
    auto record = std::make_unique<EffectFileRecord>();
    record->storage = storage;
    record->scriptHost = &scriptHost;
    record->fileName = name;
    record->ReadHeader();
    records.push_back(std::move(record));
  }
}

Effect *EffectManager::FindEffect(const std::vector<std::string> &textures, const std::string &pattern) {
  if (!scanned) ListEffectFiles();
  std::vector<std::regex> patterns;
  try {
    // The prefixed pattern is tried on all records before the plain one. With set "Night" and
    // pattern "Wall.*", "Night.Wall1" wins over "Wall1" even if the latter's record comes first.
    if (!materialSetName.empty()) patterns.emplace_back(materialSetName + "\\." + pattern, std::regex::ECMAScript);
    patterns.emplace_back(pattern, std::regex::ECMAScript);
  } catch (const std::regex_error &) {
    CLog::Print("Error: bad effect name pattern '%s'\n", pattern.c_str());
    return nullptr;
  }
  for (const std::regex &expression : patterns)
    for (const auto &record : records) {
      // The order of textures does not matter: a request for A and B fits a condition listing B
      // and A, but not one listing A, B and C.
      if (record->conditionTextures.size() != textures.size()) continue;
      if (!std::regex_match(record->effectName, expression)) continue;
      bool all = std::all_of(textures.begin(), textures.end(), [&](const std::string &texture) {
        return std::find(record->conditionTextures.begin(), record->conditionTextures.end(), texture) !=
               record->conditionTextures.end();
      });
      if (all) return record->LoadEffect().lock().get();
    }
  return nullptr;
}

Effect *EffectManager::GetEffect(const std::string &name) {
  if (!scanned) ListEffectFiles();
  std::string prefixed = materialSetName + "." + name;
  for (const auto &record : records)
    if (record->effectName == prefixed) return record->LoadEffect().lock().get();
  for (const auto &record : records)
    if (record->effectName == name) return record->LoadEffect().lock().get();
  return nullptr;
}

void EffectManager::WatchFile(const std::string &fileName, const std::string &path) {
  // The scan must come first, because a watch is stored in an existing record; a file name without
  // a record is ignored.
  if (!scanned) ListEffectFiles();
  for (const auto &record : records)
    if (record->fileName == fileName) {
      record->watchPath = path;
      record->watched = true;
      record->watchTime = LastWriteTime(path);
    }
}

void EffectManager::OnEffectReloaded(std::weak_ptr<Effect> effect) { NotifyAll(effect); }

void EffectManager::ReloadChangedEffectFiles() {
  std::vector<EffectFileRecord *> changed;
  for (const auto &record : records) {
    if (!record->watched) continue;
    WIN32_FILE_ATTRIBUTE_DATA status{};
    // A file that cannot be queried now keeps its old time and is checked again at the next call.
    if (!GetFileAttributesExA(record->watchPath.c_str(), GetFileExInfoStandard, &status)) continue;
    // Any difference counts, so restoring an older copy of the file also triggers a reload.
    const bool same = CompareFileTime(&status.ftLastWriteTime, &record->watchTime) == 0;
    record->watchTime = status.ftLastWriteTime;
    if (same) continue;
    changed.push_back(record.get());
    CLog::Print("Update effect file: %s\n", record->fileName.c_str());
  }
  // Cleared before the first observer is told, so no entry from before the reload is left by then.
  if (!changed.empty()) compiledEffects.clear();
  for (EffectFileRecord *record : changed) {
    // Lookups handed out plain pointers to the old effect: it stays alive with the manager.
    if (record->effect) retiredEffects.push_back(record->effect);
    // ReadHeader must run first: it drops the cached effect, without which LoadEffect would return
    // the old one.
    record->ReadHeader();
    OnEffectReloaded(record->LoadEffect());
  }
}
