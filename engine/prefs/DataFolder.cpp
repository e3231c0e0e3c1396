/*
 * Builds the path of the per-user data folder from the environment, with the password database as
 * last resort, and creates nothing on disk.
 */
#include "engine/prefs/PrefStore.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace engine {

std::filesystem::path defaultDataFolder() {
    // XDG base directories: a relative path in XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "wildscope";
    }
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else {
        // sysconf gives -1 when the system names no size, and the buffer then gets 16384 bytes.
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry still yields 0, with found left null. pw_dir points into buffer,
        // so home copies it.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
            *found->pw_dir) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) return {};
    return home / ".local" / "share" / "wildscope";
}

} // namespace engine
