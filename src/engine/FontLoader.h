#pragma once

#include <memory>
#include <string>

class FTExtrudeFont;  // FTGL's faces, which ftgl.h also names FTGLExtrdFont,
class FTFont;         // FTGLOutlineFont and FTGLTextureFont
class FTOutlineFont;
class FTTextureFont;

// Opens the game's one font file, the resource "Arial" of type "ttf", as the
// FTGL faces its texts are drawn with, each at its size in pixels (points at
// 72 dpi) and mapped by Unicode. A font that cannot be found, read or sized
// is fatal, in the same words for every face.
class FontLoader {
public:
    // Finds the font file; fatal when there is none.
    FontLoader();

    // The path of the font file.
    const std::string& path() const { return path_; }
    // Flat letters from a texture, for text over the picture.
    std::unique_ptr<FTTextureFont> textureFace(unsigned pixels) const;
    // The letters' outlines, drawn as lines.
    std::unique_ptr<FTOutlineFont> outlineFace(unsigned pixels) const;
    // Solid letters `depth` deep (in the face size's units), for text in 3D.
    std::unique_ptr<FTExtrudeFont> extrudedFace(unsigned pixels, float depth) const;

private:
    void prepare(FTFont& face, unsigned pixels) const;

    std::string path_;
};
