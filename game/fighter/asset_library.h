#pragma once
// The decoded character assets kept for the page's lifetime: the prepared body, the normalised
// heads and the statue, by key. The face rig, the garments and the hands read them. GL-free;
// uploading to the GPU is the caller's business.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "fighter/body_prep.h"
#include "fighter/head_fit.h"

namespace zorv::fighter {

inline constexpr const char* kBodyKey = "body";
inline constexpr const char* kStatueKey = "sphinx";

class AssetLibrary {
public:
    // Decodes a mesh binary and keeps it under `key`: the body is prepared, the statue kept as
    // it is, every other key normalised as a head. Throws MeshFormatError on a bad binary.
    const MeshData& add(const std::string& key, std::span<const std::uint8_t> binary);

    bool has(const std::string& key) const { return key == kBodyKey ? body_.has_value() : meshes_.count(key) > 0; }
    // The drawn record of a key (the body's fitted vertices and drawn triangles); throws
    // std::out_of_range for an unknown key.
    const MeshData& raw(const std::string& key) const;
    const PreparedBody& body() const;

private:
    std::optional<PreparedBody> body_;
    std::map<std::string, MeshData> meshes_;
};

// The one library of the page.
AssetLibrary& pageAssets();

}  // namespace zorv::fighter
