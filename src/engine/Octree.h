#pragma once

#include "engine/CollisionMesh.h"
#include "engine/MeshCollision.h"
#include "engine/OctreeBlock.h"
#include "engine/SceneNode.h"
#include "math/Vector3D.h"
#include "platform/Color.h"
#include "platform/GLEntryPoints.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A triangle mesh loaded from an "octree" resource, drawn with per-node
// frustum culling and answering line and mesh collision queries. Copies share
// the loaded mesh and its GL buffers and texture; each copy has its own
// transform, display list and visible-node list. The mesh data itself may be
// shared with the race's rules, which hold it as a CollisionMesh.
class Octree : public SceneNode {
public:
    // Loads the mesh resource `name` (type "octree") and uploads it; fatal when
    // it is missing or invalid.
    explicit Octree(const std::string& name);
    // Uploads an already loaded mesh; its data block is shared, not copied.
    explicit Octree(const CollisionMesh& mesh);
    // A new instance of the same mesh: nothing is loaded or uploaded again.
    Octree(const Octree& other);
    Octree& operator=(const Octree&) = delete;
    ~Octree() override;

    // "Octree:\tName:<name>\tNodeCount:..\tVertexCount:..\tFaceCount:..\n".
    std::string description() const override;
    // Draws the mesh in the current rendering mode and pass.
    void renderNode() override;

    // The first hit of the segment with the mesh, in the mesh's frame, or kNoLineHit.
    Vector3D intersectWithLineStart(Vector3D startPoint, Vector3D endPoint) const;
    // Whether this mesh and `otherOctree`, each at its placement, touch, and by which faces.
    TriangleIntersectionInfo intersectWithOctree(const Octree& otherOctree) const;

    // The mesh data block: header, nodes, vertices and faces.
    const OctreeBlock& octree() const { return resources_->mesh.octree(); }
    // The mesh data as the rules hold it: name and shared block.
    const CollisionMesh& collisionMesh() const { return resources_->mesh; }
    // The nodes that passed the most recent culling of this instance.
    const uint16_t* visibleNodeStack() const { return visibleNodeStack_.data(); }
    // Number of valid entries in visibleNodeStack().
    uint16_t visibleNodeStackTop() const { return visibleNodeStackTop_; }
    // The mesh colour (red, green and blue are used).
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    // The resource name the mesh was loaded from.
    const std::string& name() const { return resources_->mesh.name; }
    // GL names of the shared vertex and index buffers and texture (0 when untextured).
    GLuint vertexVBOName() const { return resources_->vertexVBOName; }
    GLuint indexVBOName() const { return resources_->indexVBOName; }
    GLuint texName() const { return resources_->texName; }
    // This instance's display list; 0 until its first render in display-list mode.
    GLuint displayListName() const { return displayListName_; }

    // Culls against the frustum of a modelview and projection matrix,
    // rewriting the visible-node list (the GL-free half of the array modes' culling).
    void cullWithMatrices(const float* modelview, const float* projection);
    // Recursive culling step: appends the visible nodes under `nodeNum` to
    // `visibleNodeStack`, using the frustum of the culling in progress.
    static void vfcTestOctreeNode(const OctreeBlock& octree, uint16_t* visibleNodeStack, int32_t nodeNum);
    // Recursive line step in the mesh's frame; true on a hit, written to `intersectionPoint`.
    static bool intersectOctreeNodeWithLine(const OctreeBlock& octree, int32_t nodeNum, const float* startPoint,
                                            const float* endPoint, float* intersectionPoint);
    // Recursive mesh step for node `nodeNum` of one placed mesh against node
    // `otherNodeNum` of another; true on a hit, described in `intersectionInfo`.
    static bool intersectOctreeNodeWithOctreeNode(const OctreeBlock& octree, int32_t nodeNum, const float* position,
                                                  const float orthogonalBase[3][3], const OctreeBlock& otherOctree,
                                                  int32_t otherNodeNum, const float* otherPosition,
                                                  const float otherOrthogonalBase[3][3],
                                                  TriangleIntersectionInfo* intersectionInfo);

private:
    // What every instance of one loaded mesh shares; released with the last one.
    struct MeshResources {
        explicit MeshResources(CollisionMesh loadedMesh);
        ~MeshResources();
        MeshResources(const MeshResources&) = delete;
        MeshResources& operator=(const MeshResources&) = delete;

        CollisionMesh mesh;
        GLuint vertexVBOName = 0;
        GLuint indexVBOName = 0;
        GLuint texName = 0;
        // Per node, the bounds of its faces (see nodeFaceBounds); empty until needed.
        std::vector<float> nodeFaceBounds;
    };

    void uploadBuffers();
    void loadTexture();
    void drawImmediate() const;
    void drawWithDisplayList();
    void drawWithArrays();
    void setArrayPointers(bool useBuffers) const;
    void drawVisibleNodes(const uint8_t* indexBase) const;
    void drawVisibleNodesShadedByPart(const uint8_t* indexBase, const float* modelview);
    void drawNode(const uint8_t* indexBase, uint16_t nodeNum) const;
    const std::vector<float>& nodeFaceBounds() const;
    void drawOverlays() const;
    void drawNodeBoxes() const;
    void drawNormals() const;

    std::shared_ptr<MeshResources> resources_;
    GLuint displayListName_ = 0;
    Color color_;
    std::vector<uint16_t> visibleNodeStack_;
    uint16_t visibleNodeStackTop_ = 0;
};
