/*
 * Builds the default root entries, finds the media files behind an entry and puts entries into
 * name order. An entry's kind decides how its number is read: a file key, a position in the
 * playing list, a plug-in index, or -1 for a view, which goes by its path. Of the two ordering
 * functions, the first tests the present order and calls the second when sorting is due.
 */
#include "ui/fullscreen/DivantaEntries.h"

#include <algorithm>

#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/modules/IToolsProduct.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaPlugins.h"

namespace {

constexpr int kImagesOption = 19;
constexpr int kVideoOption = 20;
constexpr int kTelevisionOption = 1;

// Without product information the answer is false, so the optional entries are left out.
bool IsProductOptionSet(int nOption)
{
    const CProductInfo* pInfo = GetProductInfo();
    return pInfo && pInfo->IsOptionSet(nOption);
}

// A view given by its path (number -1): the media types sit under the library.
void AddViewEntry(std::vector<CDivantaEntry>& aEntries, int nProductText)
{
    const CWString strName = GetProductText(nProductText);
    const bool bInLibrary = nProductText == kDivantaAudioText || nProductText == kDivantaImagesText ||
                            nProductText == kDivantaVideoText;
    // With the texts Library and Audio the path is Library\Audio; the disc view keeps its bare
    // name.
    const CWString strPath = bInLibrary ? GetProductText(kDivantaLibraryText) + u"\\" + strName : strName;
    aEntries.emplace_back(eDivantaEntryView, strName, kDivantaEntryOpensLevel, -1, strPath);
}

} // namespace

void BuildDefaultRootEntries(std::vector<CDivantaEntry>& aEntries, const CDivantaPluginList* pPlugins)
{
    aEntries.clear();
    AddViewEntry(aEntries, kDivantaAudioText);
    if (IsProductOptionSet(kImagesOption))
        AddViewEntry(aEntries, kDivantaImagesText);
    if (IsProductOptionSet(kVideoOption))
        AddViewEntry(aEntries, kDivantaVideoText);
    if (IsProductOptionSet(kTelevisionOption))
        AddViewEntry(aEntries, kDivantaTelevisionText);
    AddViewEntry(aEntries, kDivantaDiscText);
    aEntries.emplace_back(eDivantaEntrySearch, Translate(CWString(u"Search")), 0, 0, CWString());
    AddViewEntry(aEntries, kDivantaPlayingNowText);
    AddViewEntry(aEntries, kDivantaPlaylistsText);
    // A null plug-in list adds nothing. The index becomes the entry's number, so it fits the
    // plug-in list in this order.
    for (int i = 0; pPlugins && i < pPlugins->GetCount(); ++i)
        aEntries.emplace_back(eDivantaEntryPlugin, pPlugins->GetName(i), 0, i, pPlugins->GetName(i));
    aEntries.emplace_back(eDivantaEntryAction, Translate(CWString(u"Exit")), 0, 0, CWString(kDivantaExitValue));
}

void GetEntryFiles(CMediaInfoArray& files, const CDivantaEntry& entry)
{
    files.Clear();
    if (entry.m_nKind == eDivantaEntryPlayingPosition) {
        // A position of the current zone's playing list.
        const CHVPlayerCore* pPlayer = GetPlayerCore();
        CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
        const CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
        // A position outside the list leaves the result empty.
        if (pList && entry.m_nValue >= 0 && entry.m_nValue < pList->GetList().GetCount())
            files.CopyEntry(pList->GetList(), entry.m_nValue);
        return;
    }
    if (entry.m_nKind != eDivantaEntryFile)
        return;
    files.Append(entry.m_nValue);
    // The key is appended unchecked; a null file means it has no record, and clearing gives the
    // caller a count of 0.
    if (!files.GetFileAt(0))
        files.Clear();
}

void OrderEntriesNumbersByValue(std::vector<CDivantaEntry>& aEntries)
{
    const CStringHelper* pStrings = GetStringHelper();
    if (!pStrings)
        return;
    const auto compare = [pStrings](const CDivantaEntry& a, const CDivantaEntry& b, int nOption) {
        return pStrings->Compare(a.m_strName.View(), b.m_strName.View(), -1, nOption);
    };
    const auto inTextOrder = [&](const CDivantaEntry& a, const CDivantaEntry& b) {
        return compare(a, b, kStringIgnoreCase) > 0;
    };
    // Looks for a neighbour pair that compares above 0. Album 10, Album 2 has none, so it is
    // sorted to Album 2, Album 10; B, A has one and stays as it is. Equal names compare as 0 and
    // do not break the order.
    if (std::adjacent_find(aEntries.begin(), aEntries.end(), inTextOrder) != aEntries.end())
        return;
    SortEntriesByName(aEntries);
}

void SortEntriesByName(std::vector<CDivantaEntry>& aEntries)
{
    const CStringHelper* pStrings = GetStringHelper();
    if (!pStrings)
        return;
    // Names that differ in case alone count as equal here and keep their places.
    std::stable_sort(aEntries.begin(), aEntries.end(), [pStrings](const CDivantaEntry& a, const CDivantaEntry& b) {
        return pStrings->Compare(a.m_strName.View(), b.m_strName.View(), -1,
                                 kStringIgnoreCase | kStringNumbersByValue) < 0;
    });
}
