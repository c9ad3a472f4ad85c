/*
 * Chooses the provider that volumes are read through and turns a UUID text into a 32-bit serial.
 * One atomic pointer holds the installed provider, null standing for the built-in Linux one. The
 * serial function tries the two hex forms first and hashes whatever is left.
 */
#include "platform/volumes/VolumeProvider.h"

#include <atomic>
#include <string>

#include "core/Crc64.h"
#include "core/NumberText.h"
#include "platform/volumes/LinuxVolumeProvider.h"

namespace {

std::atomic<IVolumeProvider*> g_pInstalledProvider{nullptr};

// The digits of a text of hex digits with dashes at the given places only; false otherwise.
bool ReadHexDigits(const CWString& strText, int nDigits, uint64_t& nValue)
{
    nValue = 0;
    int nCount = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText[i];
        if (ch == u'-')
            continue;
        const int nDigit = HexDigitValue(ch);
        // Stopping at nDigits keeps the value from overflowing: 16 digits fill its 64 bits
        // exactly.
        if (nDigit < 0 || ++nCount > nDigits)
            return false;
        nValue = (nValue << 4) | static_cast<uint64_t>(nDigit);
    }
    return nCount == nDigits;
}

} // namespace

IVolumeProvider& GetVolumeProvider()
{
    static CLinuxVolumeProvider s_linuxProvider;
    IVolumeProvider* pProvider = g_pInstalledProvider.load(std::memory_order_acquire);
    return pProvider ? *pProvider : s_linuxProvider;
}

// Ownership stays with the caller. The result is null when the default was in use, and passing it
// back restores the default.
IVolumeProvider* InstallVolumeProvider(IVolumeProvider* pProvider)
{
    return g_pInstalledProvider.exchange(pProvider, std::memory_order_acq_rel);
}

uint32_t VolumeSerialFromUuid(const CWString& strUuid)
{
    if (strUuid.IsEmpty())
        return 0;
    uint64_t nValue = 0;
    // "1A2B-3C4D" gives 0x1A2B3C4D; a second dash would leave only 7 digits, so that text goes on
    // to the hash.
    const bool bFatForm = strUuid.GetLength() == 9 && strUuid[4] == u'-';
    if (bFatForm && ReadHexDigits(strUuid, 8, nValue))
        return static_cast<uint32_t>(nValue);
    // The cast keeps the low half: "0123456789ABCDEF" gives 0x89ABCDEF.
    if (strUuid.GetLength() == 16 && ReadHexDigits(strUuid, 16, nValue))
        return static_cast<uint32_t>(nValue);
    // Other UUIDs hash their lower-case text, so the same volume always gets the same serial.
    CWString strLower = strUuid;
    strLower.MakeLower();
    const std::string strBytes = strLower.ToUtf8();
    const uint64_t nCrc = Crc64(strBytes.data(), strBytes.size());
    const uint32_t nSerial = static_cast<uint32_t>(nCrc ^ (nCrc >> 32));
    // 0 stands for a volume without a UUID, so a hash of 0 becomes 1.
    return nSerial != 0 ? nSerial : 1;
}
