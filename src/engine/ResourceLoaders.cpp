#include "engine/ResourceLoaders.h"

#include "platform/Fatal.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <string>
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
    std::string source;  // with the defines in front; empty when absent
    bool compiled = true;  // an absent stage counts as compiled
};

ShaderStage compileStage(GLenum type, const char* body, const char* preprocessorDefines)
{
    ShaderStage stage;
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

[[noreturn]] void textureLoadFailed()
{
    fatal("Error: couldn't load texture");
}

}  // namespace

GLuint LoadShaders(const char* vertexString, const char* fragmentString, const char* preprocessorDefines)
{
    const ShaderStage vertex = compileStage(GL_VERTEX_SHADER, vertexString, preprocessorDefines);
    const ShaderStage fragment = compileStage(GL_FRAGMENT_SHADER, fragmentString, preprocessorDefines);

    if (!vertex.compiled || !fragment.compiled) {
        for (const ShaderStage* stage : {&vertex, &fragment})
            if (stage->present)
                glDeleteShader(stage->shader);
        fatal("Error: couldn't load shaders:\n%s\n%s\n", vertex.source.c_str(), fragment.source.c_str());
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
    fatal("Error: couldn't load shaders:\n%s\n%s\n%s\n", vertex.source.c_str(), fragment.source.c_str(), log.data());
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
        textureLoadFailed();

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
        textureLoadFailed();
    }
    glTexImage2D(GL_TEXTURE_2D, kBaseLevel, internalFormat, width, height, kNoBorder, format, GL_UNSIGNED_BYTE, pixels);

    ilDeleteImages(kOneObject, &image);
    // The texture stays bound so that the caller may set more parameters.
    glDisable(GL_TEXTURE_2D);
    return texture;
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
