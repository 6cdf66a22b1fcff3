/*
 * Drives one race world through its ticks and frames. Ticks change state and frames draw it, both
 * passing from the simulator through camera and lights to the objects. Camera and simulator are
 * owned here; lights and objects are plain pointers that the scene never deletes.
 */
#include "engine/Scene.h"

#include "engine/EngineGlobals.h"
#include "engine/GLErrors.h"
#include "engine/RenderQuality.h"
#include "platform/GLEntryPoints.h"

#include <cstdlib>
#include <ctime>

Scene* scene = nullptr;

namespace {
constexpr std::size_t kInitialLightCapacity = 2;
constexpr std::size_t kInitialObjectCapacity = 100;

void setBaseGLState()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_RESCALE_NORMAL);
    glDepthFunc(GL_LESS);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}
}  // namespace

Scene* Scene::sharedScene()
{
    // Nothing is destroyed during a run, so the scene is never deleted.
    if (scene == nullptr)
        scene = new Scene();
    return scene;
}

Scene::Scene()
{
    // Seeds std::rand, which picks the attract races; two starts within the same second draw the
    // same sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    init_opengl_function_pointers_win32();
    setBaseGLState();
    lights_.reserve(kInitialLightCapacity);
    objects_.reserve(kInitialObjectCapacity);
    camera_ = std::make_unique<Camera>();
    DRAIN_GL_ERRORS();
}

void Scene::update()
{
    frame += 1;
    if (simulator_)
        simulator_->update();
    camera_->update();
    for (Light* light : lights_)
        light->update();
    // An object's update must not call setObjects, which would replace the vector being walked.
    for (SceneNode* object : objects_)
        object->update();
}

GLbitfield Scene::clearBits() const
{
    if (backgroundCovered_ && keepsOldColoursUnderTheBackground(renderQuality))
        return GL_DEPTH_BUFFER_BIT;
    return GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
}

void Scene::render()
{
    glClear(clearBits());
    // Without this reset the camera's transform would pile onto the matrix left by the previous
    // frame.
    glLoadIdentity();
    camera_->applyCameraTransformation();
    if (simulator_)
        simulator_->render();
    for (Light* light : lights_)
        light->render();
    for (SceneNode* object : objects_)
        object->render();
    DRAIN_GL_ERRORS();
}

// A new race's objects learn the size only through another call, which FrontEnd::buildRace makes.
void Scene::reshape(const ReshapeSize& size)
{
    camera_->reshape(size);
    for (SceneNode* object : objects_)
        object->reshape(size);
}
