#pragma once
// SHA-256 through the system's cryptography library, which uses the processor's own SHA
// instructions where it has them: about ten times the speed of a portable implementation on the
// files and rows this program hashes.
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/rtl/RtlExport.h"

namespace rtl {

class RTL_EXPORT Sha256 {
public:
  static constexpr size_t kSize = 32;
  using Digest = std::array<std::uint8_t, kSize>;

  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(QByteArrayView bytes);
  // The digest of everything added since the last result (or since the start); the hasher then
  // starts again.
  Digest result();

  // A digest in lower-case hexadecimal, the form the history keeps and shows.
  static QString hex(const Digest& digest);

private:
  void start();
  struct Context;
  std::unique_ptr<Context> context_;
};

} // namespace rtl
