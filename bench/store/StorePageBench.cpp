// Rendering a store page: a 50 KB template with three 100-turn loops over a page's 100 tracks,
// through RenderStorePage, against a plain fill of the same page: the same markers replaced by
// the same escaped values with find and replace, written to the same file. Goal: at most 3x the
// plain fill (its floor is the loops' expressions).

#include <benchmark/benchmark.h>

#include <string>

#include "core/TextCleanup.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "store/framework/WebStores.h"
#include "store/pages/StoreContent.h"
#include "store/pages/StoreTemplate.h"
#include "support/BenchSupport.h"
#include "system/files/TextFile.h"

namespace {

// Sets the number of records and the plain fill's loop bound and count text, so both benchmarks
// make a page of the same length.
constexpr int kPageTracks = 100;
// A lower bound for the template's size before its closing tags, not an exact size.
constexpr int kTemplateBytes = 50 * 1024;

class CBenchPageStore final : public WebStore {
public:
    CBenchPageStore() : WebStore(nullptr, u"Bench Pages") {}
    bool HasStoreDatabase() override { return true; }
};

// Shared by the template and the plain fill, which searches for these three markers by their
// literal text. A marker changed here has to change in the plain fill's Replace calls too.
const char kLoopBody[] = "<li><a href=\"[TopSong.TrackPlayLink([i])]\">[TopSong.TrackName([i])]</a> &mdash; "
                         "[TopSong.ArtistName([i])]</li>";

std::string PageTemplate()
{
    std::string strText = "<html><head><meta charset=\"utf-8\"><title>[TopSongCount] songs</title></head><body>";
    // The three blocks are identical text, so the plain fill needs one search string and one set
    // of rows for all of them. With 100 tracks, i runs from 0 to 99.
    for (int nLoop = 0; nLoop < 3; ++nLoop)
        strText += "<ol>\n<!-- begin: loop(i,0,[TopSongCount]-1) -->\n" + std::string(kLoopBody) +
                   "\n<!-- end: loop -->\n</ol>\n";
    // Pads with whole lines of 73 bytes and stops at the first that reaches 51,200, so it
    // overshoots by at most 72.
    while (strText.size() < kTemplateBytes)
        strText += "<p>Static text of the store page, the same on every rendering of it.</p>\n";
    return strText + "</body></html>";
}

struct SBenchPage {
    SBenchPage() : content(&store, nullptr)
    {
        HVDB* pCatalog = store.GetStoreDatabase(true);
        // Names hold <, > and &, and the artist holds quotes, so escaping has work in every row.
        // Track 7 is "Track <7> & more" with id 1007.
        for (int i = 0; i < kPageTracks; ++i) {
            CMediaFile* pRecord = pCatalog->GetFileMap()->CreateFile(kSourceLibrary, kSavedStoreTrack);
            (void)pRecord->SetString(u"Name", CWString::FormatNew(u"Track <%d> & more", i), false);
            (void)pRecord->SetString(u"Artist", u"Harbour \"Lights\"", false);
            (void)pRecord->SetString(kStoreFieldTrackId, CWString::FormatNew(u"%d", 1000 + i), false);
            content.Tracks().Append(pRecord->GetKey());
        }
        store.GetWebPagePath(strTemplatePath, u"bench");
        (void)SaveTextFile(CWString::FromUtf8(PageTemplate()), strTemplatePath, eTextFileUtf8);
        store.GetWebPagePath(strPagePath, u"current");
    }

    // The order of these members matters: the home is set before the store is built and removed
    // after the store is gone, and the content takes the store's address.
    CBenchFolder home{"halvora-store-page", true};
    CBenchPageStore store;
    VXStoreContentInformation content;
    CWString strTemplatePath;
    CWString strPagePath;
};

SBenchPage& BenchPage()
{
    // Built on the first call and shared by both benchmarks, which call this before their timed
    // loops, so the setup isn't measured.
    static SBenchPage page;
    return page;
}

CWString EscapedField(CMediaFile* pFile, const char16_t* pszField)
{
    CWString strValue = pFile->GetString(pszField);
    EscapeHtmlEntities(strValue);
    return strValue;
}

void BM_RenderStorePage(benchmark::State& state)
{
    SBenchPage& page = BenchPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderStorePage(page.content, page.strTemplatePath));
}
BENCHMARK(BM_RenderStorePage)->Unit(benchmark::kMillisecond);

// The same page filled by hand: the count, then each loop's body once per track.
void BM_PlainPageFill(benchmark::State& state)
{
    SBenchPage& page = BenchPage();
    const CWString strBody = CWString::FromUtf8(kLoopBody);
    for (auto _ : state) {
        CWString strText = LoadTextFromFileOrUrl(page.strTemplatePath);
        // The search text includes " songs" so that only the title's marker matches. The markers
        // in the loop headers have to survive, because the search for the whole loop below
        // contains them.
        const CWString strCount = CWString::FormatNew(u"%d", kPageTracks);
        (void)strText.Replace(u"[TopSongCount] songs", (strCount + u" songs").View());
        CWString strRows;
        for (int i = 0; i < kPageTracks; ++i) {
            CMediaFile* pFile = page.content.Tracks().GetFileAt(i);
            // Each row starts again from the untouched body, since the replacements use up its
            // markers.
            CWString strRow = strBody;
            (void)strRow.Replace(
                u"[TopSong.TrackPlayLink([i])]",
                (u"vxstore://command?type=playtrack&amp;id=" + EscapedField(pFile, kStoreFieldTrackId)).View());
            (void)strRow.Replace(u"[TopSong.TrackName([i])]", EscapedField(pFile, u"Name").View());
            (void)strRow.Replace(u"[TopSong.ArtistName([i])]", EscapedField(pFile, u"Artist").View());
            // The break goes between rows, so 100 rows get 99 breaks.
            if (i > 0)
                strRows += u"\r\n";
            strRows += strRow;
        }
        // Has to repeat PageTemplate's marker lines character for character, line breaks included,
        // or the loops stay in the page unfilled.
        const CWString strLoop = u"<!-- begin: loop(i,0,[TopSongCount]-1) -->\n" + strBody + u"\n<!-- end: loop -->";
        (void)strText.Replace(strLoop.View(), strRows.View());
        benchmark::DoNotOptimize(SaveTextFile(strText, page.strPagePath, eTextFileUtf8));
    }
}
BENCHMARK(BM_PlainPageFill)->Unit(benchmark::kMillisecond);

} // namespace
