// MMIO over a memory block or a disk file: one read buffer, RIFF chunk navigation with bounds checks.
#include "mmio.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Implements read-only MMIO handles, with one set of buffer pointers serving both memory blocks
// and disk files. The public calls look the handle up in a locked set, then work on its MmioFile
// through Position, SeekTo, ReadBytes and Refill. A memory block is one buffer that is full from
// the start, while a disk file's buffer is a window that Refill moves. mmioDescend and mmioAscend
// walk RIFF chunks on top of these, keeping their state in the caller's MMCKINFO. The lock covers
// the set of handles and not the files, so calls on one handle must not overlap.
struct MmioFile {
  bool memory = false;
  std::FILE *file = nullptr;
  LONG size = 0;              // bytes in the memory block or the file
  std::vector<char> storage;  // the read buffer of a disk file
  MMIOINFO info{};            // pchBuffer .. pchEndRead, lBufOffset: the buffer state
};

std::mutex g_handlesLock;
std::set<MmioFile *> g_handles;

// The pointer is looked up before it is dereferenced, so a null, unknown or closed handle yields
// null.
MmioFile *FromHandle(HMMIO mmio) {
  auto *f = reinterpret_cast<MmioFile *>(mmio);
  std::lock_guard<std::mutex> guard(g_handlesLock);
  return g_handles.count(f) ? f : nullptr;
}

// The logical position is derived, not stored: a buffer loaded from offset 8192 with pchNext 100
// bytes in gives 8292. For a memory block lBufOffset stays 0.
LONG Position(const MmioFile &f) { return f.info.lBufOffset + static_cast<LONG>(f.info.pchNext - f.info.pchBuffer); }

// Refills a disk file's buffer from the current position. Memory files have nothing more to give.
bool Refill(MmioFile &f) {
  // Counts as success with the state unchanged, so a caller of mmioAdvance recognises the end by
  // pchNext still being equal to pchEndRead.
  if (f.memory) return true;
  const LONG pos = Position(f);
  // The FILE's own position is not kept in step with the logical one, because SeekTo changes just
  // the buffer state; hence the seek before each read.
  if (std::fseek(f.file, pos, SEEK_SET) != 0) return false;
  const std::size_t n = std::fread(f.info.pchBuffer, 1, static_cast<std::size_t>(f.info.cchBuffer), f.file);
  // Zero bytes without an error is the end of the file: the buffer becomes empty and the position
  // stays where it was.
  if (n == 0 && std::ferror(f.file)) return false;
  f.info.lBufOffset = pos;
  f.info.pchNext = f.info.pchBuffer;
  f.info.pchEndRead = f.info.pchBuffer + n;
  f.info.lDiskOffset = pos + static_cast<LONG>(n);
  return true;
}

bool SeekTo(MmioFile &f, LONG pos) {
  if (pos < 0 || pos > f.size) return false;
  if (f.memory) {
    f.info.pchNext = f.info.pchBuffer + pos;
    return true;
  }
  const LONG valid = static_cast<LONG>(f.info.pchEndRead - f.info.pchBuffer);
  // A target within the loaded window, its end included, just moves the pointer and keeps the
  // buffered bytes.
  if (pos >= f.info.lBufOffset && pos <= f.info.lBufOffset + valid) {
    f.info.pchNext = f.info.pchBuffer + (pos - f.info.lBufOffset);
  } else {
    // Outside the window the buffer is marked empty at the new offset. Nothing is read yet; the
    // next ReadBytes refills from there.
    f.info.lBufOffset = pos;
    f.info.pchNext = f.info.pchEndRead = f.info.pchBuffer;
  }
  return true;
}

// Returns fewer bytes than asked at the end of the data, but -1 on a disk error, even if part of
// the request was already copied. With 100 bytes buffered and 300 wanted, it copies 100, refills
// and copies the other 200.
LONG ReadBytes(MmioFile &f, char *out, LONG count) {
  LONG done = 0;
  while (done < count) {
    LONG avail = static_cast<LONG>(f.info.pchEndRead - f.info.pchNext);
    if (avail == 0) {
      if (f.memory) break;
      if (!Refill(f)) return -1;
      avail = static_cast<LONG>(f.info.pchEndRead - f.info.pchNext);
      if (avail == 0) break;
    }
    const LONG n = avail < count - done ? avail : count - done;
    std::memcpy(out + done, f.info.pchNext, static_cast<std::size_t>(n));
    f.info.pchNext += n;
    done += n;
  }
  return done;
}

bool ReadDword(MmioFile &f, DWORD &value) {
  unsigned char b[4];
  if (ReadBytes(f, reinterpret_cast<char *>(b), 4) != 4) return false;
  // Assembled low byte first, independent of the machine's byte order, as RIFF stores its numbers:
  // the bytes 'R' 'I' 'F' 'F' give 0x46464952.
  value = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
          (static_cast<DWORD>(b[3]) << 24);
  return true;
}

// Accepts a caller's buffer state if it points into our buffer.
bool TakeState(MmioFile &f, const MMIOINFO &info) {
  if (info.pchBuffer != f.info.pchBuffer || info.pchNext < f.info.pchBuffer || info.pchNext > f.info.pchEndRead)
    return false;
  // Just the read pointer is taken over; changes the caller made to other fields, such as the
  // buffer size, are ignored.
  f.info.pchNext = info.pchNext;
  return true;
}

// The caller gets pointers into the live buffer and may read from pchNext to pchEndRead directly.
// They are good until the handle is closed, though a refill replaces the bytes behind them.
void GiveState(const MmioFile &f, MMIOINFO &info) {
  info = f.info;
  info.hmmio = reinterpret_cast<HMMIO>(const_cast<MmioFile *>(&f));
}

}  // namespace

HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
  auto fail = [info](UINT error) -> HMMIO {
    if (info) info->wErrorRet = error;
    return nullptr;
  };
  if (flags & (MMIO_WRITE | 0x00001000 /* MMIO_CREATE */)) return fail(MMIOERR_CANNOTWRITE);
  auto f = std::make_unique<MmioFile>();
  // The caller's block is used in place, not copied, so it must outlive the handle; mmioClose does
  // not free it.
  if (info && info->fccIOProc == FOURCC_MEM) {
    if (info->cchBuffer <= 0 || !info->pchBuffer) return fail(MMIOERR_CANNOTOPEN);
    f->memory = true;
    f->size = info->cchBuffer;
    f->info.cchBuffer = info->cchBuffer;
    f->info.pchBuffer = info->pchBuffer;
    f->info.pchNext = info->pchBuffer;
    f->info.pchEndRead = info->pchBuffer + info->cchBuffer;
  } else {
    if (!fileName || !*fileName) return fail(MMIOERR_FILENOTFOUND);
    std::string path(fileName);
    for (char &c : path)
      if (c == '\\') c = '/';
    f->file = std::fopen(path.c_str(), "rb");
    if (!f->file) return fail(MMIOERR_FILENOTFOUND);
    long end = -1;
    if (std::fseek(f->file, 0, SEEK_END) == 0) end = std::ftell(f->file);
    // Positions are LONGs, so a file beyond 0x7fffffff bytes is refused. MmioFile has no
    // destructor that closes the FILE, which is why this path closes it by hand.
    if (end < 0 || end > 0x7fffffffL) {
      std::fclose(f->file);
      return fail(MMIOERR_CANNOTREAD);
    }
    f->size = static_cast<LONG>(end);
    const LONG bufferSize = (info && info->cchBuffer > 0) ? info->cchBuffer : MMIO_DEFAULTBUFFER;
    f->storage.resize(static_cast<std::size_t>(bufferSize));
    f->info.cchBuffer = bufferSize;
    // The info points into storage, so storage must not be resized after this.
    f->info.pchBuffer = f->storage.data();
    // Starts empty at offset 0. The FILE still stands at its end from the size check, which does
    // no harm as Refill seeks first.
    f->info.pchNext = f->info.pchEndRead = f->info.pchBuffer;
  }
  f->info.dwFlags = flags;
  // From here the handle owns the object, and mmioClose deletes it.
  MmioFile *raw = f.release();
  {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    g_handles.insert(raw);
  }
  if (info) info->wErrorRet = MMSYSERR_NOERROR;
  return reinterpret_cast<HMMIO>(raw);
}

MMRESULT mmioClose(HMMIO mmio, UINT) {
  MmioFile *f = FromHandle(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> guard(g_handlesLock);
    // Taken out of the set before the delete, so that a later lookup does not find a freed object.
    g_handles.erase(f);
  }
  MMRESULT result = MMSYSERR_NOERROR;
  if (f->file && std::fclose(f->file) != 0) result = MMIOERR_CANNOTCLOSE;
  delete f;
  return result;
}

LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count) {
  MmioFile *f = FromHandle(mmio);
  if (!f || count < 0 || (count > 0 && !buffer)) return -1;
  return ReadBytes(*f, buffer, count);
}

LONG mmioSeek(HMMIO mmio, LONG offset, int origin) {
  MmioFile *f = FromHandle(mmio);
  if (!f) return -1;
  // Computed in 64 bits, so a large base plus a large offset cannot overflow before the range
  // check. A refused seek leaves the position alone, and seeking exactly to the end is allowed.
  long long base = 0;
  switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = Position(*f); break;
    case SEEK_END: base = f->size; break;
    default: return -1;
  }
  const long long target = base + offset;
  if (target < 0 || target > f->size) return -1;
  if (!SeekTo(*f, static_cast<LONG>(target))) return -1;
  return static_cast<LONG>(target);
}

MMRESULT mmioGetInfo(HMMIO mmio, LPMMIOINFO info, UINT) {
  MmioFile *f = FromHandle(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  GiveState(*f, *info);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO mmio, LPCMMIOINFO info, UINT) {
  MmioFile *f = FromHandle(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!info || !TakeState(*f, *info)) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO mmio, LPMMIOINFO info, UINT flags) {
  MmioFile *f = FromHandle(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (flags & MMIO_WRITE) return MMIOERR_CANNOTWRITE;
  // The caller's pchNext must be adopted first, since Refill loads from the position it implies;
  // bytes not yet consumed are loaded again at the start of the buffer.
  if (info && !TakeState(*f, *info)) return MMSYSERR_INVALPARAM;
  if (!Refill(*f)) return MMIOERR_CANNOTREAD;
  if (info) GiveState(*f, *info);
  return MMSYSERR_NOERROR;
}

// Searches forward from the current position among chunks of one level: a container that does not
// match is skipped whole, not entered. On failure chunk is left unchanged, but the position may
// have moved.
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO *parent, UINT flags) {
  MmioFile *f = FromHandle(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  long long limit = f->size;
  if (parent) {
    // Summed in 64 bits because both fields are DWORDs. A parent with data at 8 and size 36 ends
    // the search at 44, or at the end of the data if that comes first.
    const long long parentEnd = static_cast<long long>(parent->dwDataOffset) + parent->cksize;
    if (parentEnd < limit) limit = parentEnd;
  }
  // Saved up front, because a match overwrites the same fields with what was found.
  const FOURCC wantedId = chunk->ckid;
  const FOURCC wantedType = chunk->fccType;
  for (;;) {
    const long long pos = Position(*f);
    if (pos + 8 > limit) return MMIOERR_CHUNKNOTFOUND;
    DWORD id = 0, size = 0, type = 0;
    if (!ReadDword(*f, id) || !ReadDword(*f, size)) return MMIOERR_CHUNKNOTFOUND;
    const long long dataOffset = pos + 8;
    const bool container = id == FOURCC_RIFF || id == FOURCC_LIST;
    // Every chunk must fit inside its parent and inside the data.
    if (dataOffset + static_cast<long long>(size) > limit) return MMIOERR_CHUNKNOTFOUND;
    if (container) {
      // Reading the form type leaves a matched container positioned at its first subchunk, while
      // dwDataOffset still points at the type, 4 bytes earlier.
      if (size < 4 || !ReadDword(*f, type)) return MMIOERR_CHUNKNOTFOUND;
    }
    bool match = false;
    if (flags & MMIO_FINDCHUNK) match = id == wantedId;
    else if (flags & MMIO_FINDRIFF) match = id == FOURCC_RIFF && type == wantedType;
    else if (flags & MMIO_FINDLIST) match = id == FOURCC_LIST && type == wantedType;
    else match = true;
    if (match) {
      chunk->ckid = id;
      chunk->cksize = size;
      chunk->fccType = container ? type : 0;
      chunk->dwDataOffset = static_cast<DWORD>(dataOffset);
      chunk->dwFlags = 0;
      return MMSYSERR_NOERROR;
    }
    // Chunks start on even offsets: data at 20 with size 5 puts the next header at 20 + 5 + 1 =
    // 26. Each pass moves at least 8 bytes on, so the loop ends.
    long long next = dataOffset + size + (size & 1);
    if (next > limit) return MMIOERR_CHUNKNOTFOUND;
    if (!SeekTo(*f, static_cast<LONG>(next))) return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT) {
  MmioFile *f = FromHandle(mmio);
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  // Worked out from the chunk alone, so it does not matter how much of it was read. Data at 20
  // with size 5 leads to 26, or to 25 when the file ends there.
  long long end = static_cast<long long>(chunk->dwDataOffset) + chunk->cksize;
  if (end > f->size) return MMIOERR_CANNOTSEEK;
  if ((chunk->cksize & 1) && end < f->size) ++end;  // the pad byte, when the data has it
  if (!SeekTo(*f, static_cast<LONG>(end))) return MMIOERR_CANNOTSEEK;
  return MMSYSERR_NOERROR;
}
