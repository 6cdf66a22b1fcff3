#include "octree/OctreeBuildTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return runOctreeBuildTool(arguments, std::cout, std::cerr);
}
