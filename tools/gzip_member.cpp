// Compresses one file into a single gzip member the way the launcher serves it:
// maximum compression (XFL 2), FNAME only with the given stored name, OS 3 (Unix), MTIME 0.
//
//   gzip_member <input> <output> <stored-name>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool readFile(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gzip_member <input> <output> <stored-name>\n");
        return 2;
    }
    std::vector<unsigned char> input;
    if (!readFile(argv[1], input)) {
        std::fprintf(stderr, "gzip_member: cannot read %s\n", argv[1]);
        return 1;
    }

    z_stream zs{};
    // windowBits 15 + 16 selects the gzip wrapper; memLevel 9 and level 9 give the smallest output.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::fprintf(stderr, "gzip_member: deflateInit2 failed\n");
        return 1;
    }
    std::string name = argv[3];
    gz_header header{};
    header.text = 0;
    header.time = 0;
    header.os = 3;
    header.extra = Z_NULL;
    header.name = reinterpret_cast<Bytef*>(name.data());
    header.comment = Z_NULL;
    header.hcrc = 0;
    if (deflateSetHeader(&zs, &header) != Z_OK) {
        std::fprintf(stderr, "gzip_member: deflateSetHeader failed\n");
        deflateEnd(&zs);
        return 1;
    }

    std::vector<unsigned char> output(deflateBound(&zs, input.size()) + name.size() + 64);
    zs.next_in = input.data();
    zs.avail_in = static_cast<uInt>(input.size());
    zs.next_out = output.data();
    zs.avail_out = static_cast<uInt>(output.size());
    const int rc = deflate(&zs, Z_FINISH);
    if (rc != Z_STREAM_END) {
        std::fprintf(stderr, "gzip_member: deflate failed (%d)\n", rc);
        deflateEnd(&zs);
        return 1;
    }
    output.resize(zs.total_out);
    deflateEnd(&zs);

    // zlib writes XFL 2 for level 9; check the header we promise the launcher's users.
    if (output.size() < 10 || output[3] != 0x08 || output[8] != 2 || output[9] != 3) {
        std::fprintf(stderr, "gzip_member: unexpected gzip header\n");
        return 1;
    }

    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(output.size()));
        if (!out) {
            std::fprintf(stderr, "gzip_member: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "gzip_member: cannot move %s into place\n", tmp.c_str());
        return 1;
    }
    return 0;
}
