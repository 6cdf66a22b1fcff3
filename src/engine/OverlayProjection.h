#pragma once

// Drawing over the finished picture in window pixels: while one lives, x and y
// run over a `width` × `height` window from its bottom left, with an identity
// modelview and neither lighting nor the depth test. On leaving it restores
// both matrices (the modelview current), turns lighting back on and texturing
// off.
class OverlayProjection {
public:
    // What is drawn over the picture besides the projection's own state.
    enum class Style {
        // Textured letters alone, texturing on throughout; the depth test
        // stays off afterwards for text drawn in 3D next.
        kLetters,
        // Boxes and letters blended over what is there, both faces of each
        // drawn; the depth test is back on afterwards.
        kTranslucent,
    };

    // Sets up the overlay of the given size in `style`.
    OverlayProjection(float width, float height, Style style);
    // Restores what the constructor changed, as the class comment says.
    ~OverlayProjection();
    OverlayProjection(const OverlayProjection&) = delete;
    OverlayProjection& operator=(const OverlayProjection&) = delete;

private:
    Style style_;
};
