/*
 * Turns in-memory pixel buffers and byte blobs into JPEG, WebP, gzip and PNG bytes, base64 text
 * and files. JPEG, WebP and gzip go through libjpeg, libwebp and zlib; PNG chunks are assembled by
 * hand around a zlib stream. Each library buffer lives only for the call and is copied into a
 * std::vector before being freed. WebP failure, gzip set-up or deflate failure and unopenable
 * files throw std::runtime_error.
 */
#include "encode.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <webp/encode.h>
#include <zlib.h>

namespace content {

std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself and sets size when compression finishes; the
    // caller must release it with free, done after destroy.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;  // still baseline: only the Huffman tables are tuned
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are read top first from packed RGB, width * 3 bytes each; the cast only satisfies
        // libjpeg's non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> encodeWebp(const std::vector<std::uint8_t>& rgba, int width, int height, float quality) {
    std::uint8_t* output = nullptr;
    // The row stride is width * 4 bytes; a returned size of 0 signals failure.
    const std::size_t size = WebPEncodeRGBA(rgba.data(), width, height, width * 4, quality, &output);
    if (!size) throw std::runtime_error("WebP encoding failed");
    std::vector<std::uint8_t> out(output, output + size);
    WebPFree(output);
    return out;
}

std::vector<std::uint8_t> gzipMember(const std::vector<std::uint8_t>& data) {
    z_stream z{};
    // Adding 16 to the 15-bit window makes zlib write a gzip wrapper instead of a zlib one; level
    // 9 and memLevel 9 favour size over speed.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    gz_header header{};
    header.os = 3;
    deflateSetHeader(&z, &header);
    // Sized to deflateBound plus slack for the gzip header so that a single Z_FINISH call can
    // finish the stream; anything else throws.
    std::vector<std::uint8_t> out(deflateBound(&z, data.size()) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgb, int width, int height) {
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Each scanline starts with filter type 0, so the pixel bytes follow unchanged.
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + std::size_t(y) * width * 3, rgb.begin() + std::size_t(y + 1) * width * 3);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(size);
    compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    z.resize(size);
    // The fixed PNG signature.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const auto n = static_cast<std::uint32_t>(data.size());
        // Each chunk is a big-endian length, then type and data, then a CRC computed over type and
        // data only, which is why start is taken after the length.
        for (int k = 3; k >= 0; --k) out.push_back(std::uint8_t(n >> (8 * k)));
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start)));
        for (int k = 3; k >= 0; --k) out.push_back(std::uint8_t(crc >> (8 * k)));
    };
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {std::uint32_t(width), std::uint32_t(height)}) {
        for (int k = 3; k >= 0; --k) ihdr.push_back(std::uint8_t(v >> (8 * k)));
    }
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace method 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

// Standard alphabet: each 3 input bytes become 4 characters, and a short final group is padded,
// e.g. the single byte 0x4D gives "TQ==".
std::string base64(const std::vector<std::uint8_t>& d) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((d.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < d.size(); i += 3) {
        const std::uint32_t n = std::uint32_t(d[i]) << 16 | (i + 1 < d.size() ? std::uint32_t(d[i + 1]) << 8 : 0) |
                                (i + 2 < d.size() ? d[i + 2] : 0);
        out += k[n >> 18 & 63];
        out += k[n >> 12 & 63];
        out += i + 1 < d.size() ? k[n >> 6 & 63] : '=';
        out += i + 2 < d.size() ? k[n & 63] : '=';
    }
    return out;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

void writeFile(const std::string& path, const std::string& text) {
    // Copies the characters into a byte vector and reuses the binary writer.
    writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace content
