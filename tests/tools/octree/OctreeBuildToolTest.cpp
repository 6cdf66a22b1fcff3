/*
 * Runs the octree-build command in-process through runOctreeBuildTool and checks its exit status,
 * both output streams and the files it leaves. Tests write their input into the fixture's
 * temporary directory, run the command on those paths and parse the resulting file with
 * OctreeBlock::fromBytes. The --info tests first build a file and then have it described. Failing
 * runs must return 1, explain themselves on the error stream and leave no output file behind.
 */
#include "octree/OctreeBuildTool.h"

#include "engine/OctreeBlock.h"
#include "octree/OctreeStatistics.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two unit triangles ten units apart along x.
const char* const kTwoTrianglesObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                     "v 10 0 0\nv 11 0 0\nv 10 1 0\n"
                                     "f 1 2 3\nf 4 5 6\n";

// A square grid with heights of 0, 0.1 or 0.2, giving 2 × quads × quads triangles once the
// four-cornered faces are split. `textured` changes only the face lines.
std::string terrainObj(int quads, bool textured)
{
    std::ostringstream text;
    for (int i = 0; i <= quads; ++i)
        for (int j = 0; j <= quads; ++j)
            text << "v " << i << " " << (i * j % 3) * 0.1 << " " << j << "\n";
    // Written for untextured grids too, so those tests also show that an unused texture coordinate
    // does not make the mesh textured.
    text << "vt 0 0\n";
    const std::string texture = textured ? "/1" : "";
    for (int i = 0; i < quads; ++i)
        for (int j = 0; j < quads; ++j) {
            // OBJ numbers count from 1 and a row holds quads + 1 positions. With quads = 4, i = 1
            // and j = 2, a is 8 and the face runs 8, 9, 14, 13 around the square.
            const int a = i * (quads + 1) + j + 1;
            text << "f " << a << texture << " " << a + 1 << texture << " " << a + quads + 2 << texture << " "
                 << a + quads + 1 << texture << "\n";
        }
    return text.str();
}

// What one call of the command gave back; the streams are kept apart so that a test can demand
// that one of them stays empty.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in a directory of its own, removed afterwards.
class OctreeBuildToolTest : public ::testing::Test {
protected:
    // Only forms the path; the file need not exist, which the missing-file cases use.
    std::string path(const std::string& name) const { return dir_.file(name); }

    // Returns the full path, so a call can stand directly in an argument list.
    std::string write(const std::string& name, const std::string& content) const
    {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the command opens the file. An existing file is replaced.
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

    // A file that cannot be opened reads as no bytes, which OctreeBlock::fromBytes rejects; a
    // build without output therefore shows up as an empty optional.
    std::vector<uint8_t> read(const std::string& file) const
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static ToolRun run(const std::vector<std::string>& arguments)
    {
        std::ostringstream out, err;
        const int status = runOctreeBuildTool(arguments, out, err);
        return {status, out.str(), err.str()};
    }

    // Builds an OBJ text into name.octree and returns the file's block.
    std::optional<OctreeBlock> build(const std::string& objText, const std::string& name,
                                     std::vector<std::string> options = {})
    {
        // Input first, output second, options last; the --info form in other tests puts its option
        // first.
        std::vector<std::string> arguments = {write(name + ".obj", objText), path(name + ".octree")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ToolRun result = run(arguments);
        // An expectation rather than an assertion, because ASSERT macros return without a value
        // and this method returns one. Callers check the optional themselves.
        EXPECT_EQ(result.status, 0) << result.err;
        return OctreeBlock::fromBytes(read(path(name + ".octree")));
    }

    // GoogleTest makes a new fixture for each test, so fixed names such as out.octree cannot meet
    // a file left by another test.
    TempDirectory dir_;
};

TEST_F(OctreeBuildToolTest, BuildsAFileTheGameAcceptsAndDescribesIt)
{
    const ToolRun result = run({write("track.obj", terrainObj(20, false)), path("track.octree")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::optional<OctreeBlock> block = OctreeBlock::fromBytes(read(path("track.octree")));
    ASSERT_TRUE(block.has_value());
    EXPECT_FALSE(block->textured());
    // 20 × 20 squares with two triangles each.
    EXPECT_EQ(block->faceCount(), 800u);
    // The printed name is the file's name without directory and extension, hence "track".
    EXPECT_EQ(result.out, block->describe("track"));
}

TEST_F(OctreeBuildToolTest, TexturedObjGivesATexturedFile)
{
    const std::optional<OctreeBlock> block = build(terrainObj(4, true), "box");
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(block->textured());
}

// Each option must change the tree in its own direction: depth 0 leaves only the root, and two
// faces per leaf need more nodes than the defaults.
TEST_F(OctreeBuildToolTest, OptionsReachTheBuilder)
{
    const std::string obj = terrainObj(20, false);
    const std::optional<OctreeBlock> defaults = build(obj, "defaults");
    const std::optional<OctreeBlock> flat = build(obj, "flat", {"--max-depth=0"});
    const std::optional<OctreeBlock> fine = build(obj, "fine", {"--leaf-faces=2"});
    // All three are checked before they are dereferenced below.
    ASSERT_TRUE(defaults && flat && fine);
    EXPECT_EQ(flat->nodeCount(), 1u);
    EXPECT_GT(fine->nodeCount(), defaults->nodeCount());
    EXPECT_LE(computeOctreeStatistics(*fine).maxLeafFaces, 2u);
}

TEST_F(OctreeBuildToolTest, InfoPrintsTheDescriptionAndTheTreeShape)
{
    build(kTwoTrianglesObj, "pair", {"--leaf-faces=1"});
    const ToolRun result = run({"--info", path("pair.octree")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The triangles lie apart along x only: the root splits once, into one
    // face per side and six empty children.
    EXPECT_EQ(result.out, "Octree:\tName:pair\tNodeCount:9\tVertexCount:6\tFaceCount:2\n"
                          "Shape:\tDepth:1\tLeafCount:8\tEmptyNodeCount:6\tLeafFacesMin:1\tLeafFacesMean:1.00\t"
                          "LeafFacesMax:1\n");
}

TEST_F(OctreeBuildToolTest, InfoOfAnEmptyMesh)
{
    build("# nothing\n", "empty");
    const ToolRun result = run({"--info", path("empty.octree")});
    EXPECT_EQ(result.status, 0) << result.err;
    // The lone root counts both as a leaf and as an empty node. With no filled leaf to divide by,
    // the mean must still print as 0.00.
    EXPECT_EQ(result.out, "Octree:\tName:empty\tNodeCount:1\tVertexCount:0\tFaceCount:0\n"
                          "Shape:\tDepth:0\tLeafCount:1\tEmptyNodeCount:1\tLeafFacesMin:0\tLeafFacesMean:0.00\t"
                          "LeafFacesMax:0\n");
}

TEST_F(OctreeBuildToolTest, InfoRejectsCorruptedFiles)
{
    build(terrainObj(10, false), "good");
    const std::vector<uint8_t> good = read(path("good.octree"));
    struct Corruption {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Corruption> corruptions;
    std::vector<uint8_t> bytes = good;
    std::copy_n("malb", 4, bytes.begin());
    corruptions.push_back({"swapped magic", bytes});
    corruptions.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    // Starts again from the good bytes; otherwise the damaged magic would be the reason for
    // rejection and the child index would never be tested.
    bytes = good;
    // The root's node follows the header directly, and its eight child indices of two bytes each
    // begin 32 bytes into the 48-byte node.
    bytes[kOctreeHeaderBytes + 32] = 0xfe;  // the root's first child, now past the table
    bytes[kOctreeHeaderBytes + 33] = 0xff;
    corruptions.push_back({"child past the table", bytes});
    corruptions.push_back({"empty", {}});
    for (const Corruption& corruption : corruptions) {
        SCOPED_TRACE(corruption.name);
        // The same name is used each time; opening it for writing discards the previous case's
        // bytes.
        const std::string file = write("bad.octree", std::string(corruption.bytes.begin(), corruption.bytes.end()));
        const ToolRun result = run({"--info", file});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // The reason is the validator's own, tested with the mesh block.
        std::string problem;
        // Parses the same bytes directly to learn the reason, so that the message can be compared
        // in full without repeating the validator's wording here.
        ASSERT_FALSE(OctreeBlock::fromBytes(corruption.bytes, &problem));
        EXPECT_EQ(result.err, "Error: the file named " + file + " doesn't seem to be a valid octree: " + problem + "\n");
    }
}

TEST_F(OctreeBuildToolTest, HelpPrintsTheUsage)
{
    const ToolRun result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    // With start position 0, rfind matches only at the very beginning, so nothing may be printed
    // before the usage.
    EXPECT_EQ(result.out.rfind("Usage: octree-build", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
}

TEST_F(OctreeBuildToolTest, CommandLineMistakesPrintTheUsageAndFail)
{
    // The OBJ is valid, so a failure can only come from the arguments. The output file is never
    // made, so the --info cases would fail anyway; the usage text shows that the command line was
    // the reason.
    const std::string obj = write("mesh.obj", kTwoTrianglesObj), out = path("mesh.octree");
    const std::vector<std::vector<std::string>> mistakes = {{},
                                                            {obj},
                                                            {obj, out, "extra"},
                                                            {obj, out, "--frobnicate"},
                                                            {obj, out, "--leaf-faces=many"},
                                                            {obj, out, "--leaf-faces="},
                                                            {obj, out, "--max-depth=-1"},
                                                            {obj, out, "--max-depth=99999999999"},
                                                            {"--info"},
                                                            {"--info", out, obj},
                                                            {"--info", out, "--max-depth=2"}};
    for (const std::vector<std::string>& arguments : mistakes) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("Usage: octree-build"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Options must be checked before anything is written: no mistake may leave an output file,
    // even where both paths were good.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(OctreeBuildToolTest, UnusableFilesFailWithAMessage)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string badObj = write("bad.obj", "v 0 0 0\nv 1 0\n");
    const std::string goodObj = write("good.obj", kTwoTrianglesObj);
    const Case cases[] = {
        {"missing OBJ", {path("missing.obj"), path("out.octree")}, "Error: cannot read " + path("missing.obj")},
        {"malformed OBJ", {badObj, path("out.octree")}, "line 2"},
        {"unwritable output", {goodObj, path("no/such/dir/out.octree")}, "Error: cannot write"},
        {"missing mesh file", {"--info", path("missing.octree")}, "Error: cannot read " + path("missing.octree")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun result = run(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Neither the missing nor the malformed OBJ may leave an output file, not even an empty one.
    EXPECT_FALSE(fs::exists(path("out.octree")));
}

}  // namespace
