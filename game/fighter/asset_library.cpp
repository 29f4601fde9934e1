/*
 * Decodes mesh binaries into one keyed store, holding the prepared body apart from the other
 * meshes and normalising every key except the body and the statue as a head. Lookups throw
 * std::out_of_range for keys not yet added, and pageAssets hands out a single function-local
 * static instance.
 */
#include "fighter/asset_library.h"

#include <stdexcept>

#include "fighter/mesh_codec.h"

namespace zorv::fighter {

const MeshData& AssetLibrary::add(const std::string& key, std::span<const std::uint8_t> binary) {
    MeshData mesh = decodeMeshBinary(binary);
    if (key == kBodyKey) {
        body_ = prepareBody(std::move(mesh));
        return *body_;
    }
    if (key != kStatueKey) normaliseHead(mesh, key);
    // Assignment replaces any mesh already stored under the key, so adding a key twice keeps only
    // the later decode.
    return meshes_[key] = std::move(mesh);
}

const MeshData& AssetLibrary::raw(const std::string& key) const {
    if (key == kBodyKey) return body();
    const auto it = meshes_.find(key);
    if (it == meshes_.end()) throw std::out_of_range("no asset " + key);
    return it->second;
}

const PreparedBody& AssetLibrary::body() const {
    if (!body_) throw std::out_of_range("no asset body");
    return *body_;
}

AssetLibrary& pageAssets() {
    static AssetLibrary library;
    return library;
}

}  // namespace zorv::fighter
