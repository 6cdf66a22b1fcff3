#include "engine/ResourceLoaders.h"

#include "platform/Fatal.h"
#include "platform/ResourceDirectory.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Anisotropy at or below this is plain isotropic filtering: the parameter is
// left at OpenGL's default instead of being set.
constexpr GLfloat kIsotropicFiltering = 1.0f;
// Rows of DevIL's pixel data are tightly packed, whatever their byte width.
constexpr GLint kTightRowAlignment = 1;
constexpr GLint kBaseLevel = 0;
constexpr GLint kNoBorder = 0;

bool anisotropicFiltering = true;
constexpr GLsizei kOneObject = 1;
// The info log always gets room for its terminating zero.
constexpr GLint kMinimumInfoLogLength = 1;

// One shader stage as it went to the compiler.
struct ShaderStage {
    bool present = false;
    GLuint shader = 0;
    std::string name;    // its file, or which stage it is for a built-in source
    std::string source;  // with the defines in front; empty when absent
    bool compiled = true;  // an absent stage counts as compiled
};

// Names a stage the way the failure message shows it: the file the source
// came from when the program has one, so that the user knows what to mend.
std::string stageName(const char* programName, const char* fileType, const char* stage)
{
    if (programName != nullptr)
        return std::string(programName) + "." + fileType;
    return std::string("the ") + stage + " stage";
}

ShaderStage compileStage(GLenum type, const char* body, const char* preprocessorDefines, std::string name)
{
    ShaderStage stage;
    stage.name = std::move(name);
    if (body == nullptr)
        return stage;
    stage.present = true;
    // The defines carry their own line ends ("#define TEXTURING\n"), so
    // nothing is put between them and the body.
    if (preprocessorDefines != nullptr)
        stage.source = preprocessorDefines;
    stage.source += body;

    stage.shader = glCreateShader(type);
    const GLchar* text = stage.source.c_str();
    glShaderSource(stage.shader, kOneObject, &text, nullptr);
    glCompileShader(stage.shader);
    GLint status = GL_FALSE;
    glGetShaderiv(stage.shader, GL_COMPILE_STATUS, &status);
    stage.compiled = status == GL_TRUE;
    return stage;
}

// "gooch.frag doesn't" or "gooch.vert and gooch.frag don't": the stages that
// pass the test, joined, and the verb's form for that many.
std::string stagesThat(const ShaderStage& vertex, const ShaderStage& fragment, bool (*test)(const ShaderStage&))
{
    if (test(vertex) && test(fragment))
        return vertex.name + " and " + fragment.name + " don't";
    if (!test(vertex) && !test(fragment))
        return "a program without stages doesn't";
    return (test(vertex) ? vertex.name : fragment.name) + " doesn't";
}

// A texture file that cannot be used: which file, and why.
[[noreturn]] void textureLoadFailed(const char* imagePath, const std::string& why)
{
    fatal("Error: couldn't load texture %s: %s", imagePath != nullptr ? imagePath : "(no file)", why.c_str());
}

// Why a pixel format is refused, in the plain words an image editor uses for
// the formats it offers, so that the user knows what to save the image as.
std::string unusableFormat(GLenum format)
{
    switch (format) {
    case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA:
        return "its pixels are greyscale; textures must be RGB or RGBA";
    case GL_COLOR_INDEX:
        return "its pixels are colour-indexed; textures must be RGB or RGBA";
    default: {
        char text[80];
        std::snprintf(text, sizeof text, "its pixel format 0x%04x is neither RGB nor RGBA", unsigned(format));
        return text;
    }
    }
}

}  // namespace

GLuint LoadShaders(const char* vertexString, const char* fragmentString, const char* preprocessorDefines,
                   const char* programName)
{
    const ShaderStage vertex = compileStage(GL_VERTEX_SHADER, vertexString, preprocessorDefines,
                                            stageName(programName, "vert", "vertex"));
    const ShaderStage fragment = compileStage(GL_FRAGMENT_SHADER, fragmentString, preprocessorDefines,
                                              stageName(programName, "frag", "fragment"));

    if (!vertex.compiled || !fragment.compiled) {
        for (const ShaderStage* stage : {&vertex, &fragment})
            if (stage->present)
                glDeleteShader(stage->shader);
        const std::string culprits = stagesThat(vertex, fragment, [](const ShaderStage& s) { return !s.compiled; });
        // The usual message first; the stage or file at fault follows it.
        fatal("Error: couldn't load shaders:\n%s\n%s\n%s compile\n", vertex.source.c_str(), fragment.source.c_str(),
              culprits.c_str());
    }

    const GLuint program = glCreateProgram();
    for (const ShaderStage* stage : {&vertex, &fragment}) {
        if (!stage->present)
            continue;
        // Deleting only flags the shader: it lives as long as the program
        // it is attached to.
        glAttachShader(program, stage->shader);
        glDeleteShader(stage->shader);
    }
    glLinkProgram(program);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;

    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength < kMinimumInfoLogLength)
        logLength = kMinimumInfoLogLength;
    std::vector<GLchar> log(static_cast<std::size_t>(logLength), '\0');
    glGetProgramInfoLog(program, logLength, nullptr, log.data());
    const std::string stages = stagesThat(vertex, fragment, [](const ShaderStage& s) { return s.present; });
    fatal("Error: couldn't load shaders:\n%s\n%s\n%s\n%s link\n", vertex.source.c_str(), fragment.source.c_str(),
          log.data(), stages.c_str());
}

std::string LoadShaderSource(const std::string& name, const std::string& type)
{
    const auto text = ResourceDirectory::readText(ResourceDirectory::pathForResource(name, type));
    if (!text)
        fatal("Error: couldn't load shaders: there is no shader named: %s.%s", name.c_str(), type.c_str());
    return *text;
}

bool anisotropicFilteringEnabled()
{
    return anisotropicFiltering;
}

void setAnisotropicFilteringEnabled(bool enabled)
{
    anisotropicFiltering = enabled;
}

GLuint LoadTexture(const char* imagePath, GLint minFilter, GLint magFilter, GLint mipmap, GLfloat anisontropy)
{
    glEnable(GL_TEXTURE_2D);

    // DevIL's OpenGL set-up writes default filter and wrap parameters into
    // whatever texture is bound; without this the previous load's texture,
    // which stays bound, would lose its settings.
    glBindTexture(GL_TEXTURE_2D, 0);

    // DevIL keeps no state the game relies on between loads; it is brought
    // up afresh each time.
    ilutRenderer(ILUT_OPENGL);
    ilInit();
    iluInit();
    ilutInit();

    // The pixels are taken as DevIL's default load delivers them: no origin,
    // format or type conversion is asked for.
    ILuint image = 0;
    ilGenImages(kOneObject, &image);
    ilBindImage(image);
    if (imagePath == nullptr || ilLoadImage(imagePath) != IL_TRUE)
        textureLoadFailed(imagePath, "the image loader cannot read it");

    const ILubyte* pixels = ilGetData();
    const GLsizei width = ilGetInteger(IL_IMAGE_WIDTH);
    const GLsizei height = ilGetInteger(IL_IMAGE_HEIGHT);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_ALIGNMENT, kTightRowAlignment);

    GLuint texture = 0;
    glGenTextures(kOneObject, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    // OpenGL builds the mipmaps itself when level 0 is uploaded below.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, mipmap != 0 ? GL_TRUE : GL_FALSE);
    if (anisontropy > kIsotropicFiltering && anisotropicFilteringEnabled())
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisontropy);

    // DevIL's format values are OpenGL's own.
    const GLenum format = static_cast<GLenum>(ilGetInteger(IL_IMAGE_FORMAT));
    GLint internalFormat = 0;
    switch (format) {
    case GL_RGB:
    case GL_BGR:
        internalFormat = GL_RGB8;
        break;
    case GL_RGBA:
    case GL_BGRA:
        internalFormat = GL_RGBA8;
        break;
    default:
        textureLoadFailed(imagePath, unusableFormat(format));
    }
    glTexImage2D(GL_TEXTURE_2D, kBaseLevel, internalFormat, width, height, kNoBorder, format, GL_UNSIGNED_BYTE, pixels);

    ilDeleteImages(kOneObject, &image);
    // The texture stays bound so that the caller may set more parameters.
    glDisable(GL_TEXTURE_2D);
    return texture;
}

GLuint LoadTextureResource(const std::string& name, const std::string& type, GLint minFilter, GLint magFilter,
                           GLint mipmap, GLfloat anisotropy)
{
    const std::optional<std::string> path = ResourceDirectory::pathForResource(name, type);
    if (!path)
        fatal("Error: couldn't load texture: there is no texture named: %s.%s", name.c_str(), type.c_str());
    return LoadTexture(path->c_str(), minFilter, magFilter, mipmap, anisotropy);
}

void DrawFullscreenQuad(int16_t screenWidth, int16_t screenHeight, int16_t textureWidth, int16_t textureHeight)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, screenWidth, 0, screenHeight);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Texture coordinates in texels, as rectangle textures take them.
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0);
    glVertex2i(0, 0);
    glTexCoord2i(textureWidth, 0);
    glVertex2i(screenWidth, 0);
    glTexCoord2i(textureWidth, textureHeight);
    glVertex2i(screenWidth, screenHeight);
    glTexCoord2i(0, textureHeight);
    glVertex2i(0, screenHeight);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
