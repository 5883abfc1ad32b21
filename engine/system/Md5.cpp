/*
 * Hashes a block of bytes in a single OpenSSL call and spells the digest in hex.
 */
#include "engine/system/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>

namespace engine {

// Throws when OpenSSL refuses the digest, unlike calls that return a Result. Empty input is hashed
// like other input.
std::string md5Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available in this OpenSSL");
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0x3f becomes "3f".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xf];
    }
    return out;
}

}  // namespace engine
