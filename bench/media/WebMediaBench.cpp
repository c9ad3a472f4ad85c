// The web-media handler list recognising links, beside its yardstick in the same run: 10,000
// links of an ordinary page (articles, images, a few stream playlists and image results) each
// offered to every handler of the list, against one plain substring scan of each link per
// handler (goal: at most 2x).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/WString.h"
#include "media/webmedia/WebMediaEnds.h"
#include "media/webmedia/WebMediaPlugin.h"

namespace {

constexpr int kLinks = 10000;

// The ends as the program's judge a link; what they take is counted, not shown.
class CBenchEnds final : public IWebMediaEnds {
public:
    int AddWebMediaToLibrary(int, const CWString&, const CWString&, const CWString&, const CWString&,
                             const CMediaInfoArray*) override
    {
        return 0;
    }
    bool HandleStreamLink(int nKind, CWebMediaPlugin& handler, const CWString& strLink, const CWString&,
                          bool bForce) override
    {
        if (TakesStreamLink(nKind, handler, strLink, bForce))
            ++m_nStreams;
        return false;
    }
    void CopyTextToClipboard(const CWString&) override {}
    CWString GetBrowserDocumentHtml() override { return CWString(); }

    int m_nStreams = 0;
};

const std::vector<CWString>& Links()
{
    static const std::vector<CWString> s_aLinks = [] {
        std::vector<CWString> aLinks;
        for (int i = 0; i < kLinks; ++i) {
            const std::string strNumber = std::to_string(i);
            std::string strLink;
            switch (i % 10) {
            case 0:
                strLink = "http://radio.bench.invalid/stations/" + strNumber + "/listen.pls";
                break;
            case 1:
                strLink = "http://images.bench.invalid/imgres?q=" + strNumber + "&frame=1&imgurl=http://p/" + strNumber;
                break;
            case 2:
                strLink = "http://pictures.bench.invalid/albums/" + strNumber + "/cover.jpg";
                break;
            default:
                strLink = "https://news.bench.invalid/section/" + strNumber + "/an-article-about-things?ref=front";
                break;
            }
            aLinks.push_back(CWString::FromUtf8(strLink));
        }
        return aLinks;
    }();
    return s_aLinks;
}

void BM_RecogniseLinks(benchmark::State& state)
{
    CBenchEnds ends;
    CWebMediaPluginList list(&ends);
    int nTaken = 0;
    for (auto _ : state) {
        for (const CWString& strLink : Links()) {
            CWString strTarget;
            nTaken += list.HandleLink(strLink, strTarget, nullptr) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(nTaken);
    state.counters["handlers"] = list.GetCount();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLinks);
}
BENCHMARK(BM_RecogniseLinks)->Unit(benchmark::kMillisecond);

void BM_SubstringScanPerHandler(benchmark::State& state)
{
    CBenchEnds ends;
    const int nHandlers = CWebMediaPluginList(&ends).GetCount();
    const std::u16string_view svMarker = u"/watch?v=";
    size_t nFound = 0;
    for (auto _ : state) {
        for (const CWString& strLink : Links()) {
            for (int i = 0; i < nHandlers; ++i)
                nFound += strLink.View().find(svMarker) != std::u16string_view::npos ? 1 : 0;
            benchmark::ClobberMemory();
        }
    }
    benchmark::DoNotOptimize(nFound);
    state.counters["handlers"] = nHandlers;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLinks);
}
BENCHMARK(BM_SubstringScanPerHandler)->Unit(benchmark::kMillisecond);

} // namespace
