// An encoded picture held in memory, read through a decode request's read callback.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>

struct ByteSource {
  QByteArray bytes;
  qsizetype at = 0;
};

inline uint32_t ReadByteSource(void* user, uint8_t* buffer, uint32_t capacity) {
  auto* source = static_cast<ByteSource*>(user);
  qsizetype n = std::min<qsizetype>(capacity, source->bytes.size() - source->at);
  std::memcpy(buffer, source->bytes.constData() + source->at, size_t(n));
  source->at += n;
  return uint32_t(n);
}
