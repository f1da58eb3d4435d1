#pragma once
// The unit meshes every look is drawn from, centred on the origin and one
// metre across: a part's size scales them. Each vertex is a position and
// an outward normal; triangles wind counter-clockwise about that normal.

#include <cstdint>
#include <vector>

#include "platform/render/Frame.h"

namespace uw::render {

struct MeshData {
    std::vector<float> vertices;  // x, y, z, nx, ny, nz per vertex
    std::vector<uint16_t> indices;
};

MeshData make_mesh(Mesh mesh);

}  // namespace uw::render
