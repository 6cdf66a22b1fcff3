// man-page TEMPLATE OUTPUT: writes the man page TEMPLATE with its marker line
// replaced by the options' entries of the command line's table, so that the
// page lists the options --help lists, described where they are parsed. A
// template without exactly one marker line fails the build.
#include "app/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kMarker = ".\\\" @OPTIONS@";
constexpr int kArgumentCount = 3;

std::optional<std::string> readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The page with its one marker line replaced, or nothing when it has none or several.
std::optional<std::string> filled(const std::string& page)
{
    std::istringstream lines(page);
    std::string result;
    int markers = 0;
    for (std::string line; std::getline(lines, line);) {
        const bool marker = line.rfind(kMarker, 0) == 0;
        markers += marker ? 1 : 0;
        result += marker ? manPageOptions() : line + "\n";
    }
    if (markers != 1)
        return std::nullopt;
    return result;
}

// Written beside the output and renamed over it, so that a failed run never
// leaves a half page that looks up to date.
bool writeWhole(const std::string& path, const std::string& text)
{
    const std::string staged = path + ".part";
    std::ofstream file(staged, std::ios::binary);
    file << text;
    file.close();
    if (!file)
        return false;
    std::error_code error;
    std::filesystem::rename(staged, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != kArgumentCount) {
        std::fputs("usage: man-page TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    const std::optional<std::string> page = readWhole(argv[1]);
    if (!page) {
        std::fprintf(stderr, "man-page: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::optional<std::string> result = filled(*page);
    if (!result) {
        std::fprintf(stderr, "man-page: %s needs exactly one line starting %.*s\n", argv[1],
                     static_cast<int>(kMarker.size()), kMarker.data());
        return 1;
    }
    if (!writeWhole(argv[2], *result)) {
        std::fprintf(stderr, "man-page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
