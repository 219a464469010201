/*
 * Hashes bytes through OpenSSL's EVP interface. The constructor fetches the algorithm and starts a
 * digest, add feeds it, and result finishes it and starts the next one, so a single object can
 * hash many rows in turn. A step that OpenSSL refuses raises an rtl::Exception that names the
 * step.
 */
#include "platform/rtl/Sha256.h"

#include <openssl/evp.h>

#include "platform/rtl/Exception.h"

namespace rtl {

namespace {

[[noreturn]] void failed(const char* step) {
  throw Exception(QStringLiteral("No se pudo calcular el SHA-256 (%1)").arg(QLatin1String(step)));
}

} // namespace

// The algorithm is fetched once: an implicit fetch on every start would cost more than hashing
// a row.
struct Sha256::Context {
  struct FreeMd {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
  };
  struct FreeCtx {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  };
  std::unique_ptr<EVP_MD, FreeMd> md{EVP_MD_fetch(nullptr, "SHA256", nullptr)};
  std::unique_ptr<EVP_MD_CTX, FreeCtx> ctx{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  // Either pointer is null when OpenSSL could not supply it, so both are tested before start uses
  // them.
  if (!context_->md || !context_->ctx)
    failed("inicio");
  start();
}

Sha256::~Sha256() = default;

void Sha256::start() {
  if (EVP_DigestInit_ex2(context_->ctx.get(), context_->md.get(), nullptr) != 1)
    failed("inicio");
}

void Sha256::add(QByteArrayView bytes) {
  if (EVP_DigestUpdate(context_->ctx.get(), bytes.data(), static_cast<size_t>(bytes.size())) != 1)
    failed("datos");
}

Sha256::Digest Sha256::result() {
  Digest digest;
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context_->ctx.get(), digest.data(), &size) != 1 || size != kSize)
    failed("final");
  // A finalised digest takes no more data until it is initialised again, so the next add depends
  // on this.
  start();
  return digest;
}

QString Sha256::hex(const Digest& digest) {
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(digest.data()), kSize).toHex());
}

} // namespace rtl
