/*
 * Finds the font file once, at construction, and opens a new FTGL face from the kept path at each
 * request. The three makers differ only in the kind of face and the extrusion depth; all pass
 * through prepare, so a face is checked, sized and mapped before the caller receives it and owns
 * it.
 */
#include "engine/FontLoader.h"

#include "platform/Fatal.h"
#include "platform/ResourceDirectory.h"

#include <FTGL/ftgl.h>

#include <optional>

namespace {

constexpr const char* kFontName = "Arial";
constexpr const char* kFontType = "ttf";
// At 72 dpi a point is a pixel.
constexpr unsigned kFontResolutionDpi = 72;

}  // namespace

FontLoader::FontLoader()
{
    const std::optional<std::string> found = ResourceDirectory::pathForResource(kFontName, kFontType);
    if (!found)
        fatal("Error: failed to open font: there is no font named: %s.%s", kFontName, kFontType);
    path_ = *found;
}

std::unique_ptr<FTTextureFont> FontLoader::textureFace(unsigned pixels) const
{
    auto face = std::make_unique<FTTextureFont>(path_.c_str());
    prepare(*face, pixels);
    return face;
}

std::unique_ptr<FTOutlineFont> FontLoader::outlineFace(unsigned pixels) const
{
    auto face = std::make_unique<FTOutlineFont>(path_.c_str());
    prepare(*face, pixels);
    return face;
}

std::unique_ptr<FTExtrudeFont> FontLoader::extrudedFace(unsigned pixels, float depth) const
{
    auto face = std::make_unique<FTExtrudeFont>(path_.c_str());
    prepare(*face, pixels);
    face->Depth(depth);
    return face;
}

void FontLoader::prepare(FTFont& face, unsigned pixels) const
{
    // An FTGL constructor cannot return a failure, so the error code is checked before anything
    // else uses the face.
    if (face.Error() != 0)
        fatal("Error: failed to open font %s: FreeType cannot read it", path_.c_str());
    if (!face.FaceSize(pixels, kFontResolutionDpi))
        fatal("Error: failed to set size of the font %s", path_.c_str());
    face.CharMap(FT_ENCODING_UNICODE);
}
