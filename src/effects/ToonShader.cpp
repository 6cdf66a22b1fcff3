#include "effects/ToonShader.h"

#include "engine/GLObjects.h"
#include "engine/ResourceLoaders.h"

#include <SDL.h>

namespace {

// Fragments with |cos| of the normal-to-view angle below this are black:
// the normal lies between 60 and 120 degrees from the viewing axis.
constexpr GLfloat kEdge = 0.5f;
// Fragments with a cosine above this take the highlight: within about 11.5 degrees.
constexpr GLfloat kPhong = 0.98f;
// Base tone, RGB.
constexpr GLfloat kDiffuseColor[3] = {0.0f, 0.25f, 1.0f};
// Highlight tone, RGB.
constexpr GLfloat kPhongColor[3] = {0.75f, 0.75f, 1.0f};

constexpr const char* kVertexSource = R"GLSL(
varying vec3 normal;

void main()
{
    normal = normalize(gl_NormalMatrix * gl_Normal);
    gl_Position = ftransform();
}
)GLSL";

// The interpolated normal is deliberately not renormalised.
constexpr const char* kFragmentSource = R"GLSL(
uniform float edge;
uniform float phong;
uniform vec3 diffuseColor;
uniform vec3 phongColor;
varying vec3 normal;

void main()
{
    vec3 color = diffuseColor;
    float f = dot(vec3(0.0, 0.0, 1.0), normal);
    if (abs(f) < edge)
        color = vec3(0.0);
    if (f > phong)
        color = phongColor;
    gl_FragColor = vec4(color, 1.0);
}
)GLSL";

void setUniform1f(GLuint program, const char* name, GLfloat value)
{
    glUniform1f(glGetUniformLocation(program, name), value);
}

void setUniform3f(GLuint program, const char* name, const GLfloat value[3])
{
    glUniform3f(glGetUniformLocation(program, name), value[0], value[1], value[2]);
}

}  // namespace

ToonShader::ToonShader() : program_object_(LoadShaders(kVertexSource, kFragmentSource, nullptr))
{
    glUseProgram(program_object_);
    setUniform1f(program_object_, "edge", kEdge);
    setUniform1f(program_object_, "phong", kPhong);
    setUniform3f(program_object_, "diffuseColor", kDiffuseColor);
    setUniform3f(program_object_, "phongColor", kPhongColor);
    glUseProgram(0);
}

ToonShader::~ToonShader()
{
    deleteGLProgram(program_object_);
}

void ToonShader::render()
{
    glUseProgram(program_object_);
    for (SceneNode* child : children_)
        child->render();
    glUseProgram(0);
}
