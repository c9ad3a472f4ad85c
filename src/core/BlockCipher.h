#pragma once
// CBlockCipher: the program's own cipher for files and protected values it writes
// itself. The key is set up at run time from a key text; enciphered data comes in whole
// 32-byte blocks and carries an authentication tag, so a wrong key or damaged data is
// reported as an error instead of giving garbage.
//
// Construction: key = PBKDF2-HMAC-SHA256(key text as UTF-16LE bytes, fixed salt,
// 100000 rounds, 32 bytes); AES-256-GCM with a fresh random 12-byte nonce per message.
// Layout: one header block {"HVC1", nonce[12], tag[16]}, then the cipher text of
// {plain length as 8 bytes little-endian, plain bytes, zero fill to a 32-byte multiple}.
// The header's first 4 bytes are authenticated with the data.
// Thread: SetKey before sharing; Encipher and Decipher may then run on any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Result.h"

class CBlockCipher {
public:
    static constexpr size_t kBlockSize = 32;

    CBlockCipher();
    ~CBlockCipher();

    CBlockCipher(const CBlockCipher&) = delete;
    CBlockCipher& operator=(const CBlockCipher&) = delete;

    // An empty key text is refused.
    CResult<void> SetKey(std::u16string_view svKeyText);
    bool HasKey() const { return m_bHasKey; }

    CResult<std::vector<uint8_t>> Encipher(const void* pData, size_t nLength) const;
    // The data must be whole blocks as Encipher made them.
    CResult<std::vector<uint8_t>> Decipher(const void* pData, size_t nLength) const;

private:
    uint8_t m_abKey[32];
    bool m_bHasKey = false;
};
