#include "engine/Octree.h"

#include "engine/EngineGlobals.h"
#include "engine/RenderStatistics.h"
#include "engine/ResourceLoaders.h"
#include "math/Intersection.h"
#include "math/RayTriangle.h"
#include "math/TriTriIntersection.h"
#include "math/glm.h"
#include "platform/Fatal.h"
#include "platform/Preferences.h"
#include "platform/ResourceDirectory.h"

#include <algorithm>
#include <cfloat>
#include <utility>

const Vector3D kNoLineHit = {FLT_MAX, FLT_MAX, FLT_MAX};

bool isNoLineHit(Vector3D point)
{
    return point.x == kNoLineHit.x && point.y == kNoLineHit.y && point.z == kNoLineHit.z;
}

namespace {

constexpr int32_t kVBOMode = 0;
constexpr int32_t kImmediateMode = 1;
constexpr int32_t kVertexArrayMode = 2;
constexpr int32_t kDisplayListMode = 3;
// A partly visible node with fewer faces than this is drawn whole instead of
// descended: it bounds the draw calls on big meshes.
constexpr uint32_t kCullingDescentFaces = 1000;
constexpr GLfloat kMeshAnisotropy = 4.0f;
constexpr GLsizei kPositionOffsetBytes = 0;
constexpr GLsizei kNormalOffsetBytes = 3 * sizeof(float);
constexpr GLsizei kTexCoordOffsetBytes = 6 * sizeof(float);
// Normals are drawn five times their length.
constexpr float kNormalLineDivisor = 0.2f;
constexpr GLbyte kNodeBoxColor[3] = {100, 0, 0};
constexpr GLbyte kNormalColor[3] = {100, 100, 100};
constexpr int kChildren = 8;

// Working state of the culling in progress, shared by all meshes: the planes
// in the current mesh's frame and the count of nodes appended so far.
float frustum[6][4];
uint16_t _visibleNodeStackTop = 0;

// Centre and half-size of a node's box, the form the box tests take.
void nodeCentreAndHalfSize(const octree_node& n, float centre[3], float half[3])
{
    half[0] = n.aabbExtentX / 2;
    half[1] = n.aabbExtentY / 2;
    half[2] = n.aabbExtentZ / 2;
    centre[0] = n.aabbOriginX + half[0];
    centre[1] = n.aabbOriginY + half[1];
    centre[2] = n.aabbOriginZ + half[2];
}

// The 3 × 3 rotation of a node's Euler angles (degrees), column-major.
void rotationOf(Vector3D angles, float rotation[9])
{
    float m[16];
    glmGenerateRotationMatrixFromAngles4fDeg(m, angles.x, angles.y, angles.z);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            rotation[3 * column + row] = m[4 * column + row];
}

// R·v + P.
void placePoint(const float rotation[9], const float* position, const float* v, float* out)
{
    glmMultVectorByMatrix3f(out, v, rotation);
    out[0] += position[0];
    out[1] += position[1];
    out[2] += position[2];
}

// The orthogonal base of a placement: the columns of R, the world directions
// of the mesh's own axes. Column-major storage holds them as rows already.
void baseOf(const float rotation[9], float base[3][3])
{
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            base[axis][k] = rotation[3 * axis + k];
}

// R back from an orthogonal base.
void rotationFromBase(const float base[3][3], float rotation[9])
{
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            rotation[3 * axis + k] = base[axis][k];
}

// The oriented box of a node at a placement.
void orientedBoxOf(const octree_node& n, const float rotation[9], const float* position, float centre[3], float half[3])
{
    float localCentre[3];
    nodeCentreAndHalfSize(n, localCentre, half);
    placePoint(rotation, position, localCentre, centre);
}

// The three corners of a face at a placement, widened to doubles.
void placedFaceCorners(const OctreeBlock& mesh, uint32_t face, const float rotation[9], const float* position,
                       double corners[3][3])
{
    const uint32_t* indices = mesh.indices() + std::size_t(face) * 3;
    for (int corner = 0; corner < 3; ++corner) {
        float placed[3];
        placePoint(rotation, position, mesh.vertex(indices[corner]), placed);
        for (int k = 0; k < 3; ++k)
            corners[corner][k] = placed[k];
    }
}

bool leafFacesIntersect(const OctreeBlock& mesh, const octree_node& n, const float* position, const float rotation[9],
                        const OctreeBlock& other, const octree_node& m, const float* otherPosition,
                        const float otherRotation[9], TriangleIntersectionInfo* info)
{
    for (uint32_t i = n.firstFace; i < n.firstFace + n.faceCount; ++i) {
        double a[3][3];
        placedFaceCorners(mesh, i, rotation, position, a);
        for (uint32_t j = m.firstFace; j < m.firstFace + m.faceCount; ++j) {
            double b[3][3];
            placedFaceCorners(other, j, otherRotation, otherPosition, b);
            int coplanar = 0;
            // Coplanar faces leave the segment unwritten; it then reads as zeros.
            double source[3] = {}, target[3] = {};
            if (tri_tri_intersection_test_3d(a[0], a[1], a[2], b[0], b[1], b[2], &coplanar, source, target) != 1)
                continue;
            info->intersectingFaceNumber = i;
            info->otherIntersectingFaceNumber = j;
            info->intersectionLineStart = MakeVector3D(float(source[0]), float(source[1]), float(source[2]));
            info->intersectionLineEnd = MakeVector3D(float(target[0]), float(target[1]), float(target[2]));
            info->coplanar = coplanar != 0;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- loading

Octree::MeshResources::MeshResources(std::string meshName, OctreeBlock meshBlock)
    : name(std::move(meshName)), block(std::move(meshBlock))
{
}

Octree::MeshResources::~MeshResources()
{
    const GLuint buffers[2] = {vertexVBOName, indexVBOName};
    glDeleteBuffers(2, buffers);
    if (texName != 0)
        glDeleteTextures(1, &texName);
}

Octree::Octree(const std::string& name) : color_(Color::standardGrey())
{
    initWithOctreeNamed(name);
}

Octree::Octree(const Octree& other)
    : SceneNode(other),
      resources_(other.resources_),
      displayListName_(0),
      color_(other.color_),
      visibleNodeStack_(other.visibleNodeStack_.size()),
      visibleNodeStackTop_(0)
{
}

Octree::~Octree()
{
    if (displayListName_ != 0)
        glDeleteLists(displayListName_, 1);
}

void Octree::initWithOctreeNamed(const std::string& name)
{
    auto bytes = ResourceDirectory::readBytes(ResourceDirectory::pathForResource(name, "octree"));
    if (!bytes)
        fatal("Error: there is no octree named: %s", name.c_str());
    std::string problem;
    auto block = OctreeBlock::fromBytes(std::move(*bytes), &problem);
    if (!block)
        fatal("Error: the file named %s doesn't seem to be a valid octree: %s", name.c_str(), problem.c_str());
    resources_ = std::make_shared<MeshResources>(name, std::move(*block));
    color_ = Color::standardGrey();
    uploadBuffers();
    if (octree().textured())
        loadTexture();
    visibleNodeStack_.assign(octree().nodeCount(), 0);
    visibleNodeStackTop_ = 0;
}

void Octree::uploadBuffers()
{
    const OctreeBlock& mesh = octree();
    glGenBuffers(1, &resources_->vertexVBOName);
    glGenBuffers(1, &resources_->indexVBOName);
    glBindBuffer(GL_ARRAY_BUFFER, resources_->vertexVBOName);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertexArrayBytes()), mesh.vertices(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, resources_->indexVBOName);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indexArrayBytes()), mesh.indices(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Octree::loadTexture()
{
    resources_->texName = LoadTextureResource(name(), "png", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1, kMeshAnisotropy);
}

std::string Octree::description() const
{
    return octree().describe(name());
}

// ---------------------------------------------------------------- rendering

void Octree::renderNode()
{
    if (!enabled_)
        return;
    if (globalPrefs.doWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (renderpass == kNormalPass)
        glColor3f(color_.calibratedRed(), color_.calibratedGreen(), color_.calibratedBlue());
    renderStatistics.countMesh(renderpass, octree().faceCount());

    switch (globalPrefs.renderingMode) {
    case kImmediateMode:
        drawImmediate();
        renderStatistics.countDraw(renderpass, octree().faceCount());
        break;
    case kDisplayListMode:
        drawWithDisplayList();
        break;
    case kVBOMode:
    case kVertexArrayMode:
    default:
        drawWithArrays();
        break;
    }

    if (renderpass == kNormalPass)
        drawOverlays();
    if (globalPrefs.doWireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void Octree::drawImmediate() const
{
    const OctreeBlock& mesh = octree();
    const bool textured = mesh.textured();
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texName());
    }
    glBegin(GL_TRIANGLES);
    const uint32_t* indices = mesh.indices();
    const std::size_t indexCount = std::size_t(mesh.faceCount()) * 3;
    for (std::size_t i = 0; i < indexCount; ++i) {
        const float* v = mesh.vertex(indices[i]);
        glNormal3fv(v + 3);
        if (textured)
            glTexCoord2fv(v + 6);
        glVertex3fv(v);
    }
    glEnd();
    if (textured)
        glDisable(GL_TEXTURE_2D);
}

void Octree::drawWithDisplayList()
{
    if (displayListName_ != 0) {
        glCallList(displayListName_);
        renderStatistics.countDraw(renderpass, octree().faceCount());
        return;
    }
    // The first render in this mode only records the list; it draws nothing.
    displayListName_ = glGenLists(1);
    glNewList(displayListName_, GL_COMPILE);
    drawImmediate();
    glEndList();
}

void Octree::drawWithArrays()
{
    const bool useBuffers = globalPrefs.renderingMode != kVertexArrayMode;
    const bool texturing = octree().textured() && renderpass == kNormalPass;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (useBuffers)
        glBindBuffer(GL_ARRAY_BUFFER, vertexVBOName());
    setArrayPointers(useBuffers);

    const uint8_t* indexBase = nullptr;
    if (useBuffers)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexVBOName());
    else
        indexBase = reinterpret_cast<const uint8_t*>(octree().indices());

    if (globalPrefs.disableVFC) {
        glDrawElements(GL_TRIANGLES, GLsizei(octree().faceCount() * 3), GL_UNSIGNED_INT, indexBase);
        renderStatistics.countDraw(renderpass, octree().faceCount());
    } else {
        if (renderpass != kOutlinePass)
            cullAgainstCurrentFrustum();
        drawVisibleNodes(indexBase);
    }

    if (useBuffers) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (texturing) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
}

void Octree::setArrayPointers(bool useBuffers) const
{
    const OctreeBlock& mesh = octree();
    const GLsizei stride = GLsizei(mesh.floatsPerVertex() * sizeof(float));
    // With buffers the addresses are byte offsets into the bound buffer.
    const uint8_t* base = useBuffers ? nullptr : reinterpret_cast<const uint8_t*>(mesh.vertices());
    if (mesh.textured() && renderpass == kNormalPass) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texName());
        if (frame == 0) {
            // Before the first tick: the mipmaps and filters are (re)set on the bound texture.
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            if (anisotropicFilteringEnabled())
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, kMeshAnisotropy);
        }
        glTexCoordPointer(2, GL_FLOAT, stride, base + kTexCoordOffsetBytes);
    }
    glNormalPointer(GL_FLOAT, stride, base + kNormalOffsetBytes);
    glVertexPointer(3, GL_FLOAT, stride, base + kPositionOffsetBytes);
}

void Octree::drawVisibleNodes(const uint8_t* indexBase)
{
    for (uint16_t entry = 0; entry < visibleNodeStackTop_; ++entry) {
        const octree_node& n = octree().node(visibleNodeStack_[entry]);
        glDrawElements(GL_TRIANGLES, GLsizei(n.faceCount * 3), GL_UNSIGNED_INT,
                       indexBase + std::size_t(n.firstFace) * kOctreeFaceBytes);
        renderStatistics.countDraw(renderpass, n.faceCount);
    }
}

void Octree::cullAgainstCurrentFrustum()
{
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    cullWithMatrices(modelview, renderpass == kShadowMapPass ? lightProjectionMatrix : projectionMatrix);
}

void Octree::cullWithMatrices(const float* modelview, const float* projection)
{
    _visibleNodeStackTop = 0;
    glmExtractFrustumf(frustum, modelview, projection);
    vfcTestOctreeNode(octree(), visibleNodeStack_.data(), 0);
    visibleNodeStackTop_ = _visibleNodeStackTop;
}

void Octree::vfcTestOctreeNode(const OctreeBlock& octree, uint16_t* visibleNodeStack, int32_t nodeNum)
{
    const octree_node& n = octree.node(uint32_t(nodeNum));
    if (n.faceCount == 0)
        return;
    float centre[3], half[3];
    nodeCentreAndHalfSize(n, centre, half);
    const int8_t classification = AABoxInFrustum(frustum, centre[0], centre[1], centre[2], half[0], half[1], half[2]);
    if (classification == kBoxOutside)
        return;
    if (classification == kBoxInside || octreeNodeIsLeaf(n) || n.faceCount < kCullingDescentFaces) {
        visibleNodeStack[_visibleNodeStackTop++] = uint16_t(nodeNum);
        return;
    }
    for (int k = 0; k < kChildren; ++k)
        vfcTestOctreeNode(octree, visibleNodeStack, octreeChild(n, k));
}

void Octree::drawOverlays() const
{
    if (globalPrefs.displayOctree)
        drawNodeBoxes();
    if (globalPrefs.displayNormals)
        drawNormals();
}

namespace {
// Runs `draw` with lighting off and no shader program, then restores the
// program that was current and switches lighting back on.
template <typename Draw>
void withPlainLines(Draw draw)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glDisable(GL_LIGHTING);
    glUseProgram(0);
    draw();
    glUseProgram(GLuint(program));
    glEnable(GL_LIGHTING);
}
}  // namespace

void Octree::drawNodeBoxes() const
{
    withPlainLines([this] {
        glColor3bv(kNodeBoxColor);
        glBegin(GL_LINES);
        for (uint32_t i = 0; i < octree().nodeCount(); ++i) {
            const octree_node& n = octree().node(i);
            const float lo[3] = {n.aabbOriginX, n.aabbOriginY, n.aabbOriginZ};
            const float hi[3] = {lo[0] + n.aabbExtentX, lo[1] + n.aabbExtentY, lo[2] + n.aabbExtentZ};
            // Each of the twelve edges runs along one axis from a corner whose
            // other two coordinates take every low/high combination.
            for (int axis = 0; axis < 3; ++axis) {
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                for (int combination = 0; combination < 4; ++combination) {
                    float from[3], to[3];
                    from[axis] = lo[axis];
                    to[axis] = hi[axis];
                    from[u] = to[u] = (combination & 1) ? hi[u] : lo[u];
                    from[w] = to[w] = (combination & 2) ? hi[w] : lo[w];
                    glVertex3fv(from);
                    glVertex3fv(to);
                }
            }
        }
        glEnd();
    });
}

void Octree::drawNormals() const
{
    withPlainLines([this] {
        const OctreeBlock& mesh = octree();
        glColor3bv(kNormalColor);
        glBegin(GL_LINES);
        const std::size_t indexCount = std::size_t(mesh.faceCount()) * 3;
        for (std::size_t i = 0; i < indexCount; ++i) {
            const float* v = mesh.vertex(mesh.indices()[i]);
            glVertex3fv(v);
            glVertex3f(v[0] + v[3] / kNormalLineDivisor, v[1] + v[4] / kNormalLineDivisor,
                       v[2] + v[5] / kNormalLineDivisor);
        }
        glEnd();
    });
}

// ---------------------------------------------------------------- collision

Vector3D Octree::intersectWithLineStart(Vector3D startPoint, Vector3D endPoint) const
{
    float start[3], end[3];
    glmSubtractVector3f(start, &startPoint.x, &position_.x);
    glmSubtractVector3f(end, &endPoint.x, &position_.x);
    if (rotation_.x != 0 || rotation_.y != 0 || rotation_.z != 0) {
        // Into the mesh's frame with the inverse of the placement's rotation:
        // for a rotation matrix, its transpose.
        float rotation[9], inverse[9];
        rotationOf(rotation_, rotation);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                inverse[3 * column + row] = rotation[3 * row + column];
        const float s[3] = {start[0], start[1], start[2]};
        const float e[3] = {end[0], end[1], end[2]};
        glmMultVectorByMatrix3f(start, s, inverse);
        glmMultVectorByMatrix3f(end, e, inverse);
    }
    Vector3D hit;
    if (intersectOctreeNodeWithLine(octree(), 0, start, end, &hit.x))
        return hit;
    return kNoLineHit;
}

bool Octree::intersectOctreeNodeWithLine(const OctreeBlock& octree, int32_t nodeNum, const float* startPoint,
                                         const float* endPoint, float* intersectionPoint)
{
    const octree_node& n = octree.node(uint32_t(nodeNum));
    if (n.faceCount == 0)
        return false;
    float centre[3], half[3];
    nodeCentreAndHalfSize(n, centre, half);
    if (!SegmentIntersectsAABB(startPoint, endPoint, centre, half))
        return false;
    if (!octreeNodeIsLeaf(n)) {
        for (int k = 0; k < kChildren; ++k)
            if (intersectOctreeNodeWithLine(octree, octreeChild(n, k), startPoint, endPoint, intersectionPoint))
                return true;
        return false;
    }
    float direction[3];
    glmSubtractVector3f(direction, endPoint, startPoint);
    for (uint32_t face = n.firstFace; face < n.firstFace + n.faceCount; ++face) {
        const uint32_t* corners = octree.indices() + std::size_t(face) * 3;
        const float* a = octree.vertex(corners[0]);
        const float* b = octree.vertex(corners[1]);
        const float* c = octree.vertex(corners[2]);
        float normal[3];
        glmComputeTriangleNormalf(normal, a, b, c);
        // The ray-triangle test taken apart, so that the cheap box filter can
        // skip the arccosines of faces the ray's plane point is far from.
        float planePoint[3];
        if (glmRayPlaneIntersectionf(startPoint, direction, a, normal, planePoint) < 0.0f ||
            glmIsPointFarOutsideTriangle3f(planePoint, a, b, c) || !glmIsPointInTriangle3f(planePoint, a, b, c))
            continue;
        std::copy(planePoint, planePoint + 3, intersectionPoint);
        return true;
    }
    return false;
}

TriangleIntersectionInfo Octree::intersectWithOctree(const Octree& otherOctree) const
{
    float rotation[9], otherRotation[9];
    rotationOf(rotation_, rotation);
    rotationOf(otherOctree.rotation_, otherRotation);
    float base[3][3], otherBase[3][3];
    baseOf(rotation, base);
    baseOf(otherRotation, otherBase);
    TriangleIntersectionInfo info;
    info.intersects = intersectOctreeNodeWithOctreeNode(octree(), 0, &position_.x, base, otherOctree.octree(), 0,
                                                        &otherOctree.position_.x, otherBase, &info);
    return info;
}

bool Octree::intersectOctreeNodeWithOctreeNode(const OctreeBlock& octree, int32_t nodeNum, const float* position,
                                               const float orthogonalBase[3][3], const OctreeBlock& otherOctree,
                                               int32_t otherNodeNum, const float* otherPosition,
                                               const float otherOrthogonalBase[3][3],
                                               TriangleIntersectionInfo* intersectionInfo)
{
    const octree_node& n = octree.node(uint32_t(nodeNum));
    const octree_node& m = otherOctree.node(uint32_t(otherNodeNum));
    if (n.faceCount == 0 || m.faceCount == 0)
        return false;
    float rotation[9], otherRotation[9];
    rotationFromBase(orthogonalBase, rotation);
    rotationFromBase(otherOrthogonalBase, otherRotation);
    float centre[3], half[3], otherCentre[3], otherHalf[3];
    orientedBoxOf(n, rotation, position, centre, half);
    orientedBoxOf(m, otherRotation, otherPosition, otherCentre, otherHalf);
    if (!OBBIntersectsOBB(centre, half, orthogonalBase, otherCentre, otherHalf, otherOrthogonalBase))
        return false;

    const bool leaf = octreeNodeIsLeaf(n);
    const bool otherLeaf = octreeNodeIsLeaf(m);
    if (leaf && otherLeaf)
        return leafFacesIntersect(octree, n, position, rotation, otherOctree, m, otherPosition, otherRotation,
                                  intersectionInfo);
    // Down this mesh to its leaves first, only then down the other.
    for (int k = 0; k < kChildren; ++k) {
        const bool hit = leaf ? intersectOctreeNodeWithOctreeNode(octree, nodeNum, position, orthogonalBase,
                                                                  otherOctree, octreeChild(m, k), otherPosition,
                                                                  otherOrthogonalBase, intersectionInfo)
                              : intersectOctreeNodeWithOctreeNode(octree, octreeChild(n, k), position,
                                                                  orthogonalBase, otherOctree, otherNodeNum,
                                                                  otherPosition, otherOrthogonalBase, intersectionInfo);
        if (hit)
            return true;
    }
    return false;
}
