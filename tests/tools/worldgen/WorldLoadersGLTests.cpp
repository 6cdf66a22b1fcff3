// Every mesh and texture of the generated world loads through the game's
// own loaders into OpenGL: the octree mesh node (with the texture of a
// textured mesh) and the texture loader the sky and the sprites go through.
#include "WorldFiles.h"

#include "engine/Octree.h"
#include "engine/ResourceLoaders.h"
#include "platform/ResourceDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WorldLoadersGLTest : public ::testing::Test {
protected:
    void SetUp() override { ResourceDirectory::setDirectory(WorldFiles::directory()); }
};

TEST_F(WorldLoadersGLTest, EveryMeshLoadsAsAnOctreeNodeWithItsTexture)
{
    for (const std::string& name : WorldFiles::meshNames()) {
        SCOPED_TRACE(name);
        const OctreeBlock& block = WorldFiles::mesh(name);
        const Octree mesh(name);  // a missing texture or an invalid file would end the process here
        EXPECT_EQ(mesh.name(), name);
        EXPECT_EQ(mesh.octree().faceCount(), block.faceCount());
        EXPECT_NE(mesh.vertexVBOName(), 0u);
        EXPECT_EQ(mesh.texName() != 0, block.textured());
    }
}

TEST_F(WorldLoadersGLTest, EverySkyAndSpriteTextureLoads)
{
    std::vector<std::string> names = WorldFiles::skyNames();
    names.insert(names.end(), WorldFiles::spriteNames().begin(), WorldFiles::spriteNames().end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto path = ResourceDirectory::pathForResource(name, "png");
        ASSERT_TRUE(path.has_value());
        const GLuint texture = LoadTexture(path->c_str(), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1, 0.0f);
        ASSERT_NE(texture, 0u);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_GE(width, 16);
        EXPECT_GE(height, 16);
        glDeleteTextures(1, &texture);
    }
}

}  // namespace
