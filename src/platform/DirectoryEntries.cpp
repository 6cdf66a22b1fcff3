/*
 * Walks a directory with the error_code overloads, so a failed open or step ends the loop.
 */
#include "platform/DirectoryEntries.h"

#include <system_error>

std::vector<std::filesystem::directory_entry> directoryEntries(const std::string& directory)
{
    // A range-for steps with the throwing ++; increment(error) never throws.
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    // After a failed open, !error stops the loop before any dereference.
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error))
        entries.push_back(*entry);
    return entries;
}
