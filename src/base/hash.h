#pragma once

#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace vantrel {

// Lowercase hexadecimal SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// SHA-256 fed piece by piece, for data that is never held whole.
class Sha256Digest {
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void update(std::string_view bytes);
    // Lowercase hexadecimal digest of everything fed; the digest starts
    // afresh afterwards.
    std::string finish_hex();

private:
    evp_md_ctx_st* context_;
};

}  // namespace vantrel
