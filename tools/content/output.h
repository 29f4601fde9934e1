/*
 * Collects generated assets: each add call gzips the encoded mesh and JPEG-encodes the texture,
 * writes the mesh file into dir, keeps both as base64 in assets under the key, and appends a size
 * line to stats. look writes a three-view PNG preview only when previews is set.
 */
#pragma once
// Collects the generated assets and writes them out.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "encode.h"
#include "fighter/mesh_codec.h"
#include "pipeline.h"

namespace content {

struct Entry {
    std::string mesh, image;
};

struct Output {
    std::string dir;
    bool previews = false;
    std::map<std::string, Entry> assets;
    std::string platoDetail;
    std::ostringstream stats;

    void add(const std::string& key, const zorv::MeshData& mesh, const Image& texture, int quality) {
        const auto gz = gzipMember(zorv::fighter::encodeMeshV3(mesh));
        writeFile(dir + "/" + key + ".mesh.gz", gz);
        const auto jpeg = encodeJpeg(texture.rgb, texture.width, texture.height, quality);
        // A repeated key replaces the earlier entry, and std::map keeps the entries ordered by
        // key.
        assets[key] = {base64(gz), base64(jpeg)};
        char line[200];
        std::snprintf(line, sizeof line, "%-13s %7u vertices %7zu triangles  mesh %7zu B gz  texture %4dx%-4d %7zu B\n", key.c_str(),
                      mesh.vertexCount(), mesh.i.size() / 3, gz.size(), texture.width, texture.height, jpeg.size());
        stats << line;
    }
    void look(const std::string& key, const zorv::MeshData& mesh, const Image& tex, P3 centre, double halfHeight) {
        if (!previews) return;
        const Image img = preview(mesh, tex, centre, halfHeight, 400);
        writeFile(dir + "/preview-" + key + ".png", encodePng(img.rgb, img.width, img.height));
    }
};

}  // namespace content
