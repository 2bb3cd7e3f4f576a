/*
 * Gives storages without their own GetFileTime a time of 0.
 */
#include "Engine/Storage/Storage.h"

namespace Storage {

unsigned int IStorage::GetFileTime(const std::string &) { return 0; }

}  // namespace Storage
