// Reading "Store Field: Available Assets" for a store list: 10,000 rows of 8 assets parsed by
// ParseAvailableAssets, against a plain split at "|" with the counted tokens read by hand
// (std::from_chars for the numbers) into the same assets. Goal: at most 2x the plain reading.

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "store/framework/StoreFields.h"

namespace {

// Rows per pass, and the unit of the reported rate. Both benchmarks parse the text AssetRows makes
// before the clock starts, so writing the rows is not timed.
constexpr int kAssetRows = 10000;

std::vector<CWString> AssetRows()
{
    std::vector<CWString> astrRows;
    astrRows.reserve(kAssetRows);
    for (int nRow = 0; nRow < kAssetRows; ++nRow) {
        VXStoreAssetList list;
        // Asset 5 of row 2, for example, gets kind 1 << 5 = 32, mp3, CODE_2_5, price 5.99 and a
        // true last argument; that argument is false for assets 0, 3 and 6.
        for (int i = 0; i < 8; ++i)
            list.AddNewAsset(uint64_t{1} << i, i % 2 ? u"mp3" : u"wma", u"Audio",
                             CWString::FormatNew(u"CODE_%d_%d", nRow, i), CWString::FormatNew(u"%d.99", i), u"USD",
                             i % 3 != 0);
        CWString strText;
        list.ToText(strText);
        astrRows.push_back(strText);
    }
    return astrRows;
}

// One counted token at the position: "(" length ":" text ")".
std::u16string_view ReadToken(std::u16string_view svText, size_t& nPos)
{
    if (nPos >= svText.size() || svText[nPos] != u'(')
        return {};
    // For "(3:mp3)" at position 0 the length is 3 and nAt stops at the colon, 2. The token is the
    // 3 characters from 3, and nPos moves to 2 + 2 + 3 = 7, just past the bracket.
    size_t nLength = 0;
    size_t nAt = nPos + 1;
    while (nAt < svText.size() && svText[nAt] >= u'0' && svText[nAt] <= u'9')
        nLength = nLength * 10 + static_cast<size_t>(svText[nAt++] - u'0');
    // A malformed token returns empty and leaves nPos where it was, so the later reads of that
    // asset come back empty too. A true empty token, "(0:)", does move nPos on.
    if (nAt >= svText.size() || svText[nAt] != u':' || nAt + 1 + nLength >= svText.size())
        return {};
    const std::u16string_view svToken = svText.substr(nAt + 1, nLength);
    nPos = nAt + 2 + nLength;
    return svToken;
}

template <typename TNumber>
TNumber ReadNumber(std::u16string_view svToken)
{
    // std::from_chars reads char, so the UTF-16 digits are narrowed first. The largest uint64_t
    // has 20 digits and fits.
    char sz[24];
    size_t n = 0;
    for (; n < svToken.size() && n < sizeof(sz); ++n)
        sz[n] = static_cast<char>(svToken[n]);
    // An empty token makes from_chars fail and leave the value alone, so the result is this 0.
    TNumber nValue = 0;
    (void)std::from_chars(sz, sz + n, nValue);
    return nValue;
}

void PlainParse(const CWString& strText, std::vector<VXStoreAsset>& aAssets)
{
    const std::u16string_view svText = strText.View();
    size_t nStart = 0;
    // The "<=" lets an empty text, or one ending in "|", still yield a last blank asset. After the
    // final piece nStart is one past the size and the loop ends.
    while (nStart <= svText.size()) {
        size_t nEnd = svText.find(u'|', nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = svText.size();
        // Splitting comes before the counts are read, so no field may contain "|"; AssetRows
        // writes none.
        const std::u16string_view svAsset = svText.substr(nStart, nEnd - nStart);
        size_t nPos = 0;
        VXStoreAsset asset;
        // Each read moves nPos to the next token, so these statements have to stay in the order of
        // the text.
        asset.kind = ReadNumber<uint64_t>(ReadToken(svAsset, nPos));
        asset.description = ReadToken(svAsset, nPos);
        asset.code = ReadToken(svAsset, nPos);
        asset.price = ReadToken(svAsset, nPos);
        asset.currency = ReadToken(svAsset, nPos);
        asset.available = ReadNumber<int>(ReadToken(svAsset, nPos));
        asset.fileType = ReadToken(svAsset, nPos);
        asset.mediaType = ReadToken(svAsset, nPos);
        aAssets.push_back(asset);
        nStart = nEnd + 1;
    }
}

void BM_ParseAvailableAssets(benchmark::State& state)
{
    const std::vector<CWString> astrRows = AssetRows();
    for (auto _ : state) {
        for (const CWString& strRow : astrRows) {
            VXStoreAssetList list;
            benchmark::DoNotOptimize(ParseAvailableAssets(&list, strRow, kAssetStreamAndDownloadKinds));
        }
    }
    state.SetItemsProcessed(state.iterations() * kAssetRows);
}

void BM_PlainSplitAssets(benchmark::State& state)
{
    const std::vector<CWString> astrRows = AssetRows();
    for (auto _ : state) {
        for (const CWString& strRow : astrRows) {
            std::vector<VXStoreAsset> aAssets;
            PlainParse(strRow, aAssets);
            benchmark::DoNotOptimize(aAssets.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kAssetRows);
}

} // namespace

BENCHMARK(BM_ParseAvailableAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSplitAssets)->Unit(benchmark::kMillisecond);
