#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"

#include <openssl/evp.h>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/NumberConversion.h"

namespace
{
const unsigned kSHA1DigestSize = 20;
}

core::string GenerateHash(const uint8_t* data, unsigned long length)
{
    Assert(data != nullptr || length == 0);
    static const uint8_t kNothing = 0;
    unsigned char digest[kSHA1DigestSize] = {};
    unsigned int digestSize = 0;
    // EVP_Digest fails only when the library cannot set up SHA-1 at all;
    // the digest stays zero then.
    const int done = EVP_Digest(data != nullptr ? data : &kNothing, static_cast<size_t>(length), digest, &digestSize,
                                EVP_sha1(), nullptr);
    Assert(done == 1 && digestSize == kSHA1DigestSize);
    (void)done;
    return SHA1ToString(digest);
}
