// The compressed game page, embedded by page_gz.S as one read-only byte array.
#pragma once

#include <string_view>

extern "C" const unsigned char zorv_page_gz[];
extern "C" const unsigned char zorv_page_gz_end[];

namespace zorv {

inline std::string_view compressedPage() {
  return {reinterpret_cast<const char*>(zorv_page_gz),
          static_cast<size_t>(zorv_page_gz_end - zorv_page_gz)};
}

}  // namespace zorv
