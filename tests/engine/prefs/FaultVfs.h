#pragma once
// A SQLite VFS shim over the default one that fails a chosen I/O call: the Nth read, write, sync,
// truncate, lock or shared-memory map since it was armed, once or from then on (a full disk).
// Stores opened with SqlitePrefStoreDesc::vfs = FaultVfs::kName go through it. One process-wide
// instance; tests are single-threaded.
#include <string>

namespace prefs_test {

enum class IoCall { Read, Write, Sync, Truncate, Lock, ShmMap };
inline constexpr IoCall kIoCalls[] = {IoCall::Read, IoCall::Write, IoCall::Sync, IoCall::Truncate, IoCall::Lock,
                                      IoCall::ShmMap};
const char* nameOf(IoCall call);

class FaultVfs {
public:
    static constexpr const char* kName = "wildscope-fault";

    // Registers the shim on first use (never as the default) and disarms it.
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Starts counting calls of every kind from zero. With `nth` > 0, call number `nth` of `call`
    // fails with `code` (SQLite's code for that failure when 0), and with `sticky` every later
    // call of that kind fails too.
    void arm(IoCall call = IoCall::Read, int nth = 0, int code = 0, bool sticky = false);
    // Stops failing and counting.
    void disarm();
    int calls(IoCall call) const;
    int failuresInjected() const;
    // While on, a file opened for writing opens read-only, as a file without write permission.
    void setReadOnlyFiles(bool on);
};

} // namespace prefs_test
