#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The entries of `directory` that could be read, in the order the system
// lists them. A directory that cannot be opened gives none and a read that
// fails part way ends the list there: a save or a load that looks around a
// directory never throws for it.
std::vector<std::filesystem::directory_entry> directoryEntries(const std::string& directory);
