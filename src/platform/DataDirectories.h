#pragma once

#include <optional>
#include <string>

// Where the player's files live, as Linux programs keep them: settings in
// $XDG_CONFIG_HOME/hoverline (else ~/.config/hoverline), records in
// $XDG_DATA_HOME/hoverline (else ~/.local/share/hoverline). --config-dir and
// --data-dir name the directories themselves instead. A variable that is
// unset, empty or not an absolute path counts as unset, as the XDG base
// directory rules ask. Nothing is created here: saving creates the directory.
class DataDirectories {
public:
    // Resolves both directories now from the options and the environment.
    DataDirectories(const std::optional<std::string>& configDirectory,
                    const std::optional<std::string>& dataDirectory);

    // The settings directory; empty when neither HOME nor the variable is set.
    const std::string& config() const { return config_; }
    // The records directory; empty likewise.
    const std::string& data() const { return data_; }
    // config()/settings.json, or empty.
    std::string settingsPath() const;
    // data()/records.json, or empty.
    std::string recordsPath() const;

private:
    std::string config_;
    std::string data_;
};
