// The face rig's costs: the per-frame face update of both fighters, and the one-off weight
// build of each shipped head (read from the generated content when it has been built).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fighter/asset_library.h"
#include "fighter/bench/face_cases.h"
#include "fighter/face_rig.h"
#include "fighter/face_state.h"
#include "fighter/landmarks.h"

namespace {

using namespace zorv;
using namespace zorv::fighter;

// The face update of both fighters for one drawn frame.
void BM_FaceUpdateBothFighters(benchmark::State& state) {
    bench::FaceCase c;
    for (auto _ : state) benchmark::DoNotOptimize(c.frame());
}
BENCHMARK(BM_FaceUpdateBothFighters)->Unit(benchmark::kNanosecond);

std::vector<std::uint8_t> gunzip(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> gz((std::istreambuf_iterator<char>(file)), {});
    if (gz.empty()) return {};
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    std::vector<std::uint8_t> out(1 << 20);
    z.next_in = const_cast<Bytef*>(gz.data());
    z.avail_in = static_cast<uInt>(gz.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.total_out == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return {};
    out.resize(z.total_out);
    return out;
}

// The weight build of one shipped head (decoded and normalised as the page does it).
void BM_FaceRigBuild(benchmark::State& state) {
    const FaceLandmarks& lm = LM[static_cast<std::size_t>(state.range(0))];
    const std::string key(lm.key);
    const std::vector<std::uint8_t> binary = gunzip(std::string(ZORV_CONTENT_DIR) + "/" + key + ".mesh.gz");
    if (binary.empty()) {
        state.SkipWithError("no generated content (build the content target)");
        return;
    }
    AssetLibrary library;
    const MeshData& head = library.add(key, binary);
    for (auto _ : state) {
        auto rig = buildFaceRig(key, head);
        if (!rig) state.SkipWithError("the head did not build");
        benchmark::DoNotOptimize(rig.get());
    }
    state.SetLabel(key + ", " + std::to_string(head.vertexCount()) + " vertices");
}
BENCHMARK(BM_FaceRigBuild)->DenseRange(0, static_cast<int>(LM.size()) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
