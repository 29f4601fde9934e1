#include "fighter/asset_library.h"

#include <gtest/gtest.h>

#include "fighter/mesh_codec.h"

namespace zorv::fighter {
namespace {

MeshData triangle(float x, float y) {
    MeshData m;
    for (int k = 0; k < 3; ++k) {
        const float v[16] = {x + 0.01f * k, y + 0.01f * k, 0.05f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        m.v.insert(m.v.end(), v, v + 16);
    }
    m.i = {0, 1, 2};
    return m;
}

TEST(AssetLibrary, PreparesTheBodyNormalisesHeadsKeepsTheStatue) {
    AssetLibrary library;
    const auto statue = encodeMeshV3(triangle(0.05f, 1.95f));
    library.add("body", encodeMeshV3(triangle(0.0f, 1.2f)));
    library.add("socrates", statue);
    library.add("sphinx", statue);
    // The covered torso triangle is hidden from the drawn list but kept for bare garments.
    EXPECT_TRUE(library.raw("body").i.empty());
    EXPECT_EQ(library.body().bareI.size(), 3u);
    // The head moved (scaled about the neck and lifted); the statue did not.
    EXPECT_NE(library.raw("socrates").v[1], library.raw("sphinx").v[1]);
    EXPECT_EQ(library.raw("sphinx").v, decodeMeshBinary(statue).v);
    EXPECT_TRUE(library.has("body") && library.has("sphinx") && !library.has("plato"));
    EXPECT_THROW(library.raw("plato"), std::out_of_range);
}

TEST(AssetLibrary, RefusesABrokenBinaryAndKeepsWhatItHad) {
    AssetLibrary library;
    auto binary = encodeMeshV3(triangle(0.05f, 1.95f));
    library.add("julian", binary);
    binary.resize(binary.size() - 4);
    EXPECT_THROW(library.add("julian", binary), MeshFormatError);
    EXPECT_EQ(library.raw("julian").i.size(), 3u);
}

}  // namespace
}  // namespace zorv::fighter
