// Generates the character and statue assets, the logo and the publisher mark.
//   content_gen OUT_DIR [--preview] [--only KEY]
// Writes OUT_DIR/assets.json (the ASSETS table: gzip+base64 mesh, base64 JPEG per key),
// OUT_DIR/extra.json (Plato's detailed head texture), OUT_DIR/KEY.mesh.gz for the tests,
// OUT_DIR/logo.webp, OUT_DIR/publisher.webp and OUT_DIR/stats.txt.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "encode.h"
#include "face_measure.h"
#include "fighter/landmarks.h"
#include "fighter/mesh_codec.h"
#include "head_fit_search.h"
#include "heads.h"
#include "models.h"
#include "output.h"
#include "pipeline.h"

using namespace content;

namespace {

void generateHead(Output& out, const HeadStyle& style) {
    auto model = makeHead(style);
    Built b = buildModel(*model, 1024, [&](RawMesh& mesh, std::size_t field) { setWidestSlice(mesh, field, style.widestY, style.widest, [&](P3 p) { return model->softMass(p); });
    });
    const auto modelled = measureFace(b.mesh);
    if (!modelled) throw std::runtime_error(style.key + ": eyes or mouth not found on the mesh");
    const PlacedHead placed = placeForNormalisation(b.mesh, style.key, *modelled);
    out.stats << style.key << " landmark error after normalisation " << placed.errorPx << " px\n";
    std::printf("%s: landmark error %.2f px (shift %.4f)\n", style.key.c_str(), placed.errorPx, placed.shift);
    // The face rig needs the landmarks within 2 px; refuse to ship a head that misses them.
    if (placed.errorPx > 1.5) throw std::runtime_error(style.key + ": landmarks off by " + std::to_string(placed.errorPx) + " px");
    if (style.key == "plato_athens") {
        // The table carries a light texture; the detailed one replaces it once the game runs.
        out.add(style.key, b.mesh, halve(b.texture), 86);
        out.platoDetail = base64(encodeJpeg(b.texture.rgb, b.texture.width, b.texture.height, 88));
    } else {
        out.add(style.key, b.mesh, b.texture, 86);
    }
    out.look(style.key, b.mesh, b.texture, {0, 1.93, 0}, 0.22);
}

std::string json(const Output& out) {
    std::string s = "{";
    bool first = true;
    for (const auto& [key, e] : out.assets) {
        s += (first ? "\n" : ",\n") + std::string("\"") + key + "\":{\"mesh\":\"" + e.mesh + "\",\"image\":\"" + e.image + "\"}";
        first = false;
    }
    return s + "\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: content_gen OUT_DIR [--preview] [--only KEY]\n");
        return 2;
    }
    Output out;
    out.dir = argv[1];
    std::string only;
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--preview") out.previews = true;
        if (arg == "--only" && a + 1 < argc) only = argv[++a];
    }
    const auto start = std::chrono::steady_clock::now();
    // Independent jobs, run on two threads (the machine is shared); each writes into its own
    // output, merged afterwards in job order so the result does not depend on timing.
    std::vector<std::pair<std::string, std::function<void(Output&)>>> jobs;
    for (const HeadStyle& style : headStyles()) jobs.push_back({style.key, [&style](Output& o) { generateHead(o, style); }});
    jobs.push_back({"thoth", makeThothHead});
    jobs.push_back({"body", makeBody});
    jobs.push_back({"sphinx", makeSphinx});
    jobs.push_back({"logo", [](Output& o) { makeLogos(o.dir); }});
    std::erase_if(jobs, [&](const auto& j) { return !only.empty() && j.first != only; });
    std::vector<Output> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::string failure;
    auto worker = [&] {
        for (std::size_t j; (j = next++) < jobs.size();) {
            results[j].dir = out.dir;
            results[j].previews = out.previews;
            try {
                jobs[j].second(results[j]);
            } catch (const std::exception& e) {
                std::lock_guard lock(failureLock);
                failure += jobs[j].first + ": " + e.what() + "\n";
            }
        }
    };
    std::thread helper(worker);
    worker();
    helper.join();
    if (!failure.empty()) {
        std::fprintf(stderr, "content_gen: %s", failure.c_str());
        return 1;
    }
    for (Output& r : results) {
        out.assets.insert(r.assets.begin(), r.assets.end());
        if (!r.platoDetail.empty()) out.platoDetail = r.platoDetail;
        out.stats << r.stats.str();
    }
    if (only.empty()) {
        writeFile(out.dir + "/assets.json", json(out));
        writeFile(out.dir + "/extra.json", "{\"platoAthensImage\":\"" + out.platoDetail + "\"}\n");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.stats << "generation " << seconds << " s\n";
    writeFile(out.dir + "/stats" + (only.empty() ? "" : "-" + only) + ".txt", out.stats.str());
    std::printf("content: %.1f s\n", seconds);
    return 0;
}
