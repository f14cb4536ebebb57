#include "base/base64.h"

#include <openssl/evp.h>

namespace vantrel {

std::string base64_encode(std::string_view bytes) {
    std::string text;
    // EVP_EncodeBlock writes 4 characters per 3 bytes and a final NUL.
    text.resize((bytes.size() + 2) / 3 * 4 + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

}  // namespace vantrel
