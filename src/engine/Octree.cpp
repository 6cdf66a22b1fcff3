/*
 * Uploads a triangle mesh to GL once for all its instances and draws it from immediate calls, a
 * display list or arrays. In the array modes with culling on, a normal or shadow pass turns the
 * current matrices into frustum planes, walks the node tree and lists the nodes to draw, one draw
 * call each. The outline pass does no culling and reuses the list from the instance's last cull,
 * so a culling pass has to come first. The planes and the append counter are file-wide, so one
 * cull must end before another begins.
 */
#include "engine/Octree.h"

#include "engine/EngineGlobals.h"
#include "engine/NodeShading.h"
#include "engine/RenderStatistics.h"
#include "engine/ResourceLoaders.h"
#include "math/Intersection.h"
#include "math/glm.h"
#include "platform/Preferences.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Values of globalPrefs.renderingMode. An unknown value draws from arrays with buffers, because
// the switch falls through to drawWithArrays and only kVertexArrayMode turns the buffers off
// there.
constexpr int32_t kVBOMode = 0;
constexpr int32_t kImmediateMode = 1;
constexpr int32_t kVertexArrayMode = 2;
constexpr int32_t kDisplayListMode = 3;
// A partly visible node with fewer faces than this is drawn whole instead of
// descended: it bounds the draw calls on big meshes.
constexpr uint32_t kCullingDescentFaces = 1000;
constexpr GLfloat kMeshAnisotropy = 4.0f;
// Byte offsets within one interleaved vertex: three floats of position, three of normal, then the
// texture coordinates. With 4-byte floats they come to 0, 12 and 24.
constexpr GLsizei kPositionOffsetBytes = 0;
constexpr GLsizei kNormalOffsetBytes = 3 * sizeof(float);
constexpr GLsizei kTexCoordOffsetBytes = 6 * sizeof(float);
// Normals are drawn five times their length.
constexpr float kNormalLineDivisor = 0.2f;
constexpr GLbyte kNodeBoxColor[3] = {100, 0, 0};
constexpr GLbyte kNormalColor[3] = {100, 100, 100};
// A node's face bounds: minimum x, y, z, then maximum x, y, z.
constexpr std::size_t kBoundsFloats = 6;

// Working state of the culling in progress, shared by all meshes: the planes
// in the current mesh's frame and the count of nodes appended so far.
float frustum[6][4];
// Counts appends while a cull runs; cullWithMatrices copies it to the instance's
// visibleNodeStackTop_ at the end.
uint16_t _visibleNodeStackTop = 0;

}  // namespace

// ---------------------------------------------------------------- loading

Octree::MeshResources::MeshResources(CollisionMesh loadedMesh) : mesh(std::move(loadedMesh)) {}

// Runs when the last instance sharing the mesh goes, and needs the GL context to be current.
// Buffer names that are still 0 are ignored by glDeleteBuffers.
Octree::MeshResources::~MeshResources()
{
    const GLuint buffers[2] = {vertexVBOName, indexVBOName};
    glDeleteBuffers(2, buffers);
    if (texName != 0)
        glDeleteTextures(1, &texName);
}

Octree::Octree(const std::string& name) : Octree(CollisionMesh::load(name)) {}

// The resources must exist before the body runs, since uploadBuffers, loadTexture and octree() all
// reach the mesh through them.
Octree::Octree(const CollisionMesh& mesh)
    : resources_(std::make_shared<MeshResources>(mesh)), color_(Color::standardGrey())
{
    uploadBuffers();
    if (octree().textured())
        loadTexture();
    // One entry per node is enough: the walk appends a node at most once, as block validation lets
    // no node be reached twice from the root.
    visibleNodeStack_.assign(octree().nodeCount(), 0);
    visibleNodeStackTop_ = 0;
}

// Only the resources are shared. The display list name starts at 0 so that no two instances delete
// the same list, and the visible list starts empty, so an outline pass with culling on draws
// nothing for a copy that has not been culled yet.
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
    // Only the display list belongs to the instance; buffers and texture go with the shared
    // resources.
    if (displayListName_ != 0)
        glDeleteLists(displayListName_, 1);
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
    // Buffers left bound would make later pointer calls and draws that pass client memory
    // addresses be read as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The texture is the png resource that bears the mesh's own name.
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
    // Other passes keep whatever colour is current.
    if (renderpass == kNormalPass)
        glColor3f(color_.calibratedRed(), color_.calibratedGreen(), color_.calibratedBlue());
    // This counts the whole mesh whatever culling leaves of it; countDraw adds up the faces really
    // sent.
    renderStatistics.countMesh(renderpass, octree().faceCount());

    switch (globalPrefs.renderingMode) {
    case kImmediateMode:
        drawImmediate();
        // Counted here and not in drawImmediate, which also runs while a display list is being
        // recorded and nothing is drawn.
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

// Sends one vertex per face index, so a vertex shared by several faces is sent several times. The
// normal and texture coordinate have to be set before glVertex3fv, which emits the vertex with the
// values current at that moment.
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

// The list holds geometry and texture binding but no colour. renderNode sets the colour before
// each call in the normal pass, so setColor still takes effect on a recorded list.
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
    // Must stay the same condition as in setArrayPointers: what is enabled there is disabled at
    // the end of this method.
    const bool texturing = octree().textured() && renderpass == kNormalPass;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // The vertex buffer has to be bound before setArrayPointers, because GL ties each array to the
    // buffer bound at the time of the pointer call.
    if (useBuffers)
        glBindBuffer(GL_ARRAY_BUFFER, vertexVBOName());
    setArrayPointers(useBuffers);

    // Null means offset zero in the bound index buffer; without buffers it is the address of the
    // indices in memory. drawNode adds its byte offset to either.
    const uint8_t* indexBase = nullptr;
    if (useBuffers)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexVBOName());
    else
        indexBase = reinterpret_cast<const uint8_t*>(octree().indices());

    if (globalPrefs.disableVFC) {
        glDrawElements(GL_TRIANGLES, GLsizei(octree().faceCount() * 3), GL_UNSIGNED_INT, indexBase);
        renderStatistics.countDraw(renderpass, octree().faceCount());
    } else if (renderpass == kOutlinePass) {
        // Reuses the list of this instance's last cull, so the outline covers the same nodes as
        // that pass.
        drawVisibleNodes(indexBase);
    } else {
        float modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        // The shadow map is seen from the light, so its pass must cull against the light's
        // projection; the camera's would drop casters outside the view.
        cullWithMatrices(modelview, renderpass == kShadowMapPass ? lightProjectionMatrix : projectionMatrix);
        if (renderpass == kNormalPass && nodeShading != nullptr)
            drawVisibleNodesShadedByPart(indexBase, modelview);
        else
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
    // The stride spans the whole stored vertex, including texture coordinates in passes that do
    // not read them.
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

void Octree::drawVisibleNodes(const uint8_t* indexBase) const
{
    for (uint16_t entry = 0; entry < visibleNodeStackTop_; ++entry)
        drawNode(indexBase, visibleNodeStack_[entry]);
}

// A node's faces lie together in the index array, so one call draws them, descendants included.
// With firstFace 10 and faceCount 4 it draws 12 indices starting at index 30.
void Octree::drawNode(const uint8_t* indexBase, uint16_t nodeNum) const
{
    const octree_node& n = octree().node(nodeNum);
    glDrawElements(GL_TRIANGLES, GLsizei(n.faceCount * 3), GL_UNSIGNED_INT,
                   indexBase + std::size_t(n.firstFace) * kOctreeFaceBytes);
    renderStatistics.countDraw(renderpass, n.faceCount);
}

// Calls beforePart ahead of each node's draw and afterParts once at the end, even when the list is
// empty, so that the full program is back for whatever follows.
void Octree::drawVisibleNodesShadedByPart(const uint8_t* indexBase, const float* modelview)
{
    const std::vector<float>& bounds = nodeFaceBounds();
    for (uint16_t entry = 0; entry < visibleNodeStackTop_; ++entry) {
        const float* box = &bounds[visibleNodeStack_[entry] * kBoundsFloats];
        nodeShading->beforePart(modelview, box, box + 3);
        drawNode(indexBase, visibleNodeStack_[entry]);
    }
    nodeShading->afterParts();
}

// The bounds of the faces themselves, whatever box the file gives a node:
// a program chosen by them must see every vertex the node draws.
const std::vector<float>& Octree::nodeFaceBounds() const
{
    // Computed on first use and kept with the shared resources, so all instances benefit. An empty
    // vector means not computed yet; a valid mesh has at least one node, so a filled one is never
    // empty.
    std::vector<float>& bounds = resources_->nodeFaceBounds;
    if (!bounds.empty())
        return bounds;
    const OctreeBlock& mesh = octree();
    bounds.assign(std::size_t(mesh.nodeCount()) * kBoundsFloats, 0.0f);
    for (uint32_t nodeNum = 0; nodeNum < mesh.nodeCount(); ++nodeNum) {
        const octree_node& n = mesh.node(nodeNum);
        float* box = &bounds[nodeNum * kBoundsFloats];
        // Starting with the minimum above the maximum lets the first vertex set both: x values 2
        // and -1 give -1 and 2. A node without faces keeps this inverted box, but culling never
        // lists such a node.
        std::fill(box, box + 3, std::numeric_limits<float>::max());
        std::fill(box + 3, box + kBoundsFloats, std::numeric_limits<float>::lowest());
        const uint32_t* indices = mesh.indices() + std::size_t(n.firstFace) * 3;
        for (std::size_t i = 0; i < std::size_t(n.faceCount) * 3; ++i) {
            const float* v = mesh.vertex(indices[i]);
            for (int axis = 0; axis < 3; ++axis) {
                box[axis] = std::min(box[axis], v[axis]);
                box[3 + axis] = std::max(box[3 + axis], v[axis]);
            }
        }
    }
    return bounds;
}

// Rewrites the list in place from the root, node 0. Because the modelview goes into the planes,
// they are in the mesh's frame and node boxes can be tested untransformed.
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
    octreeNodeCentreAndHalfSize(n, centre, half);
    const int8_t classification = AABoxInFrustum(frustum, centre[0], centre[1], centre[2], half[0], half[1], half[2]);
    if (classification == kBoxOutside)
        return;
    // A listed node stands for all faces below it, so the walk must stop here or they would be
    // drawn twice. A partly visible node with 999 faces is listed whole; one with 1000 that is not
    // a leaf is descended.
    if (classification == kBoxInside || octreeNodeIsLeaf(n) || n.faceCount < kCullingDescentFaces) {
        visibleNodeStack[_visibleNodeStackTop++] = uint16_t(nodeNum);
        return;
    }
    // Children that are empty or outside return without appending, so the list may end up empty.
    for (int k = 0; k < kOctreeChildren; ++k)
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
    // The current program has to be read before it is replaced by 0, or there would be nothing to
    // restore.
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
            // Boxes are stored as origin and extent, so the far corner is their sum.
            const float hi[3] = {lo[0] + n.aabbExtentX, lo[1] + n.aabbExtentY, lo[2] + n.aabbExtentZ};
            // Each of the twelve edges runs along one axis from a corner whose
            // other two coordinates take every low/high combination.
            for (int axis = 0; axis < 3; ++axis) {
                // For axis 1, u is 2 and w is 0; combination 2 then gives the edge along y at low
                // z and high x.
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

// Draws one line per face corner, so vertices shared between faces get the same line repeatedly.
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
            // Dividing by 0.2 multiplies by five: a normal (0, 1, 0) at (1, 2, 3) ends at (1, 7,
            // 3).
            glVertex3f(v[0] + v[3] / kNormalLineDivisor, v[1] + v[4] / kNormalLineDivisor,
                       v[2] + v[5] / kNormalLineDivisor);
        }
        glEnd();
    });
}
