// A suggestion's cover: the product service's (here its cache file), else, with product option
// 139, the library's cover-art lookup asked as "Suggestion Engine", its picture kept as the
// suggestion's cache file and never in the cover-art folder the user's albums share.

#include <gtest/gtest.h>

#include "library/media/FileImageHelper.h"
#include "store/suggest/SuggestHelper.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/coverart/CoverArtTestSupport.h"
#include "tools/coverart/GetCoverArtWorker.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// missing cover shows up as a failed comparison and not as a crash.
std::string SuggestCoverBytes(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class SuggestCoverArtTest : public CCoverArtTest {
protected:
    // Builds a suggestion with the same artist and album as the user's own song in the test below,
    // so a picture found for one concerns the album of the other. The id goes into both the sample
    // address and the ASIN property.
    CMediaFile* AddSuggestion(const CWString& strId)
    {
        CMediaFile* pRecord = Library()->GetFileMap()->CreateFile(kSourceLibrary, kSavedRecommendation);
        pRecord->SetString(kFieldMediaType, u"Audio", false);
        pRecord->SetString(kFieldName, u"Spring", false);
        pRecord->SetString(kFieldArtist, u"Choir", false);
        pRecord->SetString(kFieldAlbum, u"Seasons", false);
        pRecord->SetString(kFieldFilename, u"https://www.amazon.com/gp/dmusic/get_sample_url.html?ASIN=" + strId,
                           false);
        // The qualified name calls the base class's SetString directly, past any override or
        // hiding overload in CMediaFile.
        pRecord->CPropertyObject::SetString(kMp3AsinProperty, strId);
        return pRecord;
    }
};

TEST_F(SuggestCoverArtTest, ACoverTheServiceLacksComesFromTheLibraryLookupOnlyWithOption139)
{
    // The three pictures differ in size and colour (300, 150 and 100 pixels wide), so comparing
    // bytes tells which source a file came from.
    const std::string strKordexCover = PictureBytes(300, 300, false, RGB(200, 40, 40));
    const std::string strCachedCover = PictureBytes(150, 150, false, RGB(40, 200, 40));
    m_services.strKordexAnswer = Serve("kordex.jpg", strKordexCover);
    // The user's own copy of the album, its picture where the library keeps album pictures.
    CMediaFile* pOwn = AddSong("spring", u"Choir", u"Seasons");
    CFileImageHelper images(Library());
    // The picture is put on disk by hand and the song's image field is not set here, which is what
    // gives the last check of the loop its meaning.
    const CWString strOwnPicture = images.GetImageLocation(CWString(), pOwn->GetImageTitle(), false, u"jpg");
    const std::string strOwnBytes = PictureBytes(100, 100, false, RGB(10, 10, 10));
    fs::create_directories(fs::path(strOwnPicture.ToUtf8()).parent_path());
    std::ofstream(strOwnPicture.ToUtf8(), std::ios::binary) << strOwnBytes;

    // Each row has its own id, so a cover saved for one row cannot answer for another. The first
    // row has the option on and still expects no lookup: a cached cover must win over the
    // library's search.
    const struct {
        const char* pszCase;
        const char16_t* pszId;
        bool bCached; // the product service's cover is in the cache already
        bool bOption;
        bool bFound;
        const std::string* pstrCover;
        size_t nLookups;
    } aCases[] = {
        {"found by the service", u"B0000CACHE", true, true, true, &strCachedCover, 0},
        {"not found, option on", u"B0000KRDX1", false, true, true, &strKordexCover, 1},
        {"not found, option off", u"B0000KRDX2", false, false, false, nullptr, 0},
    };
    for (const auto& row : aCases) {
        SCOPED_TRACE(row.pszCase);
        // Both branches spell out the type because a bare braced list cannot be an operand of the
        // conditional operator.
        SetProductOptions(row.bOption ? std::initializer_list<int>{kSuggestCoverLookupOption}
                                      : std::initializer_list<int>{});
        // The recorded calls add up across rows. Without clearing them, the count and the entry at
        // index 0 would belong to an earlier row.
        m_services.aKordexCalls.clear();
        m_services.aKordexRequesters.clear();
        // The id is the file name, for example B0000KRDX1.jpg, and the same path is expected
        // whether the service or the lookup supplied the cover.
        const CWString strCache = GetSuggestFolder() + row.pszId + u".jpg";
        if (row.bCached)
            std::ofstream(strCache.ToUtf8(), std::ios::binary) << strCachedCover;
        CMediaFile* pRecord = AddSuggestion(row.pszId);

        CSuggestHelper helper(Library());
        EXPECT_EQ(helper.DownloadCoverArt(pRecord), row.bFound);
        // This must stop the test on a mismatch, since the lines below read element 0 of both
        // lists.
        ASSERT_EQ(m_services.aKordexCalls.size(), row.nLookups);
        if (row.nLookups > 0) {
            EXPECT_EQ(m_services.aKordexRequesters[0], CWString(kRequesterSuggestionEngine));
            EXPECT_EQ(m_services.aKordexCalls[0], std::make_pair(CWString(u"Choir"), CWString(u"Seasons")));
            EXPECT_TRUE(
                CXmlPropertyHolder(pRecord->GetString(kFieldGetCoverArtInfo)).Get(kLastFailedDateValue).IsEmpty());
        }
        if (row.pstrCover) {
            EXPECT_EQ(pRecord->GetString(kFieldImageFile), strCache);
            EXPECT_EQ(SuggestCoverBytes(strCache), *row.pstrCover) << "not the found picture";
        } else {
            // A failed search leaves neither a path in the record nor an empty file in the cache.
            EXPECT_TRUE(pRecord->GetString(kFieldImageFile).IsEmpty());
            EXPECT_FALSE(fs::exists(strCache.ToUtf8()));
        }
        EXPECT_EQ(SuggestCoverBytes(strOwnPicture), strOwnBytes) << "the user's album picture was replaced";
        EXPECT_TRUE(pOwn->GetString(kFieldImageFile).IsEmpty());
    }
}

} // namespace
