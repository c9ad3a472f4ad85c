/*
 * Turns bytes into an authenticated message under a key stretched from a text, and back again.
 * SetKey has to succeed first, since both directions only read the key and refuse to work without
 * one. Encipher builds a padded frame that starts with the plain length and writes header and
 * cipher text into one buffer. Decipher takes that buffer apart in the same order and hands out
 * bytes only after the tag and then the stored length have passed their checks.
 */
#include "core/BlockCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/LittleEndian.h"

namespace {

constexpr uint8_t kMagic[4] = {'H', 'V', 'C', '1'};
constexpr size_t kMagicSize = sizeof(kMagic);
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kLengthSize = sizeof(uint64_t);
// 4 + 12 + 16 = 32: the header fills exactly one block, so the cipher text starts at offset
// kBlockSize and the whole message stays a multiple of it.
static_assert(kMagicSize + kNonceSize + kTagSize == CBlockCipher::kBlockSize);

// A fixed salt keeps the derived key the same for the same key text across runs.
constexpr char kSalt[] = "Halvora block cipher key v1";
// Changing the rounds or the salt derives another key from the same text, and data enciphered
// before could no longer be read.
constexpr int kKdfRounds = 100000;

struct CCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
using CCipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CCipherCtxFree>;

CError CipherError(const char* szWhat)
{
    return MakeError(0, std::string("block cipher: ") + szWhat);
}

} // namespace

CBlockCipher::CBlockCipher()
{
    std::memset(m_abKey, 0, sizeof(m_abKey));
}

CBlockCipher::~CBlockCipher()
{
    // A plain memset on memory about to die may be optimized away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(m_abKey, sizeof(m_abKey));
}

CResult<void> CBlockCipher::SetKey(std::u16string_view svKeyText)
{
    // The old key goes first, so a failed call leaves no key at all instead of the previous one.
    OPENSSL_cleanse(m_abKey, sizeof(m_abKey));
    m_bHasKey = false;
    if (svKeyText.empty())
        return CipherError("empty key text");

    std::vector<uint8_t> abPassword = Utf16ToLEBytes(svKeyText);
    const int nOk = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(abPassword.data()),
                                      static_cast<int>(abPassword.size()),
                                      reinterpret_cast<const unsigned char*>(kSalt), sizeof(kSalt) - 1, kKdfRounds,
                                      EVP_sha256(), sizeof(m_abKey), m_abKey);
    OPENSSL_cleanse(abPassword.data(), abPassword.size());
    if (nOk != 1)
        return CipherError("key derivation failed");
    m_bHasKey = true;
    return {};
}

CResult<std::vector<uint8_t>> CBlockCipher::Encipher(const void* pData, size_t nLength) const
{
    if (!m_bHasKey)
        return CipherError("no key set");
    // OpenSSL takes lengths as int. The length field and the padding add at most 8 + 31 bytes, so
    // a margin of 64 keeps nFrame within range.
    if (nLength > static_cast<size_t>(INT32_MAX) - 2 * kBlockSize)
        return CipherError("data too large");

    // The plain frame: its length, the bytes, zero fill to whole blocks.
    const size_t nFrame = (kLengthSize + nLength + kBlockSize - 1) / kBlockSize * kBlockSize;
    // 24 plain bytes fill one block with their length (8 + 24 = 32), while 25 need two. Empty
    // input still makes one block.
    std::vector<uint8_t> abFrame(nFrame, 0);
    WriteLE(abFrame.data(), static_cast<uint64_t>(nLength));
    if (nLength != 0)
        std::memcpy(abFrame.data() + kLengthSize, pData, nLength);

    std::vector<uint8_t> abOut(kBlockSize + nFrame);
    uint8_t* pMagic = abOut.data();
    uint8_t* pNonce = pMagic + kMagicSize;
    uint8_t* pTag = pNonce + kNonceSize;
    std::memcpy(pMagic, kMagic, kMagicSize);
    // GCM breaks down when a nonce repeats under one key, so without random bytes nothing is
    // enciphered.
    if (RAND_bytes(pNonce, kNonceSize) != 1)
        return CipherError("no random nonce");

    CCipherCtxPtr spCtx(EVP_CIPHER_CTX_new());
    int nOut = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce set. The update without an output buffer authenticates the magic without
    // enciphering it. The tag exists only after the final call.
    const bool bOk = spCtx && EVP_EncryptInit_ex(spCtx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                     EVP_CIPHER_CTX_ctrl(spCtx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                     EVP_EncryptInit_ex(spCtx.get(), nullptr, nullptr, m_abKey, pNonce) == 1 &&
                     EVP_EncryptUpdate(spCtx.get(), nullptr, &nOut, pMagic, kMagicSize) == 1 &&
                     EVP_EncryptUpdate(spCtx.get(), abOut.data() + kBlockSize, &nOut, abFrame.data(),
                                       static_cast<int>(nFrame)) == 1 &&
                     EVP_EncryptFinal_ex(spCtx.get(), abOut.data() + kBlockSize + nOut, &nOut) == 1 &&
                     EVP_CIPHER_CTX_ctrl(spCtx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, pTag) == 1;
    OPENSSL_cleanse(abFrame.data(), abFrame.size());
    if (!bOk)
        return CipherError("encryption failed");
    return abOut;
}

CResult<std::vector<uint8_t>> CBlockCipher::Decipher(const void* pData, size_t nLength) const
{
    if (!m_bHasKey)
        return CipherError("no key set");
    // The shortest message is the header plus one frame block, 64 bytes.
    if (nLength < 2 * kBlockSize || nLength % kBlockSize != 0)
        return CipherError("data is not whole blocks");
    if (nLength - kBlockSize > static_cast<size_t>(INT32_MAX))
        return CipherError("data too large");

    const auto* pIn = static_cast<const uint8_t*>(pData);
    if (std::memcmp(pIn, kMagic, kMagicSize) != 0)
        return CipherError("unknown format");
    const uint8_t* pNonce = pIn + kMagicSize;
    uint8_t abTag[kTagSize];
    std::memcpy(abTag, pNonce + kNonceSize, kTagSize);

    const size_t nFrame = nLength - kBlockSize;
    std::vector<uint8_t> abFrame(nFrame);
    CCipherCtxPtr spCtx(EVP_CIPHER_CTX_new());
    int nOut = 0;
    // Mirrors the steps in Encipher; the magic has to be fed in again or the tag would not match.
    // The expected tag must be set before the final call, which compares it.
    const bool bSetUp = spCtx && EVP_DecryptInit_ex(spCtx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                        EVP_CIPHER_CTX_ctrl(spCtx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                        EVP_DecryptInit_ex(spCtx.get(), nullptr, nullptr, m_abKey, pNonce) == 1 &&
                        EVP_DecryptUpdate(spCtx.get(), nullptr, &nOut, pIn, kMagicSize) == 1 &&
                        EVP_DecryptUpdate(spCtx.get(), abFrame.data(), &nOut, pIn + kBlockSize,
                                          static_cast<int>(nFrame)) == 1 &&
                        EVP_CIPHER_CTX_ctrl(spCtx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, abTag) == 1;
    if (!bSetUp)
        return CipherError("decryption failed");
    // Only a matching tag proves the key and the data; nothing is released before it.
    if (EVP_DecryptFinal_ex(spCtx.get(), abFrame.data() + nOut, &nOut) != 1) {
        OPENSSL_cleanse(abFrame.data(), abFrame.size());
        return CipherError("wrong key or damaged data");
    }

    const uint64_t nPlain = ReadLE<uint64_t>(abFrame.data());
    // nFrame is at least 32 here, so the subtraction cannot wrap. A 64-byte frame may claim at
    // most 56 plain bytes.
    if (nPlain > nFrame - kLengthSize) {
        OPENSSL_cleanse(abFrame.data(), abFrame.size());
        return CipherError("damaged length");
    }
    // Drops the length field in front and the zero fill behind.
    std::vector<uint8_t> abPlain(abFrame.begin() + kLengthSize,
                                 abFrame.begin() + kLengthSize + static_cast<ptrdiff_t>(nPlain));
    OPENSSL_cleanse(abFrame.data(), abFrame.size());
    return abPlain;
}
