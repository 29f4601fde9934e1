#pragma once
// Output encodings of the content tools: baseline JPEG, lossless WebP, gzip members, base64.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height, int quality);
// RGBA, rows top first.
std::vector<std::uint8_t> encodeWebp(const std::vector<std::uint8_t>& rgba, int width, int height, float quality);
// One gzip member (no stored name, fixed time stamp so the output is deterministic).
std::vector<std::uint8_t> gzipMember(const std::vector<std::uint8_t>& data);
// RGB, rows top first (previews for looking at results).
std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgb, int width, int height);
std::string base64(const std::vector<std::uint8_t>& data);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& data);
void writeFile(const std::string& path, const std::string& text);

}  // namespace content
