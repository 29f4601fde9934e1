// The one-off garment builds: each non-chiton garment built from the prepared body and the
// fitted clothing, as the page does once per garment. With ZORV_BODY_MESH naming a body mesh
// binary (the generated body.mesh.gz, unpacked) the shipped body is used; otherwise a dense
// stand-in torso of about the same size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

#include "fighter/garments.h"
#include "fighter/mesh_codec.h"

namespace {

using namespace zorv;
using namespace zorv::fighter;

MeshData standInBody() {
    Builder b;
    constexpr int around = 160, rows = 90;
    for (int r = 0; r <= rows; ++r)
        for (int k = 0; k < around; ++k) {
            const double y = 0.9 + 1.0 * r / rows, a = 2 * std::numbers::pi * k / around;
            const double depth = std::cos(a) > 0 ? 0.11 : 0.13;
            b.vertex({0.17 * std::sin(a), y, depth * std::cos(a)}, V::norm({std::sin(a) / 0.17, 0, std::cos(a) / depth}));
        }
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < around; ++k) {
            const std::uint32_t i00 = std::uint32_t(r * around + k), i10 = std::uint32_t(r * around + (k + 1) % around);
            b.quad(i00, i10, i10 + around, i00 + around);
        }
    return b.data();
}

struct Inputs {
    PreparedBody body;
    GarmentSet chiton;
};

const Inputs& inputs() {
    static const Inputs in = [] {
        MeshData mesh;
        if (const char* path = std::getenv("ZORV_BODY_MESH")) {
            std::ifstream file(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
            mesh = decodeMeshBinary(bytes);
        } else {
            mesh = standInBody();
        }
        Inputs made{prepareBody(std::move(mesh)), {}};
        made.chiton = createClothing(measureChestFit(made.body.vBare));
        return made;
    }();
    return in;
}

void BM_GarmentBuild(benchmark::State& state) {
    const Garment g = static_cast<Garment>(state.range(0));
    const Inputs& in = inputs();
    state.SetLabel(std::string(garmentInfo(g).id) + ", body " + std::to_string(in.body.vertexCount()) + " vertices");
    for (auto _ : state) {
        GarmentMeshes m = buildGarment(g, in.body, in.chiton);
        benchmark::DoNotOptimize(m.tunic.v.data());
    }
}
BENCHMARK(BM_GarmentBuild)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The three garments through the cache, as the page meets them on the select screen.
void BM_AllGarmentsOnce(benchmark::State& state) {
    const Inputs& in = inputs();
    for (auto _ : state) {
        GarmentCache cache;
        for (const Garment g : {Garment::Exomis, Garment::Bare, Garment::Sash})
            benchmark::DoNotOptimize(cache.get(g, in.body, in.chiton, {}));
    }
}
BENCHMARK(BM_AllGarmentsOnce)->Unit(benchmark::kMillisecond);

void BM_SashBand(benchmark::State& state) {
    const Inputs& in = inputs();
    for (auto _ : state) {
        SashBand band = buildSashBand(in.body);
        benchmark::DoNotOptimize(band.mesh.v.data());
    }
}
BENCHMARK(BM_SashBand)->Unit(benchmark::kMillisecond);

}  // namespace
