/*
 * Saves both matrices and switches to pixel coordinates on construction, then undoes this on
 * destruction, with the stored style choosing which blend and depth state is touched.
 */
#include "engine/OverlayProjection.h"

#include "platform/GLEntryPoints.h"

OverlayProjection::OverlayProjection(float width, float height, Style style) : style_(style)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, width, 0.0, height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (style_ == Style::kLetters) {
        glEnable(GL_TEXTURE_2D);
        // Letters leave culling and blending as the caller had them.
        return;
    }
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

OverlayProjection::~OverlayProjection()
{
    if (style_ == Style::kTranslucent) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    // A pop acts on the current mode's stack, so the mode is set first.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
