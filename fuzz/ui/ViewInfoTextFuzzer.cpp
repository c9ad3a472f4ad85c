// View-information texts: kept in settings (favorites, last views), history and tree items,
// and so read back from files that anyone may have edited. A text that loads must save, load
// and save again to the same bytes, and a clone must save as the original.

#include <cstdlib>

#include "library/filelists/MediaInfoArray.h"
#include "support/FuzzTarget.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/viewinfo/ViewInfoState.h"

namespace {

// Every kind of the table, the start page with its own class.
void RegisterKinds()
{
    static const bool s_bRegistered = [] {
        for (int nKind = 1; nKind <= eViewKindStore; ++nKind)
            RegisterViewInfoKind(nKind, [](int n) { return std::make_unique<CHVViewInfo>(n); });
        InstallViewInfoFactory();
        return true;
    }();
    (void)s_bRegistered;
}

void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

CWString InputText(const uint8_t* pData, size_t nSize)
{
    return CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize));
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    RegisterKinds();
    std::vector<std::string> aSeeds;
    CHVViewInfo empty(eViewKindStart);
    aSeeds.push_back(empty.SaveToText().ToUtf8());

    CHVViewInfo filled(eViewKindPlaylist);
    filled.SetString(kViewInfoDisplayName, u"Rock (live): Ünïcode");
    filled.SetInt(kViewInfoViewKey, 1001);
    filled.SetOptionBits(0x11);
    CViewInfoState* pState = filled.GetSavedState(true);
    CMediaInfoArray files(nullptr);
    for (int i = 0; i < 6; ++i)
        files.Append(40 + i, uint32_t(i + 1) | (i == 2 ? kEntryCurrent : 0));
    files.SetInt(u"Sorted", 1);
    (void)filled.SaveViewFiles(*pState, &files, 1, 2);
    filled.GetSavedSelection(*pState).Append(42);
    CViewGrouping grouping(nullptr);
    grouping.m_strName = u"Album";
    grouping.m_strGroupingExpression = u"[Album]";
    filled.SetString(u"View State Setting Default: List|Grouping", grouping.SaveToText());
    aSeeds.push_back(filled.SaveToText().ToUtf8());
    return aSeeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    RegisterKinds();
    if (nSize > 65536)
        return 0;
    const CWString strInput = InputText(pData, nSize);
    std::unique_ptr<CHVViewInfo> spViewInfo = CHVViewInfo::CreateViewInfoFromText(strInput);
    if (!spViewInfo)
        return 0;
    const CWString strFirst = spViewInfo->SaveToText();
    std::unique_ptr<CHVViewInfo> spAgain = CHVViewInfo::CreateViewInfoFromText(strFirst);
    Require(spAgain && spAgain->SaveToText() == strFirst);
    std::unique_ptr<CHVViewInfo> spClone = spViewInfo->Clone();
    Require(spClone && spClone->SaveToText() == strFirst);

    CViewGrouping grouping(nullptr);
    if (grouping.LoadFromText(spViewInfo->GetString(u"View State Setting Default: List|Grouping")))
        (void)grouping.SaveToText();
    CMediaInfoArray links(nullptr);
    (void)links.LoadListFromText(spViewInfo->GetString(kViewInfoLinkFiles));
    return 0;
}
