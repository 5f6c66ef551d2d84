// The file layer: every call goes to the engine's default layer, after the
// point has been counted and, when it is the armed one, answered with the
// fault instead. For a power loss it keeps, per file, what each write since
// that file's last sync overwrote, so that the loss can put it back.
#include "FaultPlan.h"
#include "FaultVfsInternal.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What one unsynced write or truncation replaced: the bytes from Offset on
// (as far as the file reached) and the file's size before it.
struct Undo {
  sqlite3_int64 Offset;
  std::vector<char> Old;
  sqlite3_int64 Length;  // bytes the write covered
  sqlite3_int64 OldSize;
  bool Truncation;
};

struct UndoLog {
  std::vector<Undo> Entries;
};

bool gPowerLossEndsParent = false;

std::mutex gMutex;
std::map<std::string, UndoLog> gLogs;  // by path; survives closing, ends with deletion

sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gVfs;
sqlite3_io_methods gMethods;

struct Shim {
  sqlite3_file Base;
  sqlite3_file* Real;
  UndoLog* Log;  // null for a file without a name (the engine deletes it at once)
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<Shim*>(f)->Real; }
Shim* AsShim(sqlite3_file* f) { return reinterpret_cast<Shim*>(f); }

bool RecordsUndo() { return ArmedFault().At > 0 && ArmedFault().Site == FaultSite::PowerLoss; }

sqlite3_int64 SizeOf(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  return real->pMethods->xFileSize(real, &size) == SQLITE_OK ? size : 0;
}

void Remember(Shim* s, sqlite3_int64 offset, sqlite3_int64 length, bool truncation) {
  if (s->Log == nullptr || !RecordsUndo()) return;
  Undo u{offset, {}, length, SizeOf(s->Real), truncation};
  const sqlite3_int64 kept = std::min(offset + length, u.OldSize) - offset;
  if (kept > 0) {
    u.Old.resize(static_cast<std::size_t>(kept));
    s->Real->pMethods->xRead(s->Real, u.Old.data(), static_cast<int>(kept), offset);
  }
  const std::lock_guard<std::mutex> lock(gMutex);
  s->Log->Entries.push_back(std::move(u));
}

// Puts one byte range of an undo entry back: its old bytes, zeros past the old end.
void Restore(int fd, const Undo& u, sqlite3_int64 from, sqlite3_int64 to) {
  const auto old = static_cast<sqlite3_int64>(u.Old.size());
  const sqlite3_int64 split = std::clamp(u.Offset + old, from, to);
  if (split > from && pwrite(fd, u.Old.data() + (from - u.Offset), static_cast<std::size_t>(split - from), from) < 0)
    return;
  if (to > split) {
    const std::vector<char> zeros(static_cast<std::size_t>(to - split), 0);
    if (pwrite(fd, zeros.data(), zeros.size(), split) < 0) return;
  }
}

// The power goes: of every write since its file's last sync nothing reached
// the disk (drop), or only every other 512-byte piece of it did (torn);
// truncations since the last sync are lost. Then the process ends at once.
[[noreturn]] void LosePower(bool torn) {
  constexpr sqlite3_int64 kPiece = 512;
  for (auto& [path, log] : gLogs) {
    if (log.Entries.empty()) continue;
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) continue;
    for (auto u = log.Entries.rbegin(); u != log.Entries.rend(); ++u) {
      const sqlite3_int64 end = u->Offset + u->Length;
      if (!torn || u->Truncation) {
        Restore(fd, *u, u->Offset, std::min(end, std::max(u->OldSize, u->Offset)));
        if (ftruncate(fd, u->OldSize) != 0) break;
        continue;
      }
      for (sqlite3_int64 at = u->Offset; at < end; at = (at / kPiece + 1) * kPiece)
        if ((at / kPiece) % 2 == 1) Restore(fd, *u, at, std::min(end, (at / kPiece + 1) * kPiece));
    }
    close(fd);
  }
  // The machine is off: the window that started this engine goes with it.
  if (gPowerLossEndsParent) {
    std::printf("LOST POWER\n");
    std::fflush(nullptr);
    kill(getppid(), SIGKILL);
  }
  std::fflush(nullptr);
  _exit(kPowerLossExit);
}

void PowerPoint() {
  if (!FaultHere(FaultSite::PowerLoss)) return;
  gMutex.lock();  // held to the end: nothing else may write now
  LosePower(ArmedFault().Torn);
}

int FailWith() { return ArmedFault().Code; }

int Close(sqlite3_file* f) {
  const int rc = Real(f)->pMethods->xClose(Real(f));
  f->pMethods = nullptr;
  return rc;
}

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  if (FaultHere(FaultSite::Read)) {
    // A short read must fill the rest with zeros; this one read nothing.
    if (FailWith() == SQLITE_IOERR_SHORT_READ) std::memset(buffer, 0, static_cast<std::size_t>(amount));
    return FailWith();
  }
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  PowerPoint();
  if (FaultHere(FaultSite::Write)) return FailWith();
  Remember(AsShim(f), offset, amount, false);
  return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (FaultHere(FaultSite::Truncate)) return FailWith();
  Shim* s = AsShim(f);
  const sqlite3_int64 old = SizeOf(s->Real);
  if (old > size) Remember(s, size, old - size, true);
  return Real(f)->pMethods->xTruncate(Real(f), size);
}

int Sync(sqlite3_file* f, int flags) {
  PowerPoint();
  if (FaultHere(FaultSite::Sync)) return FailWith();
  const int rc = Real(f)->pMethods->xSync(Real(f), flags);
  Shim* s = AsShim(f);
  if (rc == SQLITE_OK && s->Log != nullptr) {
    const std::lock_guard<std::mutex> lock(gMutex);
    s->Log->Entries.clear();
  }
  return rc;
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  if (FaultHere(FaultSite::FileSize)) return FailWith();
  return Real(f)->pMethods->xFileSize(Real(f), size);
}

int Lock(sqlite3_file* f, int level) {
  if (FaultHere(FaultSite::Lock)) return FailWith();
  return Real(f)->pMethods->xLock(Real(f), level);
}

int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
// No memory-mapped pages: every read of a page goes through Read.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  Shim* s = AsShim(f);
  s->Real = reinterpret_cast<sqlite3_file*>(s + 1);
  s->Log = nullptr;
  const int rc = gReal->xOpen(gReal, name, s->Real, flags, outFlags);
  if (s->Real->pMethods == nullptr) {
    f->pMethods = nullptr;
    return rc;
  }
  if (name != nullptr) {
    const std::lock_guard<std::mutex> lock(gMutex);
    s->Log = &gLogs[name];
  }
  f->pMethods = &gMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (FaultHere(FaultSite::Delete)) return FailWith();
  const int rc = gReal->xDelete(gReal, name, syncDir);
  if (rc == SQLITE_OK) {
    const std::lock_guard<std::mutex> lock(gMutex);
    const auto it = gLogs.find(name);
    if (it != gLogs.end()) it->second.Entries.clear();
  }
  return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return gReal->xAccess(gReal, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return gReal->xFullPathname(gReal, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void DlError(sqlite3_vfs*, int size, char* out) { gReal->xDlError(gReal, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return gReal->xDlSym(gReal, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return gReal->xRandomness(gReal, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return gReal->xSleep(gReal, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return gReal->xGetLastError(gReal, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gReal->xCurrentTimeInt64(gReal, out); }

}  // namespace

sqlite3_vfs* FaultVfsOver(sqlite3_vfs* real) {
  gReal = real;
  gMethods = sqlite3_io_methods{3,        Close,      Read,       Write,      Truncate,   Sync,   FileSize,
                                Lock,     Unlock,     CheckReservedLock,      FileControl, SectorSize,
                                DeviceCharacteristics, ShmMap,   ShmLock,    ShmBarrier, ShmUnmap, Fetch, Unfetch};
  gVfs = sqlite3_vfs{};
  gVfs.iVersion = 2;
  gVfs.szOsFile = static_cast<int>(sizeof(Shim)) + real->szOsFile;
  gVfs.mxPathname = real->mxPathname;
  gVfs.zName = "quorvel-faults";
  gVfs.xOpen = Open;
  gVfs.xDelete = Delete;
  gVfs.xAccess = Access;
  gVfs.xFullPathname = FullPathname;
  gVfs.xDlOpen = DlOpen;
  gVfs.xDlError = DlError;
  gVfs.xDlSym = DlSym;
  gVfs.xDlClose = DlClose;
  gVfs.xRandomness = Randomness;
  gVfs.xSleep = Sleep;
  gVfs.xCurrentTime = CurrentTime;
  gVfs.xGetLastError = GetLastError;
  gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
  return &gVfs;
}

void SetPowerLossEndsParent(bool ends) { gPowerLossEndsParent = ends; }
