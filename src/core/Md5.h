#pragma once
// CMd5: the MD5 digest of RFC 1321. Services that sign requests derive from it, so its
// only virtual member is the destructor. Md5OfText gives the digest as 32 lower-case
// hexadecimal digits.
// Thread: one object per thread; Md5OfText is reentrant.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/Forward.h"

class CMd5 {
public:
    using Digest = std::array<uint8_t, 16>;

    CMd5();
    virtual ~CMd5();

    CMd5(const CMd5&) = default;
    CMd5& operator=(const CMd5&) = default;

    // Starts a new digest.
    void Reset();
    void Update(const void* pData, size_t nLength);
    // Ends the digest and starts a new one.
    [[nodiscard]] Digest Finish();

private:
    void Transform(const uint8_t* pBlock);

    uint8_t m_abBlock[64];
    uint64_t m_nBitCount;
    uint32_t m_anState[4];
};

// The digest of nByteCount bytes of pText (null only with a count of 0).
[[nodiscard]] CWString Md5OfText(size_t nByteCount, const char* pText);
