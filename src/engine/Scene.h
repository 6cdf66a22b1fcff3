#pragma once

#include "engine/Camera.h"
#include "engine/Light.h"
#include "engine/SceneNode.h"
#include "engine/Simulator.h"

#include <memory>
#include <utility>
#include <vector>

// The root of everything drawn: the camera, the lights, the top-level objects
// and the simulator. One per process, made by the first sharedScene() once the
// GL context exists.
class Scene {
public:
    // The singleton, constructed on the first call.
    static Scene* sharedScene();

    // One update tick: frame, simulator, camera, lights, objects in order.
    void update();
    // One frame: clear (see clearBits), view transform, simulator, lights,
    // objects in order.
    void render();
    // What the frame's clear clears: depth, and colour unless the background
    // is covered and the preset draws nothing that blends with what is
    // beneath it before the background is drawn.
    GLbitfield clearBits() const;
    // Tells the camera and every top-level object the window size.
    void reshape(const ReshapeSize& size);

    // The one camera.
    Camera* camera() const { return camera_.get(); }
    // The lights, updated and rendered before the objects; no defined order.
    const std::vector<Light*>& lights() const { return lights_; }
    void setLights(const std::vector<Light*>& lights) { lights_ = lights; }
    // The top-level nodes, in update and drawing order.
    const std::vector<SceneNode*>& objects() const { return objects_; }
    void setObjects(const std::vector<SceneNode*>& objects) { objects_ = objects; }
    // Some object draws over every pixel the others leave (a sky all round
    // the eye): a frame whose picture drawn over the old one changes no
    // pixel then needs no colour clear.
    bool backgroundCovered() const { return backgroundCovered_; }
    void setBackgroundCovered(bool covered) { backgroundCovered_ = covered; }
    // The race logic; may be null. The scene owns it.
    Simulator* simulator() const { return simulator_.get(); }
    void setSimulator(std::unique_ptr<Simulator> simulator) { simulator_ = std::move(simulator); }

private:
    Scene();

    std::unique_ptr<Camera> camera_;
    std::vector<Light*> lights_;
    std::vector<SceneNode*> objects_;
    std::unique_ptr<Simulator> simulator_;
    bool backgroundCovered_ = false;
};

// The scene singleton; null until the first sharedScene().
extern Scene* scene;
