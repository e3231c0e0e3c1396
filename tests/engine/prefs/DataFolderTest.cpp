/*
 * Checks which folder the engine picks for the player's data as XDG_DATA_HOME and HOME vary. Each
 * case overrides both variables, asks for the folder and lets the overrides restore the old values
 * at the end of the scope, so cases and later tests do not affect each other. A second test
 * removes both and compares with the user's entry in the password database. The environment
 * belongs to the whole process, so no other thread may use it meanwhile.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/prefs/PrefStore.h"

namespace {

// Sets (or, with nullopt, unsets) an environment variable and restores it afterwards.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, std::optional<std::string> value) : m_name(name) {
        // Copied, since the setenv below may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentOverride() {
        // An empty old value and no old value are told apart, and each comes back as it was.
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive this object; string literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

struct FolderCase {
    const char* name;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
};

TEST(DefaultDataFolder, FollowsTheXdgRules) {
    const FolderCase cases[] = {
        {"xdg set", "/data/me", "/home/me", "/data/me/wildscope"},
        {"xdg with trailing slash", "/data/me/", "/home/me", "/data/me/wildscope"},
        {"xdg unset", std::nullopt, "/home/me", "/home/me/.local/share/wildscope"},
        {"xdg empty", "", "/home/me", "/home/me/.local/share/wildscope"},
        {"xdg relative", "data/me", "/home/me", "/home/me/.local/share/wildscope"},
        {"xdg set, no home", "/data/me", std::nullopt, "/data/me/wildscope"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentOverride xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvironmentOverride home("HOME", c.home);
        EXPECT_EQ(engine::defaultDataFolder(), std::filesystem::path(c.expected));
    }
}

TEST(DefaultDataFolder, WithoutHomeUsesThePasswordDatabase) {
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir || !*entry->pw_dir) GTEST_SKIP() << "this user has no home folder entry";
    // Built now, because entry points to storage a later lookup may overwrite.
    const std::filesystem::path expected = std::filesystem::path(entry->pw_dir) / ".local/share/wildscope";
    for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>("")}) {
        EnvironmentOverride xdg("XDG_DATA_HOME", std::nullopt);
        EnvironmentOverride homeOverride("HOME", home);
        EXPECT_EQ(engine::defaultDataFolder(), expected);
    }
}

} // namespace
