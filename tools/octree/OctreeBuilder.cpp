#include "octree/OctreeBuilder.h"

#include "engine/OctreeBlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr int kAxes = 3;
constexpr int kChildrenPerNode = 8;
// An axis is halved only where the faces spread along it by at least this
// share of their widest spread: a flat terrain then becomes a quadtree instead
// of being sliced into interleaved layers whose boxes overlap completely.
constexpr double kMinSplitSpreadShare = 0.5;
// Rounding steps (float ulps) a box may grow by so that it holds its vertices
// also when a reader rebuilds the corners from centre and half-size.
constexpr int kMaxBoxRoundingSteps = 16;

using Centroid = std::array<double, kAxes>;

// Appends little-endian integers and floats, whatever the host's byte order.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t size) { bytes_.reserve(size); }

    void put16(uint16_t value)
    {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void put32(uint32_t value)
    {
        put16(static_cast<uint16_t>(value));
        put16(static_cast<uint16_t>(value >> 16));
    }
    void putFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put32(bits);
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// The distance from |x| to the next larger float: the smallest step that moves x.
float ulpOf(float x)
{
    const float magnitude = std::fabs(x);
    return std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude;
}

// True when [origin, origin + extent] holds [lo, hi], both as the corners are
// written and as readers rebuild them from centre and half-size.
bool boxAxisHolds(float origin, float extent, float lo, float hi)
{
    const float half = extent / 2;
    const float centre = origin + half;
    return origin <= lo && origin + extent >= hi && centre - half <= lo && centre + half >= hi;
}

// The tightest float box axis over [lo, hi] that survives rounding.
void fitBoxAxis(float lo, float hi, float& origin, float& extent)
{
    origin = lo;
    extent = hi - lo;
    const float step = ulpOf(std::max({std::fabs(lo), std::fabs(hi), extent}));
    for (int i = 0; i < kMaxBoxRoundingSteps && !boxAxisHolds(origin, extent, lo, hi); ++i) {
        origin -= step;
        extent += 2 * step;
    }
}

// Sorts the faces into the octree breadth first, so that when the node cap is
// reached the tree is cut evenly rather than along one deep branch.
class OctreeBuilder {
public:
    OctreeBuilder(const TriangleMesh& mesh, const OctreeBuildOptions& options) : mesh_(mesh), options_(options) {}

    std::vector<uint8_t> build()
    {
        checkInput();
        computeCentroids();
        faceOrder_.resize(mesh_.faces.size());
        for (uint32_t f = 0; f < faceOrder_.size(); ++f)
            faceOrder_[f] = f;
        const float origin[kAxes] = {0, 0, 0};
        nodes_.push_back(makeNode(0, static_cast<uint32_t>(mesh_.faces.size()), origin));
        depths_.push_back(0);
        // The game refuses deeper trees, whatever the options ask for.
        const uint32_t depthLimit = std::min(options_.maxDepth, kMaxOctreeDepth);
        // nodes_ grows while it is walked: children are appended after their parent.
        for (uint32_t index = 0; index < nodes_.size(); ++index)
            if (nodes_[index].faceCount > options_.maxFacesPerLeaf && depths_[index] < depthLimit)
                split(index);
        return serialise();
    }

private:
    void checkInput() const
    {
        constexpr std::size_t kMaxCount = std::numeric_limits<uint32_t>::max();
        if (mesh_.vertices.size() > kMaxCount || mesh_.faces.size() > kMaxCount)
            throw std::invalid_argument("the mesh has more vertices or faces than a mesh file can count");
        for (std::size_t f = 0; f < mesh_.faces.size(); ++f)
            for (uint32_t vertex : mesh_.faces[f])
                if (vertex >= mesh_.vertices.size())
                    throw std::invalid_argument("face " + std::to_string(f) + " names vertex " +
                                                std::to_string(vertex) + " but the mesh has only " +
                                                std::to_string(mesh_.vertices.size()) + " vertices");
    }

    void computeCentroids()
    {
        centroids_.resize(mesh_.faces.size());
        for (std::size_t f = 0; f < mesh_.faces.size(); ++f)
            for (int a = 0; a < kAxes; ++a) {
                double sum = 0;
                for (uint32_t vertex : mesh_.faces[f])
                    sum += mesh_.vertices[vertex].position[a];
                centroids_[f][a] = sum / 3;
            }
    }

    // A leaf over faceOrder_[firstFace, firstFace + faceCount) with the tight
    // box of their vertices; an empty node gets a point box at emptyOrigin.
    octree_node makeNode(uint32_t firstFace, uint32_t faceCount, const float emptyOrigin[kAxes]) const
    {
        float lo[kAxes], hi[kAxes];
        for (int a = 0; a < kAxes; ++a)
            lo[a] = hi[a] = emptyOrigin[a];
        if (faceCount > 0)
            for (int a = 0; a < kAxes; ++a) {
                lo[a] = std::numeric_limits<float>::infinity();
                hi[a] = -std::numeric_limits<float>::infinity();
            }
        for (uint32_t i = firstFace; i < firstFace + faceCount; ++i)
            for (uint32_t vertex : mesh_.faces[faceOrder_[i]])
                for (int a = 0; a < kAxes; ++a) {
                    lo[a] = std::min(lo[a], mesh_.vertices[vertex].position[a]);
                    hi[a] = std::max(hi[a], mesh_.vertices[vertex].position[a]);
                }
        octree_node node{};
        node.firstFace = firstFace;
        node.faceCount = faceCount;
        fitBoxAxis(lo[0], hi[0], node.aabbOriginX, node.aabbExtentX);
        fitBoxAxis(lo[1], hi[1], node.aabbOriginY, node.aabbExtentY);
        fitBoxAxis(lo[2], hi[2], node.aabbOriginZ, node.aabbExtentZ);
        setChildren(node, kOctreeLeafMark);
        return node;
    }

    static void setChildren(octree_node& node, uint16_t first)
    {
        const bool leaf = first == kOctreeLeafMark;
        uint16_t* fields[kChildrenPerNode] = {&node.childIndex1, &node.childIndex2, &node.childIndex3,
                                              &node.childIndex4, &node.childIndex5, &node.childIndex6,
                                              &node.childIndex7, &node.childIndex8};
        for (int k = 0; k < kChildrenPerNode; ++k)
            *fields[k] = leaf ? kOctreeLeafMark : static_cast<uint16_t>(first + k);
    }

    // Child k of a face: bit a of k set when its centroid lies above the
    // middle of the node's centroid spread along a halved axis a.
    std::vector<uint8_t> octantsOf(const octree_node& node) const
    {
        Centroid lo, hi;
        lo.fill(std::numeric_limits<double>::infinity());
        hi.fill(-std::numeric_limits<double>::infinity());
        for (uint32_t i = node.firstFace; i < node.firstFace + node.faceCount; ++i)
            for (int a = 0; a < kAxes; ++a) {
                lo[a] = std::min(lo[a], centroids_[faceOrder_[i]][a]);
                hi[a] = std::max(hi[a], centroids_[faceOrder_[i]][a]);
            }
        double widest = 0;
        for (int a = 0; a < kAxes; ++a)
            widest = std::max(widest, hi[a] - lo[a]);
        Centroid middle;
        std::array<bool, kAxes> halved;
        for (int a = 0; a < kAxes; ++a) {
            halved[a] = widest > 0 && hi[a] - lo[a] >= kMinSplitSpreadShare * widest;
            middle[a] = lo[a] + (hi[a] - lo[a]) / 2;
        }
        std::vector<uint8_t> octants(node.faceCount);
        for (uint32_t i = 0; i < node.faceCount; ++i) {
            const Centroid& c = centroids_[faceOrder_[node.firstFace + i]];
            for (int a = 0; a < kAxes; ++a)
                if (halved[a] && c[a] > middle[a])
                    octants[i] |= static_cast<uint8_t>(1 << a);
        }
        return octants;
    }

    // Gives node `index` eight children, unless that would pass the node cap
    // or leave every face in one child (which no deeper split could change
    // for faces sharing one centroid).
    void split(uint32_t index)
    {
        if (nodes_.size() + kChildrenPerNode > kMaxOctreeNodes)
            return;
        const octree_node parent = nodes_[index];
        const std::vector<uint8_t> octants = octantsOf(parent);
        std::array<uint32_t, kChildrenPerNode> counts{};
        for (uint8_t octant : octants)
            ++counts[octant];
        if (*std::max_element(counts.begin(), counts.end()) == parent.faceCount)
            return;

        std::array<uint32_t, kChildrenPerNode> firsts;
        uint32_t next = parent.firstFace;
        for (int k = 0; k < kChildrenPerNode; ++k) {
            firsts[k] = next;
            next += counts[k];
        }
        std::vector<uint32_t> sorted(parent.faceCount);
        std::array<uint32_t, kChildrenPerNode> cursor = firsts;
        for (uint32_t i = 0; i < parent.faceCount; ++i)
            sorted[cursor[octants[i]]++ - parent.firstFace] = faceOrder_[parent.firstFace + i];
        std::copy(sorted.begin(), sorted.end(), faceOrder_.begin() + parent.firstFace);

        setChildren(nodes_[index], static_cast<uint16_t>(nodes_.size()));
        const float emptyOrigin[kAxes] = {parent.aabbOriginX, parent.aabbOriginY, parent.aabbOriginZ};
        for (int k = 0; k < kChildrenPerNode; ++k) {
            nodes_.push_back(makeNode(firsts[k], counts[k], emptyOrigin));
            depths_.push_back(depths_[index] + 1);
        }
    }

    std::vector<uint8_t> serialise() const
    {
        const uint32_t floatsPerVertex = mesh_.textured ? kTexturedFloatsPerVertex : kUntexturedFloatsPerVertex;
        ByteWriter out(kOctreeHeaderBytes + nodes_.size() * kOctreeNodeBytes +
                       mesh_.vertices.size() * floatsPerVertex * sizeof(float) +
                       mesh_.faces.size() * kOctreeFaceBytes);
        out.put32(mesh_.textured ? kTexturedOctreeMagic : kUntexturedOctreeMagic);
        out.put32(static_cast<uint32_t>(nodes_.size()));
        out.put32(static_cast<uint32_t>(mesh_.vertices.size()));
        for (const octree_node& node : nodes_)
            writeNode(out, node);
        for (const MeshVertex& vertex : mesh_.vertices) {
            for (float value : vertex.position)
                out.putFloat(value);
            for (float value : vertex.normal)
                out.putFloat(value);
            if (mesh_.textured)
                for (float value : vertex.texCoord)
                    out.putFloat(value);
        }
        for (uint32_t face : faceOrder_)
            for (uint32_t vertex : mesh_.faces[face])
                out.put32(vertex);
        return out.take();
    }

    static void writeNode(ByteWriter& out, const octree_node& node)
    {
        out.put32(node.firstFace);
        out.put32(node.faceCount);
        for (float value : {node.aabbOriginX, node.aabbOriginY, node.aabbOriginZ, node.aabbExtentX,
                            node.aabbExtentY, node.aabbExtentZ})
            out.putFloat(value);
        for (int k = 0; k < kChildrenPerNode; ++k)
            out.put16(octreeChild(node, k));
    }

    const TriangleMesh& mesh_;
    const OctreeBuildOptions options_;
    std::vector<Centroid> centroids_;
    std::vector<uint32_t> faceOrder_;  // input face numbers in file order
    std::vector<octree_node> nodes_;
    std::vector<uint32_t> depths_;     // levels below the root, per node
};

}  // namespace

std::vector<uint8_t> buildOctree(const TriangleMesh& mesh, const OctreeBuildOptions& options)
{
    return OctreeBuilder(mesh, options).build();
}
