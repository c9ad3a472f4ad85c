/*
 * Computes MD5 digests over data that may arrive in pieces of any size. Update hashes whole
 * 64-byte blocks straight from the caller's memory and keeps the remainder in the object's block
 * buffer; Transform folds one block into the four state words. Finish pads through Update itself,
 * writes out the state and resets, so one object can serve for several digests in turn. The
 * running bit count is shared state: it gives both the fill level of the buffer and the length
 * stored at the end.
 */
#include "core/Md5.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "core/LittleEndian.h"
#include "core/WString.h"

namespace {

// Per-round shift amounts and the sine-derived constants of the standard.
constexpr uint32_t kShift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// nBits must be 1 to 31, because a shift by 32 is undefined; the amounts in kShift run from 4 to
// 23.
uint32_t RotateLeft(uint32_t n, uint32_t nBits)
{
    return (n << nBits) | (n >> (32 - nBits));
}

} // namespace

CMd5::CMd5()
{
    Reset();
}

CMd5::~CMd5() = default;

void CMd5::Reset()
{
    std::memset(m_abBlock, 0, sizeof(m_abBlock));
    m_nBitCount = 0;
    m_anState[0] = 0x67452301;
    m_anState[1] = 0xefcdab89;
    m_anState[2] = 0x98badcfe;
    m_anState[3] = 0x10325476;
}

void CMd5::Update(const void* pData, size_t nLength)
{
    assert((pData || nLength == 0) && "CMd5::Update: null data with a length");
    const auto* pb = static_cast<const uint8_t*>(pData);
    // The fill level comes from the bit count before this call is added: after 100 bytes, 800 >> 3
    // is 100 and 100 & 63 is 36 buffered bytes.
    size_t nUsed = static_cast<size_t>((m_nBitCount >> 3) & 63);
    m_nBitCount += static_cast<uint64_t>(nLength) << 3;

    if (nUsed != 0) {
        const size_t nTake = std::min(nLength, 64 - nUsed);
        std::memcpy(m_abBlock + nUsed, pb, nTake);
        pb += nTake;
        nLength -= nTake;
        if (nUsed + nTake < 64)
            return;
        // The buffered block is now full and must be hashed before the blocks behind it, since
        // each Transform builds on the state left by the one before.
        Transform(m_abBlock);
    }
    for (; nLength >= 64; pb += 64, nLength -= 64)
        Transform(pb);
    if (nLength != 0)
        std::memcpy(m_abBlock, pb, nLength);
}

CMd5::Digest CMd5::Finish()
{
    // Saved first, because padding through Update raises m_nBitCount, and the stored length must
    // cover the message alone.
    const uint64_t nBitCount = m_nBitCount;
    uint8_t abLength[8];
    WriteLE(abLength, nBitCount);

    // A one bit, zeros up to 56 bytes into the block, then the length in bits.
    static const uint8_t s_abPadding[64] = {0x80};
    const size_t nUsed = static_cast<size_t>((nBitCount >> 3) & 63);
    // Leaves exactly 8 bytes free in a block for the length. With 10 bytes used it adds 46; with
    // 60 used the length no longer fits, so 60 bytes fill this block and 56 of the next. The most
    // ever needed is 64, at 56 used, which is the size of the table.
    Update(s_abPadding, nUsed < 56 ? 56 - nUsed : 120 - nUsed);
    Update(abLength, 8);

    Digest digest;
    for (int i = 0; i < 4; ++i)
        WriteLE(digest.data() + 4 * i, m_anState[i]);
    Reset();
    return digest;
}

void CMd5::Transform(const uint8_t* pBlock)
{
    uint32_t anWord[16];
    for (int i = 0; i < 16; ++i)
        anWord[i] = ReadLE<uint32_t>(pBlock + 4 * i);

    uint32_t a = m_anState[0], b = m_anState[1], c = m_anState[2], d = m_anState[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Every round uses all sixteen words once, in a different order: here i = 16, 17, 18
            // picks words 1, 6, 11.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t nNext = b + RotateLeft(a + f + kSine[i] + anWord[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = nNext;
    }
    // The block's result is added to the old state, not stored over it; this is what chains the
    // blocks together.
    m_anState[0] += a;
    m_anState[1] += b;
    m_anState[2] += c;
    m_anState[3] += d;
}

CWString Md5OfText(size_t nByteCount, const char* pText)
{
    CMd5 md5;
    md5.Update(pText, nByteCount);
    const CMd5::Digest digest = md5.Finish();

    static constexpr char16_t s_szHex[] = u"0123456789abcdef";
    char16_t szHex[32];
    for (size_t i = 0; i < digest.size(); ++i) {
        // High half first, so the byte 0x4f becomes "4f". The array has no terminator, hence the
        // explicit length of 32 below.
        szHex[2 * i] = s_szHex[digest[i] >> 4];
        szHex[2 * i + 1] = s_szHex[digest[i] & 15];
    }
    return CWString(std::u16string_view(szHex, 32));
}
