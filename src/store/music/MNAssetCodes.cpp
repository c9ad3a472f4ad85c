/*
 * Turns asset codes and kind bits into fixed texts by prefix tests, bit tests and comparisons, and
 * holds two text helpers for sentence ends and TV ratings. Input that matches no case gets a
 * default instead of an error, such as 0x20, "Audio", "TV-MA" or an empty text. The format
 * description is put together from the file type and media type functions, so a change to either
 * shows up there too.
 */
#include "store/music/MNAssetCodes.h"

#include <cwctype>
#include <string>
#include <vector>

#include "library/storage/MediaFile.h"

namespace {

// Both tests follow the current C locale, which decides what counts beyond ASCII.
bool IsUpperOrPunctuation(char16_t c)
{
    return std::iswupper(static_cast<wint_t>(c)) || std::iswpunct(static_cast<wint_t>(c));
}

} // namespace

uint64_t GetAssetKindForCode(const CWString& strCode)
{
    if (strCode == c_pszMNPortableVideoDownloadCode)
        return c_nMNAssetProtectedDownload | c_nMNAssetPortable;
    if (strCode == c_pszMNAudioDownloadCode || strCode == c_pszMNVideoDownloadCode)
        return c_nMNAssetProtectedDownload;
    // Also the result for stream codes and an empty code, which are not tested for.
    return c_nMNAssetOtherDownload;
}

CWString GetAssetFileType(const CWString& strCode)
{
    CWString strType = strCode.Left(3);
    strType.MakeLower();
    return strType;
}

CWString GetAssetMediaType(const CWString& strCode)
{
    return strCode.Left(3) == u"WMV" ? CWString(u"Video") : CWString(u"Audio");
}

// "MP3_DOWNLOAD_UENC_320kb_070" gives "mp3", then "MP3 Audio". The media type is taken from the
// code itself, since its prefix test needs capitals.
CWString GetAssetFormatDescription(const CWString& strCode)
{
    CWString strType = GetAssetFileType(strCode);
    strType.MakeUpper();
    return CWString::FormatNew(u"%s %s", strType, GetAssetMediaType(strCode));
}

CWString GetAssetRights(uint64_t nKind)
{
    // Protected downloads are matched by bit, so 0x50 and 0x90 qualify. The other kinds must match
    // exactly: 0x60 gives an empty text.
    if ((nKind & c_nMNAssetProtectedDownload) != 0 || nKind == c_nMNAssetOtherDownload)
        return u"PurchaseDownload";
    switch (nKind) {
    case c_nMNAssetSubscriptionStream:
        return u"SubscriptionStream";
    case c_nMNAssetSampleStream:
        return u"SampleStream";
    case c_nMNAssetFreeStream:
        return u"NoChargeStream";
    case c_nMNAssetSubscriptionDownload:
        return u"SubscriptionPlay";
    default:
        return CWString();
    }
}

CWString GetStoreItemId(CMediaFile* pRecord, uint64_t nKind)
{
    if (!pRecord)
        return CWString();
    return pRecord->GetString((nKind & c_nMNAssetAlbum) != 0 ? u"Store Field: Album ID" : u"Store Field: Track ID");
}

CWString GetStoreItemKind(uint64_t nKind, const CWString& strMediaType)
{
    // Tested before the album bit, so a video stays "Video" even with 0x40 set.
    if (strMediaType == u"Video")
        return u"Video";
    if (strMediaType == u"Audio")
        return (nKind & c_nMNAssetAlbum) != 0 ? CWString(u"Album") : CWString(u"Track");
    return u"Undefined";
}

int CountSentenceEnds(const CWString& strText, int& nLast)
{
    nLast = -1;
    int nCount = 0;
    const std::u16string_view sv = strText.View();
    const int nLength = static_cast<int>(sv.size());
    int c = 0;
    while (c < nLength) {
        const size_t nFound = sv.find_first_of(u".?!", static_cast<size_t>(c));
        if (nFound == std::u16string_view::npos)
            break;
        c = static_cast<int>(nFound);
        // The bound keeps both look-ahead reads inside the text, so a mark at the very end is not
        // counted: "Good. Bad." gives 1, with nLast 4.
        const bool bFollowed = c < nLength - 2 && sv[static_cast<size_t>(c) + 1] == u' ' &&
                               IsUpperOrPunctuation(sv[static_cast<size_t>(c) + 2]);
        bool bShortWord = false;
        if (bFollowed) {
            const size_t nBlank = sv.substr(0, static_cast<size_t>(c)).rfind(u' ');
            // A distance of at most 3 means a word of one or two characters. In "by Mr. Smith" the
            // blank is at 2 and the mark at 5, so "Mr" is skipped. A word that opens the text has
            // no blank before it and is not treated as short.
            bShortWord = nBlank != std::u16string_view::npos && c - static_cast<int>(nBlank) <= 3 &&
                         std::iswupper(static_cast<wint_t>(sv[nBlank + 1]));
        }
        if (bFollowed && !bShortWord) {
            ++nCount;
            nLast = c;
        }
        // Steps over the mark and the two characters after it, whether or not it was counted.
        c += 3;
    }
    return nCount;
}

CWString BuildTVRatingText(const CWString& strCode, const CWString& strDescriptors)
{
    CWString strText;
    if (strCode.IsNotEmpty()) {
        static constexpr const char16_t* kRatings[] = {u"TV-Y", u"TV-Y7", u"TV-G", u"TV-PG", u"TV-14"};
        // "1" to "5" become 0 to 4; a longer code gets -1 and so "TV-MA".
        const int nIndex = strCode.GetLength() == 1 ? strCode.View()[0] - u'1' : -1;
        strText = nIndex >= 0 && nIndex < 5 ? kRatings[nIndex] : u"TV-MA";
    }
    if (strDescriptors.IsEmpty())
        return strText;
    CWString strList = strDescriptors;
    strList.MakeUpper();
    std::vector<std::u16string> astrParts;
    // Views strList's buffer, so strList must stay unchanged until the loop ends.
    std::u16string_view svRest = strList.View();
    while (true) {
        const size_t nComma = svRest.find(u',');
        astrParts.emplace_back(svRest.substr(0, nComma));
        if (nComma == std::u16string_view::npos)
            break;
        svRest.remove_prefix(nComma + 1);
    }
    const auto has = [&](const char16_t* psz) {
        for (const std::u16string& strPart : astrParts)
            if (strPart == psz)
                return true;
        return false;
    };
    strText += u" (";
    if (strCode == u"2" && has(u"FV"))
        strText += u"FV";
    // The output order is fixed, whatever the list's order: code "5" with "l,v" gives "TV-14
    // (VL)". Other descriptors are dropped.
    for (const char16_t* psz : {u"V", u"S", u"L", u"D"})
        if (has(psz))
            strText += psz;
    strText += u")";
    return strText;
}
