/*
 * Turns a command line into one of three jobs: printing the usage, describing an existing mesh
 * file, or converting an OBJ text into a mesh file. The arguments are first parsed into a Request,
 * which then selects describeFile or buildFile; both end by decoding the bytes with OctreeBlock
 * and printing its description. Helpers report trouble by throwing, and runOctreeBuildTool turns
 * exceptions into text on the error stream and a failure status.
 */
#include "octree/OctreeBuildTool.h"

#include "engine/OctreeBlock.h"
#include "octree/OctreeBuilder.h"
#include "octree/OctreeStatistics.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
// The equals sign is part of the match, so "--leaf-faces 32" written as two arguments is rejected
// as an unknown option.
constexpr std::string_view kLeafFacesOption = "--leaf-faces=";
constexpr std::string_view kMaxDepthOption = "--max-depth=";

constexpr const char* kUsage =
    "Usage: octree-build IN.obj OUT.octree [--leaf-faces=N] [--max-depth=N]\n"
    "       octree-build --info FILE\n"
    "       octree-build --help\n"
    "Sorts the triangles of a Wavefront OBJ file into an octree mesh file for the game,\n"
    "or checks a mesh file as the game does and describes its tree.\n"
    "  --leaf-faces=N  split nodes with more than N faces (default 32)\n"
    "  --max-depth=N   never split nodes N levels below the root (default 10)\n";

// A mistake in the command line: reported with the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the command line asks for.
struct Request {
    bool help = false;
    std::optional<std::string> infoFile;
    std::string objFile;
    std::string octreeFile;
    OctreeBuildOptions options;
};

uint32_t readCount(std::string_view text, std::string_view option)
{
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12x". The error code covers text without leading digits, a minus sign, and values past 32
    // bits such as 4294967296.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(option) + " needs a whole number, not \"" + std::string(text) + "\"");
    return value;
}

Request parseArguments(const std::vector<std::string>& arguments)
{
    Request request;
    std::vector<std::string> files;
    bool buildOptions = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help") {
            request.help = true;
        } else if (argument == "--info") {
            if (i + 1 == arguments.size())
                throw UsageError("--info needs a file");
            // Consumes the next argument as the file name whatever it looks like, even if it
            // starts with a dash. A repeated --info replaces the earlier file.
            request.infoFile = arguments[++i];
        } else if (argument.substr(0, kLeafFacesOption.size()) == kLeafFacesOption) {
            // Zero is accepted and gives the same tree as 1, because the builder does not split a
            // node whose faces all land in one child, as a single face must.
            request.options.maxFacesPerLeaf = readCount(argument.substr(kLeafFacesOption.size()), "--leaf-faces");
            buildOptions = true;
        } else if (argument.substr(0, kMaxDepthOption.size()) == kMaxDepthOption) {
            request.options.maxDepth = readCount(argument.substr(kMaxDepthOption.size()), "--max-depth");
            buildOptions = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" has size 1 and so counts as a file name, not as an option.
            throw UsageError("unknown option " + std::string(argument));
        } else {
            files.push_back(arguments[i]);
        }
    }
    // Help skips the checks on file counts below, but a bad option anywhere on the line has
    // already thrown inside the loop.
    if (request.help)
        return request;
    if (request.infoFile && (!files.empty() || buildOptions))
        throw UsageError("--info takes one file and no build options");
    if (!request.infoFile && files.size() != 2)
        throw UsageError("building needs an OBJ file and an output file");
    if (!request.infoFile) {
        request.objFile = files[0];
        request.octreeFile = files[1];
    }
    return request;
}

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Error: cannot read " + path);
    // Stream buffer iterators deliver raw bytes; formatted extraction would skip those that look
    // like whitespace. The extra parentheses keep the line from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("Error: cannot read " + path);
    return bytes;
}

// The resource name the game would load the file by.
std::string meshName(const std::string& path)
{
    // Drops the directory and only the last extension: "maps/hill.v2.octree" gives "hill.v2".
    return std::filesystem::path(path).stem().string();
}

int describeFile(const std::string& path, std::ostream& out, std::ostream& err)
{
    std::string problem;
    const std::optional<OctreeBlock> block = OctreeBlock::fromBytes(readFileBytes(path), &problem);
    if (!block) {
        // A file that was read but fails validation is reported here with the reason and a failure
        // status, while an unreadable one throws from readFileBytes.
        err << "Error: the file named " << path << " doesn't seem to be a valid octree: " << problem << "\n";
        return kExitFailure;
    }
    out << block->describe(meshName(path)) << formatOctreeStatistics(computeOctreeStatistics(*block));
    return kExitSuccess;
}

int buildFile(const Request& request, std::ostream& out)
{
    std::ifstream obj(request.objFile);
    if (!obj)
        throw std::runtime_error("Error: cannot read " + request.objFile);
    TriangleMesh mesh;
    try {
        mesh = readObj(obj);
    } catch (const std::runtime_error& error) {
        // The reader's message names a line but not the file, so the path is put in front of it.
        throw std::runtime_error("Error: " + request.objFile + ": " + error.what());
    }
    // The tree is built completely before the output is opened and truncated, so a malformed OBJ
    // leaves an existing output file untouched.
    const std::vector<uint8_t> bytes = buildOctree(mesh, request.options);
    std::ofstream file(request.octreeFile, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check below also catches a write that fails only
    // at that point, such as on a full disk.
    file.close();
    if (!file)
        throw std::runtime_error("Error: cannot write " + request.octreeFile);
    const std::string name = meshName(request.octreeFile);
    out << OctreeBlock::fromBytes(bytes)->describe(name);
    if (mesh.textured)
        out << "Textured: the game loads its texture from the png resource named " << name << "\n";
    return kExitSuccess;
}

}  // namespace

int runOctreeBuildTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    try {
        const Request request = parseArguments(arguments);
        if (request.help) {
            out << kUsage;
            return kExitSuccess;
        }
        if (request.infoFile)
            return describeFile(*request.infoFile, out, err);
        return buildFile(request, out);
    } catch (const UsageError& error) {
        // UsageError is itself a std::exception, so this handler has to come before the general
        // one, or the usage text would not be printed.
        err << "Error: " << error.what() << "\n" << kUsage;
    } catch (const std::exception& error) {
        err << error.what() << "\n";
    }
    return kExitFailure;
}
