#include "platform/web/MeshFrame.h"

#include <cstring>

#include "platform/web/DrawBuffer.h"

namespace web {

namespace {

// Vertices go out as floats with the bytes in place (the page reads them as
// 16-byte records), through the float vector code the wasm has already.
void put(std::vector<float>& out, const MeshVertex& v)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &v, sizeof v);
}

} // namespace

bool MeshFrame::encode(const engine::DrawList& list, const platform::Projection& projection)
{
    vertices_.clear();
    texts_.clear();
    const MeshVertex blank{0.0f, 0.0f, {255, 255, 255, 255}, 0, 0};
    for (const engine::DrawItem& item : list) {
        if (item.drawable == nullptr) {
            continue;
        }
        if (item.drawable->isText()) {
            const std::size_t at = texts_.size();
            texts_.push_back(static_cast<float>(vertices_.size() / 4));
            encodeItem(item, projection.view, projection.upsideDown, texts_);
            if (texts_.size() == at + 1) {
                texts_.pop_back(); // the text shows nothing
                continue;
            }
            for (int k = 0; k < 6; ++k) {
                put(vertices_, blank);
            }
            continue;
        }
        shape_.clear();
        // Unclipped: the GPU clips in floating point, and the guard box the
        // software rasterizers need costs an allocation per item.
        platform::tessellate(item, projection, shape_, false);
        // WebGL 1 has no 32-bit indices without an extension: the triangles
        // go out as a plain list.
        for (const int i : shape_.indices) {
            const platform::Vertex& v = shape_.vertices[static_cast<std::size_t>(i)];
            put(vertices_, MeshVertex{v.position.x, v.position.y, v.color, 0, 0});
        }
    }
    next_.clear();
    next_.push_back(static_cast<float>(vertices_.size() / 4));
    next_.push_back(static_cast<float>(texts_.size()));
    next_.insert(next_.end(), texts_.data(), texts_.data() + texts_.size());
    next_.insert(next_.end(), vertices_.data(), vertices_.data() + vertices_.size());
    // Compared as bytes: colours and atlas places read as floats may be NaNs.
    const bool same =
        next_.size() == last_.size() && std::memcmp(next_.data(), last_.data(), next_.size() * sizeof(float)) == 0;
    last_.swap(next_);
    return !same;
}

} // namespace web
