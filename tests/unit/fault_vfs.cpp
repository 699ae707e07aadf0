/*
 * Puts a pass-through VFS in front of SQLite's default one so a test can make chosen file
 * operations fail. The constructor sizes each wrapped file as a FaultFile followed by the system's
 * own file object and registers the wrapper as the default, so every later open goes through
 * faultOpen. faultOpen opens the real file in the trailing bytes and hands SQLite faultMethods,
 * whose read, write, sync and lock entries first ask counted() whether to fail. All state lives in
 * the file-scope plan, systemVfs and wrapper, which the FaultVfs methods change and the destructor
 * resets.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <string>

namespace ofc::test {
namespace {

// count is the running total of counted I/O; failAt is an absolute value of that total, not an
// offset, so it is compared directly against count.
struct Plan {
  size_t count = 0;
  size_t failAt = 0;  // 0: never
  int code = SQLITE_IOERR;
  bool persistent = false;
  bool refuseJournals = false;
};

// The C callbacks reach the plan and the system VFS only through these globals, so constructing a
// second FaultVfs overwrites the first one's state.
Plan plan;
sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs wrapper;

// A wrapped file: ours first, the system's file right behind it.
struct FaultFile {
  // base must stay the first member: SQLite passes the sqlite3_file* it allocated, and its
  // pMethods is what SQLite calls through.
  sqlite3_file base;
};

// SQLite allocates szOsFile bytes per file, set to sizeof(FaultFile) plus the system's size, so
// the system's file object starts right after the FaultFile.
sqlite3_file* real(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<FaultFile*>(file) + 1);
}

// Counts one I/O; the code it must fail with, or SQLITE_OK.
int counted() {
  // The count grows even while unarmed, so count() can measure a statement's I/O before a later
  // failAt is chosen.
  ++plan.count;
  if (plan.failAt == 0) return SQLITE_OK;
  // With failAt 7, the one-shot mode fails only the 7th counted call and lets the 8th through;
  // persistent mode fails the 7th, 8th, 9th and onward.
  const bool hit = plan.persistent ? plan.count >= plan.failAt : plan.count == plan.failAt;
  return hit ? plan.code : SQLITE_OK;
}

// Close, truncate, file size, unlock and the remaining methods forward uncounted, so a file can
// still be closed and unlocked after an armed failure.
int faultClose(sqlite3_file* file) {
  return real(file)->pMethods->xClose(real(file));
}
int faultRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  // The fault is returned before forwarding, so a failed read or write never reaches the real
  // file.
  const int fault = counted();
  if (fault != SQLITE_OK) return fault;
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
int faultWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  const int fault = counted();
  if (fault != SQLITE_OK) return fault;
  return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}
int faultTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return real(file)->pMethods->xTruncate(real(file), size);
}
int faultSync(sqlite3_file* file, int flags) {
  const int fault = counted();
  if (fault != SQLITE_OK) return fault;
  return real(file)->pMethods->xSync(real(file), flags);
}
int faultFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return real(file)->pMethods->xFileSize(real(file), size);
}
int faultLock(sqlite3_file* file, int level) {
  const int fault = counted();
  if (fault != SQLITE_OK) return fault;
  return real(file)->pMethods->xLock(real(file), level);
}
int faultUnlock(sqlite3_file* file, int level) {
  return real(file)->pMethods->xUnlock(real(file), level);
}
int faultCheckReservedLock(sqlite3_file* file, int* reserved) {
  return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}
int faultFileControl(sqlite3_file* file, int op, void* arg) {
  return real(file)->pMethods->xFileControl(real(file), op, arg);
}
int faultSectorSize(sqlite3_file* file) {
  return real(file)->pMethods->xSectorSize(real(file));
}
int faultDeviceCharacteristics(sqlite3_file* file) {
  return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Version 1 methods: no shared memory (the store keeps the rollback journal) and no memory map.
const sqlite3_io_methods faultMethods = {
    1,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int faultOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  // pMethods is cleared first because SQLite calls xClose after a failed open only when pMethods
  // is non-null.
  file->pMethods = nullptr;
  // The refusal comes before the system open, so no journal file is created.
  if (plan.refuseJournals && (flags & SQLITE_OPEN_MAIN_JOURNAL)) return SQLITE_CANTOPEN;
  const int rc = systemVfs->xOpen(systemVfs, name, real(file), flags, outFlags);
  // faultMethods is installed only once the real file is open; on failure pMethods stays null.
  if (rc == SQLITE_OK) file->pMethods = &faultMethods;
  return rc;
}

int faultDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return systemVfs->xDelete(systemVfs, name, syncDir);
}
int faultAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
  return systemVfs->xAccess(systemVfs, name, flags, result);
}
int faultFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return systemVfs->xFullPathname(systemVfs, name, size, out);
}
void* faultDlOpen(sqlite3_vfs*, const char* name) {
  return systemVfs->xDlOpen(systemVfs, name);
}
void faultDlError(sqlite3_vfs*, int size, char* message) {
  systemVfs->xDlError(systemVfs, size, message);
}
void (*faultDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
  return systemVfs->xDlSym(systemVfs, library, symbol);
}
void faultDlClose(sqlite3_vfs*, void* library) {
  systemVfs->xDlClose(systemVfs, library);
}
int faultRandomness(sqlite3_vfs*, int size, char* out) {
  return systemVfs->xRandomness(systemVfs, size, out);
}
int faultSleep(sqlite3_vfs*, int microseconds) {
  return systemVfs->xSleep(systemVfs, microseconds);
}
int faultCurrentTime(sqlite3_vfs*, double* now) {
  return systemVfs->xCurrentTime(systemVfs, now);
}
int faultGetLastError(sqlite3_vfs*, int size, char* out) {
  // The system VFS may leave xGetLastError null; 0 is answered then.
  return systemVfs->xGetLastError ? systemVfs->xGetLastError(systemVfs, size, out) : 0;
}

}  // namespace

FaultVfs::FaultVfs() {
  // sqlite3_initialize makes sqlite3_vfs_find usable even before any connection has been opened.
  sqlite3_initialize();
  systemVfs = sqlite3_vfs_find(nullptr);
  // Version 1 of the interface: the system's later additions are not needed by the store.
  wrapper = sqlite3_vfs{1,
                        static_cast<int>(sizeof(FaultFile)) + systemVfs->szOsFile,
                        systemVfs->mxPathname,
                        nullptr,
                        "ofc-fault",
                        nullptr,
                        faultOpen,
                        faultDelete,
                        faultAccess,
                        faultFullPathname,
                        faultDlOpen,
                        faultDlError,
                        faultDlSym,
                        faultDlClose,
                        faultRandomness,
                        faultSleep,
                        faultCurrentTime,
                        faultGetLastError,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};
  // The reset keeps the count and arming of an earlier instance from carrying into this one.
  plan = Plan{};
  // Registering with makeDflt set to 1 makes every open that names no VFS use the wrapper.
  sqlite3_vfs_register(&wrapper, 1);
}

FaultVfs::~FaultVfs() {
  sqlite3_vfs_unregister(&wrapper);
  // Registering the system VFS again restores it as the default, instead of whichever remaining
  // VFS SQLite would pick once the default is unregistered.
  sqlite3_vfs_register(systemVfs, 1);
  plan = Plan{};
}

size_t FaultVfs::count() const {
  return plan.count;
}

void FaultVfs::resetCount() {
  plan.count = 0;
}

void FaultVfs::failAt(size_t nth, int code, bool persistent) {
  // The target is relative to the current count: with count 10 and nth 3, failAt becomes 13, the
  // third counted I/O after this call.
  plan.failAt = plan.count + nth;
  plan.code = code;
  plan.persistent = persistent;
}

void FaultVfs::refuseJournals(bool refuse) {
  plan.refuseJournals = refuse;
}

// Only the arming is cleared; count and the last code stay as they were.
void FaultVfs::disarm() {
  plan.failAt = 0;
  plan.refuseJournals = false;
}

}  // namespace ofc::test
