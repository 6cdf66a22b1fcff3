#pragma once

#include <ostream>
#include <string>
#include <vector>

// The octree-build command with its arguments (the program name excluded):
// builds a mesh file from an OBJ file, or checks and describes one with
// --info. Writes results to `out`, errors to `err`; returns the exit status.
int runOctreeBuildTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
