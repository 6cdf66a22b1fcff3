// Where the player's files are looked for: the command line's directories,
// else the XDG variables (when absolute), else the XDG defaults under HOME.
#include "platform/DataDirectories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or unsets an environment variable for the test's lifetime.
class ScopedVariable {
public:
    // A null value unsets the variable, while an empty string sets it to nothing; the cases need
    // both. Only the pointer to the name is kept, so the name must outlive the object.
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // Copied into a string, because the setenv below may invalidate what getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        // An empty old_ means the variable did not exist, and it is removed again rather than left
        // empty.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Null environment fields mean unset. An expected path of "" means that there is no file to use.
struct DirectoryCase {
    const char* what;
    const char* home;
    const char* configHome;
    const char* dataHome;
    std::optional<std::string> configOption;
    std::optional<std::string> dataOption;
    const char* settingsPath;
    const char* recordsPath;
};

TEST(DataDirectoriesTest, FollowTheCommandLineThenXdgThenHome)
{
    // Options are used as given, even relative and without a hoverline folder: "here" gives
    // "here/records.json".
    const DirectoryCase cases[] = {
        {"XDG defaults under HOME", "/home/p", nullptr, nullptr, {}, {},
         "/home/p/.config/hoverline/settings.json", "/home/p/.local/share/hoverline/records.json"},
        {"XDG variables", "/home/p", "/xdg/c", "/xdg/d", {}, {}, "/xdg/c/hoverline/settings.json",
         "/xdg/d/hoverline/records.json"},
        {"empty variables count as unset", "/home/p", "", "", {}, {},
         "/home/p/.config/hoverline/settings.json", "/home/p/.local/share/hoverline/records.json"},
        {"relative variables count as unset", "/home/p", "rel/c", "rel/d", {}, {},
         "/home/p/.config/hoverline/settings.json", "/home/p/.local/share/hoverline/records.json"},
        {"options name the directories themselves", "/home/p", "/xdg/c", "/xdg/d", "/portable/cfg",
         "here", "/portable/cfg/settings.json", "here/records.json"},
        {"no HOME and no variables: no files", nullptr, nullptr, nullptr, {}, {}, "", ""},
        {"no HOME but the variables", nullptr, "/xdg/c", "/xdg/d", {}, {}, "/xdg/c/hoverline/settings.json",
         "/xdg/d/hoverline/records.json"},
    };
    for (const DirectoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All three variables are set or cleared in each round, so the machine's own environment
        // cannot leak in. They are declared before directories and so outlive it.
        const ScopedVariable home("HOME", c.home);
        const ScopedVariable config("XDG_CONFIG_HOME", c.configHome);
        const ScopedVariable data("XDG_DATA_HOME", c.dataHome);
        const DataDirectories directories(c.configOption, c.dataOption);
        EXPECT_EQ(directories.settingsPath(), c.settingsPath);
        EXPECT_EQ(directories.recordsPath(), c.recordsPath);
    }
}

}  // namespace
