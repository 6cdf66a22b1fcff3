// The shared loaders and the full-screen quad against a real OpenGL context:
// programs are judged by what they draw, textures by what OpenGL holds after
// the upload, and the quad by the pixels it covers. Failures end the process,
// so they are death tests (each re-runs this binary with its own window).
#include "engine/ResourceLoaders.h"

#include "platform/GLEntryPoints.h"
#include "support/GLQueries.h"
#include "support/PngFixtures.h"
#include "support/TempResourceDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using GLQueries::entryPoint;

// The viewport has to fit inside the window, since pixels read back from outside the window's
// buffer are undefined.
constexpr GLint kViewportWidth = 640;
constexpr GLint kViewportHeight = 480;
constexpr int kFatalExitStatus = 1;
constexpr std::size_t kRgbaChannels = 4;
constexpr std::size_t kMatrixElements = 16;
constexpr uint32_t kSmallImageSide = 4;
// OpenGL's own initial value for a texture, expected wherever LoadTexture should leave the
// parameter alone.
constexpr GLfloat kDefaultMaxAnisotropy = 1.0f;

using Pixel = std::array<uint8_t, kRgbaChannels>;
using Matrix = std::array<GLfloat, kMatrixElements>;

// A POSIX extended regular expression matching exactly `text`, and nothing
// else when anchored.
std::string quoteRegex(const std::string& text)
{
    // Shader sources are full of parentheses, braces and dots, which would otherwise act as
    // operators. Each gets a backslash in front, so "f(x);" becomes "f\(x\);".
    static const std::string kSpecial = "\\^$.|?*+()[]{}";
    std::string quoted;
    for (char c : text) {
        if (kSpecial.find(c) != std::string::npos)
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// The whole of the dying process's standard error must be `text`.
std::string exactly(const std::string& text)
{
    // GoogleTest is content when the expression matches some part of the output. The anchors make
    // extra text before or after the message, such as a compiler log, fail the match.
    return "^" + quoteRegex(text) + "$";
}

// One glGetError call returns and clears one flag, and several may be pending, so the loop runs
// until none is left.
void drainGLErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

std::vector<Pixel> readPixels(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // Rows come bottom row first, so pixel (x, y) of the block sits at y * width + x. The width is
    // widened before the multiplication so that the product is not computed in the narrower type.
    std::vector<Pixel> pixels(std::size_t(width) * height);
    // With alignment 1 and row length 0 the rows are packed at exactly `width` pixels, which is
    // what the vector has room for. Other pack settings left by a test could make glReadPixels
    // write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Pixel readPixel(GLint x, GLint y)
{
    return readPixels(x, y, 1, 1).front();
}

std::string describe(const Pixel& pixel)
{
    // Alpha is left out because sameColour ignores it; printing it would suggest a difference that
    // did not count.
    return "(" + std::to_string(pixel[0]) + ", " + std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + ")";
}

// Compares colour channels only: the window may have no alpha bits.
bool sameColour(const Pixel& a, const Pixel& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

Matrix currentMatrix(GLenum which)
{
    Matrix m;
    glGetFloatv(which, m.data());
    return m;
}

GLint integerState(GLenum which)
{
    // If the query fails the value stays 0, and the pending error is then reported by the next
    // glGetError check, at the latest in TearDown.
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

// Every test starts from the same drawing state and leaves the context's
// state and both matrix stacks as it found them.
class ResourceLoadersGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The attribute stacks save enables, bindings, the viewport and pixel-store values, but
        // not the matrices themselves, which is why each matrix stack is pushed separately below.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        // The modelview stack comes last so that every test begins in modelview mode. The texture
        // stack belongs to the active texture unit, so a test that switches units must switch back
        // before TearDown pops it.
        for (GLenum stack : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            glMatrixMode(stack);
            glPushMatrix();
            glLoadIdentity();
        }
        glViewport(0, 0, kViewportWidth, kViewportHeight);
        // Any of these could change or reject the fragments drawn, and the tests compare colours
        // exactly.
        for (GLenum capability : {GLenum(GL_DEPTH_TEST), GLenum(GL_CULL_FACE), GLenum(GL_LIGHTING), GLenum(GL_BLEND),
                                  GLenum(GL_TEXTURE_2D), GLenum(GL_TEXTURE_RECTANGLE_ARB)})
            glDisable(capability);
        glUseProgram(0);
        glReadBuffer(GL_BACK);
        glDrawBuffer(GL_BACK);
        // Cleared to black, so a pixel that was not drawn differs from each colour the drawing
        // tests expect, with the exception of texel (0, 0) in the rectangle texture test.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Errors from before the test must not be blamed on it, as TearDown fails on any error
        // still pending.
        drainGLErrors();
    }

    void TearDown() override
    {
        // Checked before the clean-up, so that an error reported here comes from the test and not
        // from the restoring calls.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the test left an OpenGL error behind";
        // The current program is not part of the attribute stacks, so glPopAttrib would not put it
        // back.
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        for (GLenum stack : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
            glMatrixMode(stack);
            glPopMatrix();
        }
        // The attributes are popped after the matrices because they include the matrix mode, which
        // the loop above has just changed.
        glPopClientAttrib();
        glPopAttrib();
    }

    // Fills the viewport with the program current, vertices given in clip space.
    static void drawClipSpaceRectangle() { glRectf(-1.0f, -1.0f, 1.0f, 1.0f); }
};

// ---------------------------------------------------------------------------
// LoadShaders

class LoadShadersGLTest : public ResourceLoadersGLTest {};
// GoogleTest runs suites whose names end in DeathTest ahead of the others, so the suffix matters
// and should survive a renaming.
class LoadShadersDeathTest : public ResourceLoadersGLTest {};

// Each stage reports the line number its own first line got and whether it
// saw NO_SPECULAR: R = the vertex stage's first line, G = the fragment
// stage's, B = 128 if the vertex stage saw the define plus 64 if the fragment
// stage did.
constexpr const char* kProbeVertexShader =
    "const float kVertexFirstLine = float(__LINE__);\n"
    "varying vec2 vertexProbe;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = gl_Vertex;\n"
    "#ifdef NO_SPECULAR\n"
    "    vertexProbe = vec2(kVertexFirstLine, 1.0);\n"
    "#else\n"
    "    vertexProbe = vec2(kVertexFirstLine, 0.0);\n"
    "#endif\n"
    "}\n";
constexpr const char* kProbeFragmentShader =
    "const float kFragmentFirstLine = float(__LINE__);\n"
    "varying vec2 vertexProbe;\n"
    "void main()\n"
    "{\n"
    "#ifdef NO_SPECULAR\n"
    "    const float sawDefine = 1.0;\n"
    "#else\n"
    "    const float sawDefine = 0.0;\n"
    "#endif\n"
    "    gl_FragColor = vec4(vertexProbe.x, kFragmentFirstLine, vertexProbe.y * 128.0 + sawDefine * 64.0, 255.0) / 255.0;\n"
    "}\n";
// Separate bits let the blue channel tell the stages apart: 192 means both saw the define, 128 the
// vertex stage alone, 64 the fragment stage alone.
constexpr uint8_t kVertexSawDefine = 128;
constexpr uint8_t kFragmentSawDefine = 64;

// Loads the probe shaders with each prefix, draws once and reads the answer from the centre pixel.
// A loader that inserted a line of its own would shift the line numbers even if the defines were
// right.
TEST_F(LoadShadersGLTest, PrefixesBothStagesWithTheDefinesAndNothingElse)
{
    struct Case {
        const char* defines;
        uint8_t firstLine;  // of the shader file, after the prefix
        bool defined;
    };
    // Each prefix line pushes the file down by one, so two defines make its first line number 3.
    // The TEXTURING case shows that the blue bits follow NO_SPECULAR and not the mere presence of
    // a prefix.
    const Case cases[] = {
        {nullptr, 1, false},
        {"", 1, false},
        {"#define NO_SPECULAR\n", 2, true},
        {"#define TEXTURING\n", 2, false},
        {"#define TEXTURING\n#define NO_SPECULAR\n", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defines == nullptr ? std::string("no defines") : "defines \"" + std::string(c.defines) + "\"");
        // Without the clear, a case that drew nothing could pass on the pixel of the case before
        // it.
        glClear(GL_COLOR_BUFFER_BIT);
        const GLuint program = LoadShaders(kProbeVertexShader, kProbeFragmentShader, c.defines);
        ASSERT_NE(program, 0u);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);

        glUseProgram(program);
        drawClipSpaceRectangle();
        glUseProgram(0);
        // Both stages must agree, so the expected blue is either 128 + 64 = 192 or 0. The sum is
        // an int and is cast back to a byte.
        const uint8_t defineBits = c.defined ? uint8_t(kVertexSawDefine + kFragmentSawDefine) : uint8_t(0);
        const Pixel expected{c.firstLine, c.firstLine, defineBits, 0};
        const Pixel centre = readPixel(kViewportWidth / 2, kViewportHeight / 2);
        EXPECT_TRUE(sameColour(centre, expected)) << "drew " << describe(centre) << ", expected " << describe(expected);
    }
}

TEST_F(LoadShadersGLTest, LinksAProgramOfTheOnePresentStage)
{
    // The function is fetched at run time and may be null, so it is checked before the loop calls
    // through it.
    const auto getAttachedShaders = entryPoint<PFNGLGETATTACHEDSHADERSPROC>("glGetAttachedShaders");
    ASSERT_NE(getAttachedShaders, nullptr);

    // The missing stage falls back to the fixed pipeline: a vertex-only
    // program colours through gl_FrontColor, a fragment-only one covers
    // the fixed-pipeline vertices.
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        GLenum presentStage;
        Pixel colour;
    };
    const Case cases[] = {
        {"vertex only",
         "void main() { gl_Position = gl_Vertex; gl_FrontColor = vec4(0.0, 1.0, 0.0, 1.0); }\n", nullptr,
         GL_VERTEX_SHADER, {0, 255, 0, 0}},
        {"fragment only", nullptr, "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n", GL_FRAGMENT_SHADER,
         {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        // Neither case expects red, so drawing with the plain current colour instead of the
        // program's own would show.
        glColor3f(1.0f, 0.0f, 0.0f);
        // The define is there to tempt the loader: if it joined the prefix to an absent source, it
        // would have a second, nearly empty shader to attach, which the count below would reveal.
        const GLuint program = LoadShaders(c.vertex, c.fragment, "#define UNUSED\n");
        ASSERT_NE(program, 0u);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);

        // Room for both stages, so that an extra attachment would show.
        constexpr GLsizei kStages = 2;
        GLsizei count = 0;
        GLuint shaders[kStages] = {0, 0};
        getAttachedShaders(program, kStages, &count, shaders);
        // This has to stop the test on failure, since shaders[0] is used next and is 0 when
        // nothing is attached.
        ASSERT_EQ(count, 1);
        GLint type = 0;
        GLint flaggedForDeletion = GL_FALSE;
        glGetShaderiv(shaders[0], GL_SHADER_TYPE, &type);
        // Deleting an attached shader merely flags it; OpenGL frees it once no program holds it
        // any more. A set flag therefore shows that the loader has already given up its own
        // reference.
        glGetShaderiv(shaders[0], GL_DELETE_STATUS, &flaggedForDeletion);
        EXPECT_EQ(GLenum(type), c.presentStage);
        EXPECT_EQ(flaggedForDeletion, GL_TRUE) << "the shader should live only as long as its program";

        // The fragment-only program draws the fixed pipeline's rectangle in
        // the identity matrices' clip space, so both cases cover the centre.
        glUseProgram(program);
        drawClipSpaceRectangle();
        glUseProgram(0);
        const Pixel centre = readPixel(kViewportWidth / 2, kViewportHeight / 2);
        EXPECT_TRUE(sameColour(centre, c.colour)) << "drew " << describe(centre) << ", expected " << describe(c.colour);
    }
}

// The valid sources pair with the broken ones below, so that each case controls which stage fails.
// The missing semicolon is used as a vertex stage and the undeclared variable as a fragment stage.
constexpr const char* kValidVertexShader = "void main() { gl_Position = gl_Vertex; }\n";
constexpr const char* kValidFragmentShader = "void main() { gl_FragColor = vec4(1.0); }\n";
constexpr const char* kMissingSemicolon = "void main() { gl_Position = gl_Vertex }\n";
constexpr const char* kUndeclaredVariable = "void main() { gl_FragColor = undeclaredColour; }\n";

// Checks the whole error text: the defines and source of each stage, then the sentence naming what
// failed. Because the match is anchored, a driver's log in the output would fail the test.
TEST_F(LoadShadersDeathTest, CompileFailureDiesNamingTheBrokenStagesWithBothFullSourcesAndNoLog)
{
    // The cases keep pointers into this string, so it must outlive the table.
    const std::string defines = "#define NO_SPECULAR\n";
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* defines;
        const char* programName;  // the files' name; null for built-in sources
        std::string expected;
    };
    // The defines are repeated in front of each present stage but are not printed for an absent
    // one. The verb changes with the number of broken stages, and a program name replaces "the
    // vertex stage" by a file name such as gooch.vert.
    const Case cases[] = {
        {"broken vertex stage", kMissingSemicolon, kValidFragmentShader, defines.c_str(), nullptr,
         "Error: couldn't load shaders:\n" + defines + kMissingSemicolon + "\n" + defines + kValidFragmentShader +
             "\nthe vertex stage doesn't compile\n"},
        {"broken fragment stage", kValidVertexShader, kUndeclaredVariable, defines.c_str(), nullptr,
         "Error: couldn't load shaders:\n" + defines + kValidVertexShader + "\n" + defines + kUndeclaredVariable +
             "\nthe fragment stage doesn't compile\n"},
        {"both stages broken", kMissingSemicolon, kUndeclaredVariable, nullptr, nullptr,
         "Error: couldn't load shaders:\n" + std::string(kMissingSemicolon) + "\n" + kUndeclaredVariable +
             "\nthe vertex stage and the fragment stage don't compile\n"},
        {"broken fragment file", kValidVertexShader, kUndeclaredVariable, defines.c_str(), "gooch",
         "Error: couldn't load shaders:\n" + defines + kValidVertexShader + "\n" + defines + kUndeclaredVariable +
             "\ngooch.frag doesn't compile\n"},
        {"both files broken", kMissingSemicolon, kUndeclaredVariable, nullptr, "gooch",
         "Error: couldn't load shaders:\n" + std::string(kMissingSemicolon) + "\n" + kUndeclaredVariable +
             "\ngooch.vert and gooch.frag don't compile\n"},
        // An absent stage is printed as an empty line.
        {"broken vertex stage, no fragment stage", kMissingSemicolon, nullptr, nullptr, nullptr,
         "Error: couldn't load shaders:\n" + std::string(kMissingSemicolon) + "\n\nthe vertex stage doesn't compile\n"},
        {"no vertex stage, broken fragment stage", nullptr, kUndeclaredVariable, defines.c_str(), nullptr,
         "Error: couldn't load shaders:\n\n" + defines + kUndeclaredVariable + "\nthe fragment stage doesn't compile\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call runs in a child process, so the parent's context is untouched and the loop can
        // go on. A LoadShaders that returned instead of exiting would fail the case.
        EXPECT_EXIT(LoadShaders(c.vertex, c.fragment, c.defines, c.programName),
                    ::testing::ExitedWithCode(kFatalExitStatus), exactly(c.expected));
    }
}

// Both stages compile, but the fragment stage calls a function that no stage
// defines: only the linker can tell.
constexpr const char* kUnresolvedFunction =
    "vec4 shade();\n"
    "void main() { gl_FragColor = shade(); }\n";

// Builds the same failing program by hand to learn the driver's log, then expects LoadShaders to
// print that log between the sources and the closing sentence. The text differs between drivers,
// so it cannot be written down as a constant.
TEST_F(LoadShadersDeathTest, LinkFailureDiesNamingTheFilesWithBothSourcesAndTheInfoLog)
{
    const std::string defines = "#define NO_SPECULAR\n";
    const std::string vertexSource = defines + kValidVertexShader;
    const std::string fragmentSource = defines + kUnresolvedFunction;

    // The log the driver gives for this very program, built here by hand.
    std::string infoLog;
    {
        // These steps need the same full sources, defines included, that the loader is expected to
        // compile; otherwise the two logs might differ.
        const GLuint program = glCreateProgram();
        // The pairs hold pointers to the two strings above rather than copies, and the expected
        // message is later built from those same strings.
        for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), &vertexSource},
                                    std::pair{GLenum(GL_FRAGMENT_SHADER), &fragmentSource}}) {
            const GLuint shader = glCreateShader(type);
            const GLchar* text = source->c_str();
            // The null length array tells OpenGL that the source ends at its terminating zero,
            // which c_str guarantees.
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            GLint compiled = GL_FALSE;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            // If a stage failed to compile, linking would fail for that reason and the log would
            // be about the wrong fault.
            ASSERT_EQ(compiled, GL_TRUE) << "the link-failure sources must compile";
            glAttachShader(program, shader);
            // The program still holds the shader, so this only marks it; it goes away together
            // with the program below.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = GL_TRUE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_FALSE) << "the link-failure sources must not link";
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        // The length counts the terminating zero, so a log without text has length 1 at most.
        ASSERT_GT(length, 1) << "the driver gives no link log to compare";
        std::vector<GLchar> log(std::size_t(length), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        // Assigning from the character pointer stops at the terminating zero, so the string does
        // not carry it along.
        infoLog = log.data();
        const auto deleteProgram = entryPoint<PFNGLDELETEPROGRAMPROC>("glDeleteProgram");
        ASSERT_NE(deleteProgram, nullptr);
        deleteProgram(program);
    }
    // Makes sure that the log speaks of the unresolved function, and so of the fault this test
    // sets up.
    EXPECT_NE(infoLog.find("shade"), std::string::npos) << infoLog;

    // The child process links the program anew, so the match depends on the driver giving the same
    // log for the same sources there.
    EXPECT_EXIT(LoadShaders(kValidVertexShader, kUnresolvedFunction, defines.c_str(), "toy"),
                ::testing::ExitedWithCode(kFatalExitStatus),
                exactly("Error: couldn't load shaders:\n" + vertexSource + "\n" + fragmentSource + "\n" + infoLog +
                        "\ntoy.vert and toy.frag don't link\n"));
}

// ---------------------------------------------------------------------------
// LoadTexture

class LoadTextureGLTest : public ResourceLoadersGLTest {};
class LoadTextureDeathTest : public ResourceLoadersGLTest {};

constexpr GLint kLinearMipmapLinear = GL_LINEAR_MIPMAP_LINEAR;
constexpr GLint kNoMipmaps = 0;
constexpr GLint kMipmaps = 1;
// Below the threshold of 1, so tests that are not about anisotropy leave the parameter at its
// default.
constexpr GLfloat kNoAnisotropy = 0.0f;

struct TextureLevel {
    GLint width = 0;
    GLint height = 0;
    GLint internalFormat = 0;
};

// Describes one mipmap level of the texture bound on the active unit. OpenGL reports width 0 for a
// level that was not specified, which is how the upload test recognises the end of the chain.
TextureLevel levelOfBoundTexture(GLint level)
{
    TextureLevel result;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &result.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &result.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &result.internalFormat);
    return result;
}

GLint textureParameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Level 0 of the bound texture in the image's own channel layout, rows in
// OpenGL's order (the first row uploaded first).
std::vector<uint8_t> baseLevelTexels(const PngFixtures::Image& image)
{
    // Any layout other than kRgba8 is read as three channels, so the image must be RGB or RGBA.
    // The buffer is sized from the image's own pixels and has to agree with this format.
    const GLenum format = image.layout == PngFixtures::Layout::kRgba8 ? GL_RGBA : GL_RGB;
    std::vector<uint8_t> texels(image.pixels.size());
    // Without tight packing, a 5-pixel RGB row of 15 bytes would be padded to 16 under OpenGL's
    // default alignment of 4, and the comparison would drift from the second row on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// A file DevIL delivers in blue-first order: an uncompressed true-colour TGA
// whose rows are stored top row first, like a PNG's.
std::string writeTga(const PngFixtures::Image& image, const std::string& fileName)
{
    constexpr uint8_t kUncompressedTrueColour = 2;
    constexpr uint8_t kTopRowFirst = 0x20;
    constexpr int kBitsPerChannel = 8;
    // The image must have three or four channels, as the loop below reads that many bytes per
    // pixel.
    const std::size_t channels = image.channels();
    const uint8_t alphaBits = channels == kRgbaChannels ? kBitsPerChannel : 0;
    // The header takes 18 bytes. Sizes are 16-bit with the low byte first, so a width of 6 becomes
    // 6, 0. The last byte joins the row order with the number of alpha bits: 0x20 for RGB and 0x20
    // | 8 = 0x28 for RGBA.
    const uint8_t header[] = {0, 0, kUncompressedTrueColour, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              uint8_t(image.width & 0xFF), uint8_t(image.width >> 8),
                              uint8_t(image.height & 0xFF), uint8_t(image.height >> 8),
                              uint8_t(channels * kBitsPerChannel), uint8_t(kTopRowFirst | alphaBits)};
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (std::size_t at = 0; at < image.pixels.size(); at += channels) {
        const uint8_t* rgb = &image.pixels[at];
        // Red and blue change places here, which lets the upload test see whether the loader
        // passes the right channel order to OpenGL.
        bytes += {char(rgb[2]), char(rgb[1]), char(rgb[0])};
        if (channels == kRgbaChannels)
            bytes += char(rgb[3]);
    }
    const std::string path = PngFixtures::pathInDirectory(fileName);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone opens it. Binary mode keeps bytes that look like line ends from being
    // translated.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Pixel-store values that would scramble an upload relying on them. (DevIL's
// own initialisation happens to reset both as well.)
void scrambleUnpackState()
{
    // With a row length of 1 and an alignment of 8, OpenGL would step just 8 bytes from one row to
    // the next, whatever the image's width.
    constexpr GLint kTooShortRows = 1;
    constexpr GLint kWideAlignment = 8;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kTooShortRows);
    glPixelStorei(GL_UNPACK_ALIGNMENT, kWideAlignment);
}

// For each case, writes a file, spoils the unpack state, loads the file, and compares what OpenGL
// then holds with the source image: parameters, the size and format of each level, and the texels
// of level 0.
TEST_F(LoadTextureGLTest, UploadsTheImageWithItsInternalFormatFiltersAndMipmaps)
{
    enum class File { kPng, kTga };
    struct Case {
        const char* name;
        File file;
        PngFixtures::Layout layout;
        uint32_t width;
        uint32_t height;
        GLint minFilter;
        GLint magFilter;
        GLint mipmap;
        GLint internalFormat;
    };
    // DevIL delivers PNGs as RGB / RGBA and TGAs as BGR / BGRA.
    const Case cases[] = {
        {"rgb-16x8.png", File::kPng, PngFixtures::Layout::kRgb8, 16, 8, kLinearMipmapLinear, GL_LINEAR, kMipmaps, GL_RGB8},
        // 15-byte rows: only a row alignment of 1 reads them right.
        {"rgb-5x3.png", File::kPng, PngFixtures::Layout::kRgb8, 5, 3, GL_NEAREST, GL_NEAREST, kNoMipmaps, GL_RGB8},
        {"rgba-8x16.png", File::kPng, PngFixtures::Layout::kRgba8, 8, 16, kLinearMipmapLinear, GL_LINEAR, kMipmaps,
         GL_RGBA8},
        {"rgba-3x7.png", File::kPng, PngFixtures::Layout::kRgba8, 3, 7, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, kMipmaps,
         GL_RGBA8},
        {"bgr-6x4.tga", File::kTga, PngFixtures::Layout::kRgb8, 6, 4, kLinearMipmapLinear, GL_LINEAR, kMipmaps, GL_RGB8},
        {"bgra-4x2.tga", File::kTga, PngFixtures::Layout::kRgba8, 4, 2, kLinearMipmapLinear, GL_LINEAR, kMipmaps,
         GL_RGBA8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngFixtures::Image image = PngFixtures::makeImage(c.layout, c.width, c.height, PngFixtures::distinctPattern);
        const std::string path = c.file == File::kPng ? PngFixtures::write(image, c.name) : writeTga(image, c.name);
        // This must come directly before the load, so that the values are still in force when
        // LoadTexture starts.
        scrambleUnpackState();

        const GLuint texture = LoadTexture(path.c_str(), c.minFilter, c.magFilter, c.mipmap, kNoAnisotropy);
        ASSERT_NE(texture, 0u);
        // The texture name alone would not reveal a rejected upload, as the name exists before any
        // image is given to it.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The upload's pixel store stays as it was set for the image: rows
        // of its width, tightly packed.
        EXPECT_EQ(integerState(GL_UNPACK_ROW_LENGTH), GLint(c.width));
        // Rows of 15 bytes, as in the 5x3 image, have no padding, so any wider alignment would
        // misplace every row after the first.
        EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 1);

        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
        // This parameter makes OpenGL rebuild the smaller levels when level 0 is specified, so it
        // must be set before the upload. The level checks below fail if it is set too late.
        EXPECT_EQ(textureParameter(GL_GENERATE_MIPMAP), c.mipmap != 0 ? GL_TRUE : GL_FALSE);

        // With mipmaps every level down to 1x1 exists in the same format;
        // without them there is level 0 alone.
        const GLint lastLevel = c.mipmap != 0 ? GLint(std::log2(std::max(c.width, c.height))) : 0;
        // The truncated logarithm gives the last level. For 16x8 it is 4, with levels 16x8, 8x4,
        // 4x2, 2x1 and 1x1; for 3x7 it is 2, with levels 3x7, 1x3 and 1x1.
        for (GLint level = 0; level <= lastLevel; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const TextureLevel actual = levelOfBoundTexture(level);
            // The shorter side reaches 1 first and has to stay there: 8 >> 4 would be 0 at level 4
            // of the 16x8 image.
            EXPECT_EQ(actual.width, std::max(GLint(c.width) >> level, 1));
            EXPECT_EQ(actual.height, std::max(GLint(c.height) >> level, 1));
            EXPECT_EQ(actual.internalFormat, c.internalFormat);
        }
        // Without mipmaps this looks at level 1, so it also catches a chain that was built
        // although none was asked for.
        EXPECT_EQ(levelOfBoundTexture(lastLevel + 1).width, 0) << "no level beyond " << lastLevel;

        // DevIL hands the rows over in the order the file stores them, top
        // row first, without flipping them; OpenGL takes the first row it is
        // given as row 0 (texture coordinate t = 0). So the picture's top row
        // is the texture's row 0 and the picture stands upside down in
        // OpenGL's bottom-up texture space.
        EXPECT_EQ(baseLevelTexels(image), image.pixels);
        glDeleteTextures(1, &texture);
    }
}

TEST_F(LoadTextureGLTest, SetsTheMaximumAnisotropyOnlyAboveOne)
{
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A missing extension fails the test instead of skipping it, because the queries below depend
    // on it.
    ASSERT_NE(extensions.find("GL_EXT_texture_filter_anisotropic"), std::string::npos)
        << "the driver has no anisotropic filtering to test";
    const std::string path = PngFixtures::write(
        PngFixtures::makeImage(PngFixtures::Layout::kRgb8, kSmallImageSide, kSmallImageSide, PngFixtures::distinctPattern), "anisotropy.png");

    // Values of 1 or less are never passed on: below 1 OpenGL would reject
    // them with an error, and the default already is 1.
    struct Case {
        GLfloat requested;
        GLfloat expected;
    };
    // 0.5 and 1.0 lie on either side of the point where OpenGL begins to accept the value, and 2.0
    // and 4.0 show that larger requests arrive unchanged.
    const Case cases[] = {{0.0f, kDefaultMaxAnisotropy}, {0.5f, kDefaultMaxAnisotropy},
                          {1.0f, kDefaultMaxAnisotropy}, {2.0f, 2.0f}, {4.0f, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("anisotropy " + std::to_string(c.requested));
        const GLuint texture = LoadTexture(path.c_str(), kLinearMipmapLinear, GL_LINEAR, kMipmaps, c.requested);
        // Passing on 0.0 or 0.5 would raise an invalid-value error. The parameter alone would not
        // show it, since a rejected call leaves the default in place.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glBindTexture(GL_TEXTURE_2D, texture);
        // Starts at 0, which no case expects, so a query that wrote nothing would not pass.
        GLfloat anisotropy = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy, c.expected);
        glDeleteTextures(1, &texture);
    }
}

TEST_F(LoadTextureGLTest, SetsNoAnisotropyWhileItIsSwitchedOff)
{
    const std::string path = PngFixtures::write(
        PngFixtures::makeImage(PngFixtures::Layout::kRgb8, kSmallImageSide, kSmallImageSide, PngFixtures::distinctPattern), "isotropic.png");
    // The switch is not OpenGL state, so TearDown does not restore it; it is turned on again
    // straight after the load for the sake of later tests.
    setAnisotropicFilteringEnabled(false);
    // The request of 4 would take effect with filtering on, as the test above shows, so the
    // default found below is due to the switch.
    const GLuint texture = LoadTexture(path.c_str(), kLinearMipmapLinear, GL_LINEAR, kMipmaps, 4.0f);
    setAnisotropicFilteringEnabled(true);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLfloat anisotropy = 0.0f;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, kDefaultMaxAnisotropy);
    glDeleteTextures(1, &texture);
}

// LoadTexture has side effects that its callers build on: it works on the active unit, turns 2D
// texturing off there and leaves the new texture bound. The test also checks that the other unit
// keeps its binding.
TEST_F(LoadTextureGLTest, LeavesTexturingOffAndTheNewTextureBoundOnTheActiveUnit)
{
    const std::string path = PngFixtures::write(
        PngFixtures::makeImage(PngFixtures::Layout::kRgba8, kSmallImageSide, kSmallImageSide, PngFixtures::distinctPattern), "bound.png");
    struct Case {
        const char* name;
        GLenum unit;
        bool texturingBefore;
    };
    const Case cases[] = {
        {"unit 0, texturing on before", GL_TEXTURE0, true},
        {"unit 0, texturing off before", GL_TEXTURE0, false},
        {"unit 1, texturing on before", GL_TEXTURE1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each unit starts with a texture of its own bound.
        GLuint previous[2] = {0, 0};
        glGenTextures(2, previous);
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
            glActiveTexture(unit);
            // The unit names are consecutive numbers, so subtracting the first gives the index 0
            // or 1.
            glBindTexture(GL_TEXTURE_2D, previous[unit - GL_TEXTURE0]);
        }
        // The loop above ends on unit 1, so the unit under test has to be selected afterwards.
        glActiveTexture(c.unit);
        if (c.texturingBefore)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);

        const GLuint texture = LoadTexture(path.c_str(), kLinearMipmapLinear, GL_LINEAR, kMipmaps, kNoAnisotropy);
        // The two queries after this one speak of whichever unit is active, so they mean something
        // only if the load has kept the unit.
        EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GLint(c.unit));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(GLuint(integerState(GL_TEXTURE_BINDING_2D)), texture);
        // A new name shows that the load did not reuse the texture that had been bound there.
        EXPECT_NE(texture, previous[c.unit - GL_TEXTURE0]);
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
            if (unit == c.unit)
                continue;
            // Reading another unit's binding means making it active, so this waits until the
            // checks on the unit under test are done.
            glActiveTexture(unit);
            EXPECT_EQ(GLuint(integerState(GL_TEXTURE_BINDING_2D)), previous[unit - GL_TEXTURE0])
                << "another unit's binding changed";
        }
        // Back to unit 0 for the next case and for TearDown, which pops the texture matrix of the
        // active unit.
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(2, previous);
        glDeleteTextures(1, &texture);
    }
}

TEST_F(LoadTextureGLTest, ALaterLoadLeavesTheTextureStillBoundAlone)
{
    // The first texture stays bound after its load, and callers set more
    // parameters on it at once; the next load must not overwrite them.
    const std::string path = PngFixtures::write(
        PngFixtures::makeImage(PngFixtures::Layout::kRgb8, kSmallImageSide, kSmallImageSide, PngFixtures::distinctPattern), "kept.png");
    const GLuint first = LoadTexture(path.c_str(), kLinearMipmapLinear, GL_LINEAR, kMipmaps, kNoAnisotropy);
    // Applies to the first texture without binding it, since LoadTexture has left it bound. OpenGL
    // starts textures with GL_REPEAT, so clamping is recognisable as the caller's own setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    const GLuint second = LoadTexture(path.c_str(), kLinearMipmapLinear, GL_LINEAR, kMipmaps, kNoAnisotropy);
    // The second load has left its own texture bound, so the first must be bound again before its
    // parameters can be read.
    glBindTexture(GL_TEXTURE_2D, first);
    GLint wrap = 0, minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLuint textures[2] = {first, second};
    glDeleteTextures(2, textures);
}

// Four ways for an image to be unusable, each with its own file or path. Unsupported pixels get a
// reason of their own, while a missing file, a null path and a file of plain text share one.
TEST_F(LoadTextureDeathTest, UnusableImagesDieNamingTheFileAndTheFault)
{
    // The paths are kept as named strings because the case table stores only pointers to their
    // characters.
    const std::string greyscale = PngFixtures::write(
        PngFixtures::makeImage(PngFixtures::Layout::kGrey8, kSmallImageSide, kSmallImageSide, PngFixtures::distinctPattern), "grey.png");
    const std::string notAnImage = PngFixtures::pathInDirectory("not-an-image.png");
    std::ofstream(notAnImage) << "no PNG signature here\n";
    const std::string missing = PngFixtures::missingPath("missing.png");
    const std::string unreadable = "the image loader cannot read it";
    // The dying child writes its fixtures into a directory of its own, so
    // only the file's name is compared, after any directory.
    const auto inFixtures = [](const std::string& fileAndReason) {
        return "^" + quoteRegex("Error: couldn't load texture ") + "/.*/" + quoteRegex(fileAndReason) + "$";
    };

    struct Case {
        const char* name;
        const char* path;
        std::string expected;  // a regular expression
    };
    const Case cases[] = {
        {"greyscale image", greyscale.c_str(),
         inFixtures("grey.png: its pixels are greyscale; textures must be RGB or RGBA")},
        {"no file behind the path", missing.c_str(), inFixtures("missing.png: " + unreadable)},
        {"no path at all", nullptr, exactly("Error: couldn't load texture (no file): " + unreadable)},
        {"not an image", notAnImage.c_str(), inFixtures("not-an-image.png: " + unreadable)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text is a finished expression here, so it is passed as it stands; quoting
        // it again would turn the directory pattern into literal characters.
        EXPECT_EXIT(LoadTexture(c.path, kLinearMipmapLinear, GL_LINEAR, kMipmaps, kNoAnisotropy),
                    ::testing::ExitedWithCode(kFatalExitStatus), c.expected);
    }
}

// The resource forms look the file up in the resource directory and name the
// resource when it is not there.
TEST_F(LoadTextureDeathTest, AMissingResourceDiesNamingIt)
{
    // An empty resource directory of the test's own, so the lookup cannot find a file named
    // "absent". The object has to live until both calls are done.
    TempResourceDirectory resources;
    EXPECT_EXIT(LoadTextureResource("absent", "png", kLinearMipmapLinear, GL_LINEAR, kMipmaps, kNoAnisotropy),
                ::testing::ExitedWithCode(kFatalExitStatus), exactly("Error: couldn't load texture: there is no texture named: absent.png"));
    EXPECT_EXIT(LoadShaderSource("absent", "frag"), ::testing::ExitedWithCode(kFatalExitStatus),
                exactly("Error: couldn't load shaders: there is no shader named: absent.frag"));
}

// The counterpart of the missing-resource test: both forms get a bare name and an extension, and
// must find the files just written into the resource directory.
TEST_F(LoadTextureGLTest, TheResourceFormsReadTheFilesOfTheResourceDirectory)
{
    TempResourceDirectory resources;
    resources.writePng("present", PngFixtures::makeImage(PngFixtures::Layout::kRgb8, kSmallImageSide, kSmallImageSide,
                                                         PngFixtures::distinctPattern));
    const std::string source = "void main() { gl_FragColor = vec4(1.0); }\n";
    // Copies the characters without a terminating zero, so LoadShaderSource must return exactly
    // this text, final line break included.
    resources.write("present.frag", {source.begin(), source.end()});

    const GLuint texture = LoadTextureResource("present", "png", kLinearMipmapLinear, GL_LINEAR, kMipmaps, kNoAnisotropy);
    GLint width = 0;
    // Nothing is bound by hand here: the query relies on the load leaving its texture bound on the
    // active unit.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, GLint(kSmallImageSide));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(LoadShaderSource("present", "frag"), source);
}

// ---------------------------------------------------------------------------
// DrawFullscreenQuad

class DrawFullscreenQuadGLTest : public ResourceLoadersGLTest {};

// Matrices unlike identity and unlike one another, so that a quad drawn with
// them would land off the viewport.
void loadStrayMatrices()
{
    // Each matrix is reset before it is changed, so repeated calls do not pile up. The function
    // ends in modelview mode.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3.0, 5.0, -7.0, 11.0, -13.0, 17.0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(0.5f, 0.25f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1000.0f, -2000.0f, 3.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
}

TEST_F(DrawFullscreenQuadGLTest, CoversEveryPixelOfTheViewportInTheCurrentColour)
{
    // Three different values, so that exchanged channels would show; alpha is 0 because the
    // comparison leaves it out.
    const Pixel colour{200, 100, 50, 0};
    struct Case {
        int16_t screenWidth;
        int16_t screenHeight;
    };
    // The quad spans the orthographic screen it sets up, whatever its size.
    const Case cases[] = {{640, 480}, {1024, 768}, {320, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        glClear(GL_COLOR_BUFFER_BIT);
        // Loaded anew for every case, so each quad has to replace these matrices with its own
        // before drawing.
        loadStrayMatrices();
        glColor3ub(colour[0], colour[1], colour[2]);
        // The viewport remains 640x480 while the screen size varies, so a 1024x768 screen must
        // still be scaled to fill it exactly.
        DrawFullscreenQuad(c.screenWidth, c.screenHeight, c.screenWidth, c.screenHeight);

        const std::vector<Pixel> pixels = readPixels(0, 0, kViewportWidth, kViewportHeight);
        const auto at = [&](GLint x, GLint y) { return pixels[std::size_t(y) * kViewportWidth + x]; };
        // The corners are checked by name first, because a quad that is shifted or a pixel short
        // shows there, and the message then tells which side is affected.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{kViewportWidth - 1, 0}, std::pair{0, kViewportHeight - 1},
                            std::pair{kViewportWidth - 1, kViewportHeight - 1}})
            EXPECT_TRUE(sameColour(at(x, y), colour)) << "corner (" << x << ", " << y << ") is " << describe(at(x, y));
        // Counts over the whole viewport, which also catches gaps inside it, such as along the
        // diagonal between two triangles.
        const auto uncovered = std::count_if(pixels.begin(), pixels.end(),
                                             [&](const Pixel& p) { return !sameColour(p, colour); });
        EXPECT_EQ(uncovered, 0) << "pixels not drawn in the current colour";
    }
}

TEST_F(DrawFullscreenQuadGLTest, RestoresBothMatrixStacksAndEndsInModelviewMode)
{
    // The mode the caller had does not matter: the quad always ends in
    // modelview mode.
    for (GLenum modeBefore : {GLenum(GL_MODELVIEW), GLenum(GL_PROJECTION), GLenum(GL_TEXTURE)}) {
        SCOPED_TRACE("matrix mode before: " + std::to_string(modeBefore));
        loadStrayMatrices();
        // Pushing and then changing the top makes it differ from the matrix underneath. A quad
        // that popped once too often, or overwrote the top, would therefore leave a visibly
        // different matrix.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glTranslatef(0.25f, 0.5f, 0.75f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glScalef(2.0f, 3.0f, 4.0f);
        // The depth is recorded as well as the matrix, because a push without its pop could leave
        // an equal matrix on top of a deeper stack.
        const GLint projectionDepth = integerState(GL_PROJECTION_STACK_DEPTH);
        const GLint modelviewDepth = integerState(GL_MODELVIEW_STACK_DEPTH);
        const Matrix projection = currentMatrix(GL_PROJECTION_MATRIX);
        const Matrix modelview = currentMatrix(GL_MODELVIEW_MATRIX);
        // Set last, since the preparations above need modes of their own.
        glMatrixMode(modeBefore);

        DrawFullscreenQuad(kViewportWidth, kViewportHeight, kViewportWidth, kViewportHeight);

        EXPECT_EQ(integerState(GL_MATRIX_MODE), GLint(GL_MODELVIEW));
        EXPECT_EQ(integerState(GL_PROJECTION_STACK_DEPTH), projectionDepth);
        EXPECT_EQ(integerState(GL_MODELVIEW_STACK_DEPTH), modelviewDepth);
        // Exact comparison of floats is right here: popping brings back the stored matrix without
        // any arithmetic.
        EXPECT_EQ(currentMatrix(GL_PROJECTION_MATRIX), projection);
        EXPECT_EQ(currentMatrix(GL_MODELVIEW_MATRIX), modelview);

        // Undoes this case's own pushes. The stray matrices beneath them sit on the level that the
        // fixture pushed, and TearDown removes them.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

// A texel value that names its own position: R and G the low bytes of x and
// y, B their high bits (x's in the upper half).
Pixel texelNaming(GLint x, GLint y)
{
    constexpr GLint kLowByte = 0xFF;
    constexpr int kByteShift = 8;
    constexpr int kHalfByteShift = 4;
    constexpr uint8_t kOpaque = 0xFF;
    // For x = 600 and y = 300 the result is 88, 44 and 33: 600 is 2 * 256 + 88, 300 is 1 * 256 +
    // 44, and blue is 2 << 4 | 1. Each high part has four bits, so positions stay distinct up to
    // 4095.
    return {uint8_t(x & kLowByte), uint8_t(y & kLowByte), uint8_t((x >> kByteShift) << kHalfByteShift | (y >> kByteShift)),
            kOpaque};
}

// Draws a texture whose texels spell out their own positions, so each pixel read back tells which
// texel it was given. Rectangle textures are addressed in texels, not from 0 to 1, so the size
// passed to the quad is directly the range of texels it spans.
TEST_F(DrawFullscreenQuadGLTest, MapsRectangleTextureTexelsOntoPixelsExactly)
{
    // Filled row by row from y = 0, the order in which glTexImage2D takes rows and glReadPixels
    // returns them, so no flip is needed in the comparison.
    std::vector<Pixel> texels;
    for (GLint y = 0; y < kViewportHeight; ++y)
        for (GLint x = 0; x < kViewportWidth; ++x)
            texels.push_back(texelNaming(x, y));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    // Set explicitly, as a leftover row length would shear the picture and every position in it
    // would be wrong.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, kViewportWidth, kViewportHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texels.data());
    // Filtering between neighbours would blend their bytes into values that name some other
    // position.
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The texel replaces the current colour; multiplied by it, the bytes would no longer name
    // positions.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);

    // Pixel (x, y) shows texel (x * textureWidth / 640, y * textureHeight / 480).
    struct Case {
        int16_t textureWidth;
        int16_t textureHeight;
    };
    // The texture itself stays 640x480 and only the range passed in changes. At 320x240 each texel
    // covers 2x2 pixels, so pixel (639, 479) shows texel (319, 239). With 0x0 every pixel shows
    // texel (0, 0).
    const Case cases[] = {{640, 480}, {320, 240}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("texture " + std::to_string(c.textureWidth) + "x" + std::to_string(c.textureHeight));
        glClear(GL_COLOR_BUFFER_BIT);
        DrawFullscreenQuad(kViewportWidth, kViewportHeight, c.textureWidth, c.textureHeight);
        const std::vector<Pixel> pixels = readPixels(0, 0, kViewportWidth, kViewportHeight);
        int mismatches = 0;
        for (GLint y = 0; y < kViewportHeight; ++y) {
            for (GLint x = 0; x < kViewportWidth; ++x) {
                // Integer division rounds down, as nearest filtering does here: at half size the
                // centre of pixel 3 falls on 3.5 / 2 = 1.75, inside texel 1, and 3 * 320 / 640 is
                // 1 as well.
                const Pixel expected = texelNaming(x * c.textureWidth / kViewportWidth, y * c.textureHeight / kViewportHeight);
                const Pixel& actual = pixels[std::size_t(y) * kViewportWidth + x];
                if (sameColour(actual, expected))
                    continue;
                // A wrong mapping can miss on all 307200 pixels, so only the first three are
                // described while the rest are merely counted.
                if (++mismatches <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows " << describe(actual) << ", expected "
                                  << describe(expected);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    // TearDown unbinds the ordinary 2D texture alone, so this target is switched off and its
    // texture deleted here; deleting a bound texture also unbinds it.
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glDeleteTextures(1, &texture);
}

}  // namespace
