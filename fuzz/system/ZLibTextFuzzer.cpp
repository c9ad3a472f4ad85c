// Packed texts of library files: the first two bytes give the unit count the file claims,
// the rest is the stream.

#include "support/FuzzTarget.h"
#include "system/archive/ZLibText.h"

std::vector<std::string> MakeFuzzSeeds()
{
    std::vector<std::string> aSeeds;
    for (const CWString& strText :
         {CWString(u""), CWString(u"A title \u00e9\u4e2d"), CWString(u"abcabcabcabcabcabc")}) {
        auto packed = ZLibPackText(strText);
        if (!packed)
            continue;
        const size_t nUnits = strText.View().size();
        std::string strSeed{static_cast<char>(nUnits & 0xff), static_cast<char>(nUnits >> 8)};
        strSeed.append(packed.Value().begin(), packed.Value().end());
        aSeeds.push_back(strSeed);
    }
    return aSeeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize < 2 || nSize > 64 * 1024)
        return 0;
    // Signed, so that negative counts from a damaged file are tried too.
    const int nUnits = static_cast<int16_t>(pData[0] | (pData[1] << 8));
    (void)ZLibUnpackText(pData + 2, nSize - 2, nUnits);
    return 0;
}
