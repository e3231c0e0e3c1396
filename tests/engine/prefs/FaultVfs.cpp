/*
 * Wraps SQLite's default VFS so that tests can make a chosen I/O call fail. SQLite opens files
 * through faultOpen, which places a small wrapper in front of the real file; after that each file
 * call lands in a function here, and the counted kinds first ask injected whether to fail.
 * Everything else goes straight on to the real VFS. All settings and counts sit in one unlocked
 * State shared by every FaultVfs object, so a second object changes the first one's settings.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace prefs_test {
namespace {

struct State {
    bool registered = false;
    bool armed = false;
    bool readOnly = false;
    IoCall call = IoCall::Read;
    int nth = 0;
    int code = 0;
    bool sticky = false;
    // One slot for each IoCall, indexed by its value; a new kind needs a larger array.
    int counts[6] = {};
    int injected = 0;
    sqlite3_vfs* real = nullptr;
    // SQLite keeps a pointer to this after registration, so it must stay at one address for as
    // long as SQLite may use it.
    sqlite3_vfs shim{};
};

// Built on first use, so it is ready even when a FaultVfs is made during static initialisation.
State& state() {
    static State s;
    return s;
}

int defaultCode(IoCall call) {
    switch (call) {
    case IoCall::Read: return SQLITE_IOERR_READ;
    case IoCall::Write: return SQLITE_IOERR_WRITE;
    case IoCall::Sync: return SQLITE_IOERR_FSYNC;
    case IoCall::Truncate: return SQLITE_IOERR_TRUNCATE;
    case IoCall::Lock: return SQLITE_IOERR_LOCK;
    case IoCall::ShmMap: return SQLITE_IOERR_SHMSIZE;
    }
    return SQLITE_IOERR;
}

// 0 to go on with the real call, or the code to fail it with.
int injected(IoCall call) {
    State& s = state();
    if (!s.armed) return 0;
    const int count = ++s.counts[static_cast<int>(call)];
    if (s.nth <= 0 || call != s.call) return 0;
    if (count == s.nth || (s.sticky && count > s.nth)) {
        ++s.injected;
        return s.code ? s.code : defaultCode(call);
    }
    return 0;
}

struct FaultFile {
    // Must stay the first member: SQLite holds a sqlite3_file pointer, and realOf casts it back to
    // the whole struct.
    sqlite3_file base;
    sqlite3_file* real; // follows this struct in the same allocation
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

// Closes the real file without freeing anything, since SQLite owns the memory of both parts.
int faultClose(sqlite3_file* file) { return realOf(file)->pMethods->xClose(realOf(file)); }
int faultRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (int rc = injected(IoCall::Read)) return rc;
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}
int faultWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (int rc = injected(IoCall::Write)) return rc;
    return realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
}
int faultTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (int rc = injected(IoCall::Truncate)) return rc;
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int faultSync(sqlite3_file* file, int flags) {
    if (int rc = injected(IoCall::Sync)) return rc;
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}
int faultFileSize(sqlite3_file* file, sqlite3_int64* size) { return realOf(file)->pMethods->xFileSize(realOf(file), size); }
int faultLock(sqlite3_file* file, int level) {
    if (int rc = injected(IoCall::Lock)) return rc;
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int faultUnlock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xUnlock(realOf(file), level); }
int faultCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int faultFileControl(sqlite3_file* file, int op, void* arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int faultSectorSize(sqlite3_file* file) { return realOf(file)->pMethods->xSectorSize(realOf(file)); }
int faultDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
int faultShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    if (int rc = injected(IoCall::ShmMap)) return rc;
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, out);
}
int faultShmLock(sqlite3_file* file, int offset, int n, int flags) {
    // Unlocking never fails on a real file system; a failed unlock would leave the lock held.
    if (flags & SQLITE_SHM_LOCK) {
        // Shared-memory locks count as Lock too, so in WAL mode the Nth lock may be one of these.
        // The file lock's code is swapped for the shared-memory one; other codes pass unchanged.
        if (int rc = injected(IoCall::Lock)) return rc == SQLITE_IOERR_LOCK ? SQLITE_IOERR_SHMLOCK : rc;
    }
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void faultShmBarrier(sqlite3_file* file) { realOf(file)->pMethods->xShmBarrier(realOf(file)); }
int faultShmUnmap(sqlite3_file* file, int deleteFlag) {
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

// Version 2: no memory-mapped reads, so every read goes through faultRead.
const sqlite3_io_methods kMethods = {
    2,           faultClose,       faultRead,       faultWrite,   faultTruncate,
    faultSync,   faultFileSize,    faultLock,       faultUnlock,  faultCheckReservedLock,
    faultFileControl, faultSectorSize, faultDeviceCharacteristics, faultShmMap, faultShmLock,
    faultShmBarrier, faultShmUnmap, nullptr, nullptr,
};

int faultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    State& s = state();
    auto* shim = reinterpret_cast<FaultFile*>(file);
    // SQLite calls xClose after a failed open only if pMethods is set. Clearing it first keeps the
    // early return below from leading to a close of a file that was never opened.
    shim->base.pMethods = nullptr;
    // The real file's space starts right behind the wrapper, which relies on the szOsFile set at
    // registration.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    if (s.readOnly && (flags & SQLITE_OPEN_READWRITE)) {
        // As SQLite's own unix layer does when a file refuses writing: open it read-only.
        if (flags & SQLITE_OPEN_MAIN_DB) {
            // The create flag goes as well, because SQLite allows it only together with
            // read-write. Files other than the main database, such as journals, are refused
            // instead.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        } else {
            return SQLITE_CANTOPEN;
        }
    }
    const int rc = s.real->xOpen(s.real, name, shim->real, flags, outFlags);
    // Follows the real pMethods and not rc: a VFS may set it even when the open fails, and SQLite
    // must then close the file through this wrapper.
    if (shim->real->pMethods) shim->base.pMethods = &kMethods;
    return rc;
}

// The real VFS is passed in place of the shim, here and in the functions below, because its
// methods may read their own data from that argument.
int faultDelete(sqlite3_vfs*, const char* name, int syncDir) { return state().real->xDelete(state().real, name, syncDir); }
int faultAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state().real->xAccess(state().real, name, flags, out);
}
int faultFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return state().real->xFullPathname(state().real, name, size, out);
}
int faultRandomness(sqlite3_vfs*, int size, char* out) { return state().real->xRandomness(state().real, size, out); }
int faultSleep(sqlite3_vfs*, int micros) { return state().real->xSleep(state().real, micros); }
int faultCurrentTime(sqlite3_vfs*, double* out) { return state().real->xCurrentTime(state().real, out); }
int faultGetLastError(sqlite3_vfs*, int size, char* out) { return state().real->xGetLastError(state().real, size, out); }
int faultCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return state().real->xCurrentTimeInt64(state().real, out);
}

} // namespace

const char* nameOf(IoCall call) {
    switch (call) {
    case IoCall::Read: return "read";
    case IoCall::Write: return "write";
    case IoCall::Sync: return "sync";
    case IoCall::Truncate: return "truncate";
    case IoCall::Lock: return "lock";
    case IoCall::ShmMap: return "shm-map";
    }
    return "?";
}

FaultVfs::FaultVfs() {
    State& s = state();
    if (!s.registered) {
        // A null name finds the default VFS. Looking it up once, before the shim is registered,
        // means the shim can never wrap itself.
        s.real = sqlite3_vfs_find(nullptr);
        s.shim = sqlite3_vfs{};
        s.shim.iVersion = 2;
        // SQLite allocates this many bytes for each file: the wrapper plus whatever the real VFS
        // needs behind it.
        s.shim.szOsFile = static_cast<int>(sizeof(FaultFile)) + s.real->szOsFile;
        s.shim.mxPathname = s.real->mxPathname;
        s.shim.zName = kName;
        s.shim.xOpen = faultOpen;
        s.shim.xDelete = faultDelete;
        s.shim.xAccess = faultAccess;
        s.shim.xFullPathname = faultFullPathname;
        s.shim.xDlOpen = s.real->xDlOpen;
        s.shim.xDlError = s.real->xDlError;
        s.shim.xDlSym = s.real->xDlSym;
        s.shim.xDlClose = s.real->xDlClose;
        s.shim.xRandomness = faultRandomness;
        s.shim.xSleep = faultSleep;
        s.shim.xCurrentTime = faultCurrentTime;
        s.shim.xGetLastError = faultGetLastError;
        s.shim.xCurrentTimeInt64 = faultCurrentTimeInt64;
        sqlite3_vfs_register(&s.shim, 0);
        s.registered = true;
    }
    disarm();
}

// The shim stays registered, as connections may still refer to it; only the faults are switched
// off.
FaultVfs::~FaultVfs() {
    disarm();
    setReadOnlyFiles(false);
}

void FaultVfs::arm(IoCall call, int nth, int code, bool sticky) {
    State& s = state();
    s.armed = true;
    s.call = call;
    s.nth = nth;
    s.code = code;
    s.sticky = sticky;
    // Counts restart here, so nth is relative to this call and not to the opening of the store.
    std::memset(s.counts, 0, sizeof s.counts);
    s.injected = 0;
}

void FaultVfs::disarm() {
    // The counts and the number of injected failures are left alone, so a test can still read them
    // after disarming.
    state().armed = false;
    state().nth = 0;
}

int FaultVfs::calls(IoCall call) const { return state().counts[static_cast<int>(call)]; }
int FaultVfs::failuresInjected() const { return state().injected; }
// Read in faultOpen only, so files already open keep the access they have.
void FaultVfs::setReadOnlyFiles(bool on) { state().readOnly = on; }

} // namespace prefs_test
