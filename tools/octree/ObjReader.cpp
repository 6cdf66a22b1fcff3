/*
 * Turns OBJ text from a stream into a triangle mesh in two phases. First each line is split into
 * words and its positions, normals, texture coordinates or faces are added to growing lists. Each
 * face corner is resolved at once to zero-based indices, and equal corners share one mesh vertex.
 * After the last line, the collected corners are expanded into mesh vertices, with normals worked
 * out from the faces where a corner names none. Malformed statements of the kinds it reads end the
 * run with an exception that gives the line number.
 */
#include "octree/ObjReader.h"

#include <array>
#include <cmath>
#include <charconv>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

constexpr int kMinPolygonCorners = 3;
// Stands for "not given" in a corner's texture or normal reference.
constexpr long kNoReference = -1;
// Normal of a vertex whose faces have no area to give it a direction: world up.
constexpr std::array<float, 3> kFallbackNormal = {0.0f, 1.0f, 0.0f};

using Vec3 = std::array<float, 3>;

// One polygon corner: zero-based position, texture and normal numbers, the
// latter two kNoReference when absent.
struct Corner {
    long position;
    long texCoord;
    long normal;
    // Orders corners by all three references, so the map treats two as equal only when position,
    // texture and normal all match.
    bool operator<(const Corner& other) const
    {
        return std::tie(position, texCoord, normal) < std::tie(other.position, other.texCoord, other.normal);
    }
};

// Splits a statement into its whitespace-separated words.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t\r\f\v", at);
        if (at == std::string_view::npos)
            return words;
        // The last word has no blank after it: the search then gives npos, and min turns that into
        // the end of the line.
        const std::size_t end = std::min(line.find_first_of(" \t\r\f\v", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

Vec3 subtract(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Reads the statements of one OBJ text into a mesh, line by line.
class ObjReader {
public:
    // Meant for one call per object, since the lists and the line count are never cleared.
    TriangleMesh read(std::istream& in)
    {
        std::string line;
        while (std::getline(in, line)) {
            // Counted before the line is parsed, so that messages name the line at fault, starting
            // from 1.
            ++lineNumber_;
            readStatement(line);
        }
        // getline stops both at the end of the text and on a read error; only the latter sets the
        // bad bit, and must not pass for a complete mesh.
        if (in.bad())
            throw std::runtime_error("reading failed after line " + std::to_string(lineNumber_));
        return assemble();
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("line " + std::to_string(lineNumber_) + ": " + what);
    }

    void readStatement(std::string_view line)
    {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty())
            return;
        // Statements with any other keyword are skipped without an error.
        const std::string_view keyword = words[0];
        if (keyword == "v")
            positions_.push_back(readVector(words, 3, 3, "a vertex position"));
        else if (keyword == "vn")
            normals_.push_back(readVector(words, 3, 0, "a vertex normal"));
        else if (keyword == "vt")
            texCoords_.push_back(readVector(words, 1, 0, "a texture coordinate"));
        else if (keyword == "f")
            readFace(words);
    }

    float readNumber(std::string_view word, const char* what) const
    {
        // from_chars takes a leading minus but not a plus, so the plus is dropped first.
        if (!word.empty() && word[0] == '+')
            word.remove_prefix(1);
        float value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The end check rejects words that are only partly a number, such as "1.5x".
        if (error != std::errc() || end != word.data() + word.size())
            fail("\"" + std::string(word) + "\" is not a number in " + what);
        return value;
    }

    // The first three numbers after the keyword; at least `required`, extra
    // ones (w, vertex colours) accepted when `extraAllowed` says how many.
    Vec3 readVector(const std::vector<std::string_view>& words, std::size_t required, std::size_t extraAllowed,
                    const char* what) const
    {
        const std::size_t given = words.size() - 1;
        // With required 1 and no extras, a texture coordinate takes 1 to 3 numbers; a position
        // with 3 and 3 takes 3 to 6.
        const std::size_t usable = std::max<std::size_t>(required, 3);
        if (given < required || given > usable + extraAllowed)
            fail(std::string(what) + " needs " + std::to_string(required) + " to " +
                 std::to_string(usable + extraAllowed) + " numbers, not " + std::to_string(given));
        // Numbers not given stay zero: "vt 0.5" becomes (0.5, 0, 0).
        Vec3 vector = {0, 0, 0};
        for (std::size_t i = 0; i < given; ++i) {
            // Extra numbers are parsed too, so a malformed one fails although its value is
            // dropped.
            const float value = readNumber(words[i + 1], what);
            if (i < vector.size())
                vector[i] = value;
        }
        return vector;
    }

    // A one-based or negative (counted back from the latest) reference into a
    // list of `count` entries, as a zero-based index.
    long readReference(std::string_view text, std::size_t count, const char* what) const
    {
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            fail("\"" + std::string(text) + "\" is not a " + what + " number");
        // With 5 entries, 5 and -1 both give index 4, while 6 gives 5 and -6 gives -1, both
        // refused below. The count is the one at this line, so a face can only refer to entries
        // defined before it.
        const long index = value < 0 ? static_cast<long>(count) + value : value - 1;
        if (value == 0 || index < 0 || index >= static_cast<long>(count))
            fail(std::string(what) + " " + std::to_string(value) + " does not exist (" + std::to_string(count) +
                 " defined so far)");
        return index;
    }

    // "v", "v/t", "v//n" or "v/t/n".
    Corner readCorner(std::string_view word) const
    {
        const std::size_t firstSlash = word.find('/');
        const std::size_t secondSlash = firstSlash == word.npos ? word.npos : word.find('/', firstSlash + 1);
        if (secondSlash != word.npos && word.find('/', secondSlash + 1) != word.npos)
            fail("face corner \"" + std::string(word) + "\" has more than three parts");
        Corner corner{readReference(word.substr(0, firstSlash), positions_.size(), "vertex"), kNoReference,
                      kNoReference};
        if (firstSlash == word.npos)
            return corner;
        // With no second slash the length wraps to a huge value, which substr cuts to the end of
        // the word.
        const std::string_view texCoord = word.substr(firstSlash + 1, secondSlash - firstSlash - 1);
        // An empty middle part is allowed only in "v//n"; "v/" goes on to readReference, which
        // refuses the empty text.
        if (!texCoord.empty() || secondSlash == word.npos)
            corner.texCoord = readReference(texCoord, texCoords_.size(), "texture coordinate");
        if (secondSlash != word.npos)
            corner.normal = readReference(word.substr(secondSlash + 1), normals_.size(), "normal");
        return corner;
    }

    void readFace(const std::vector<std::string_view>& words)
    {
        if (words.size() - 1 < kMinPolygonCorners)
            fail("a face needs at least " + std::to_string(kMinPolygonCorners) + " corners");
        std::vector<uint32_t> polygon;
        for (std::size_t i = 1; i < words.size(); ++i)
            polygon.push_back(vertexFor(readCorner(words[i])));
        // Fans the polygon out from its first corner, keeping the winding: corners a, b, c, d, e
        // give abc, acd and ade.
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
            faces_.push_back({polygon[0], polygon[i], polygon[i + 1]});
    }

    // The shared vertex of a corner, made on its first use.
    uint32_t vertexFor(const Corner& corner)
    {
        // emplace leaves an existing entry alone, so a repeated corner gets its old number back. A
        // new one gets the current size of corners_, which is the index it takes when pushed
        // below.
        const auto [found, added] = vertexOfCorner_.emplace(corner, static_cast<uint32_t>(corners_.size()));
        if (added) {
            corners_.push_back(corner);
            textured_ = textured_ || corner.texCoord != kNoReference;
        }
        return found->second;
    }

    // Area-weighted normals per position, for corners the file gives none.
    std::vector<Vec3> computedNormals() const
    {
        // Summed by position rather than by mesh vertex, so corners that differ only in texture
        // coordinate get the same normal and shading stays smooth across a texture seam.
        std::vector<Vec3> sums(positions_.size(), Vec3{0, 0, 0});
        for (const auto& face : faces_) {
            const long p[3] = {corners_[face[0]].position, corners_[face[1]].position, corners_[face[2]].position};
            // The cross product's length is twice the area: larger faces weigh more.
            const Vec3 n = cross(subtract(positions_[p[1]], positions_[p[0]]),
                                 subtract(positions_[p[2]], positions_[p[0]]));
            for (long position : p)
                for (int a = 0; a < 3; ++a)
                    sums[position][a] += n[a];
        }
        for (Vec3& sum : sums) {
            const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            // A position in no face, or only in faces without area, has a zero sum; dividing by
            // its length would give NaN.
            if (length > 0 && std::isfinite(length))
                sum = {sum[0] / length, sum[1] / length, sum[2] / length};
            else
                sum = kFallbackNormal;
        }
        return sums;
    }

    // Runs after the last line because a computed normal depends on all faces around its position,
    // including later ones.
    TriangleMesh assemble() const
    {
        bool needComputed = false;
        for (const Corner& corner : corners_)
            needComputed = needComputed || corner.normal == kNoReference;
        // Left empty when every corner names a normal; the loop below indexes it only for corners
        // that don't.
        const std::vector<Vec3> computed = needComputed ? computedNormals() : std::vector<Vec3>();
        TriangleMesh mesh;
        mesh.textured = textured_;
        mesh.faces = faces_;
        mesh.vertices.reserve(corners_.size());
        for (const Corner& corner : corners_) {
            const Vec3& position = positions_[corner.position];
            // Normals from the file are copied as given, without scaling to unit length.
            const Vec3& normal = corner.normal == kNoReference ? computed[corner.position] : normals_[corner.normal];
            const Vec3 texCoord = corner.texCoord == kNoReference ? Vec3{0, 0, 0} : texCoords_[corner.texCoord];
            mesh.vertices.push_back(MeshVertex{{position[0], position[1], position[2]},
                                               {normal[0], normal[1], normal[2]},
                                               {texCoord[0], texCoord[1]}});
        }
        return mesh;
    }

    std::size_t lineNumber_ = 0;
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Vec3> texCoords_;
    std::vector<Corner> corners_;  // one per mesh vertex, in order of first use
    // Maps each corner to its index in corners_, which is also its vertex number in the mesh.
    std::map<Corner, uint32_t> vertexOfCorner_;
    std::vector<std::array<uint32_t, 3>> faces_;
    // Set once any corner has a texture reference; corners without one then get (0, 0).
    bool textured_ = false;
};

}  // namespace

TriangleMesh readObj(std::istream& in)
{
    // A fresh reader for each call, so nothing carries over from one text to the next.
    return ObjReader().read(in);
}
