#pragma once

#include "octree/TriangleMesh.h"

#include <istream>

// The triangles of a Wavefront OBJ text: polygons fan-triangulated, identical
// corners shared, normals computed when the file gives none; textured when the
// faces carry texture coordinates. Throws std::runtime_error naming the line
// of malformed input.
TriangleMesh readObj(std::istream& in);
