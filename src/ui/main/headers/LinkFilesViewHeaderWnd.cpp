/*
 * Shows a page title in the first title-bar item and answers link-file queries from a private copy
 * of the list. SetTitleText shortens and stores the title, and InternalUpdateUI writes the stored
 * text to the bar.
 */
#include "ui/main/headers/LinkFilesViewHeaderWnd.h"

#include "core/WStringArray.h"
#include "ui/main/headers/HVBarWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"

std::unique_ptr<CLinkFilesViewHeaderWnd>
CLinkFilesViewHeaderWnd::Create(CHVViewInfo& viewInfo, const VXWndRef& refParent, const CMediaInfoArray* pFiles)
{
    auto spHeader = std::make_unique<CLinkFilesViewHeaderWnd>();
    spHeader->m_nExpanded = 0;
    spHeader->m_nShowDescription = 0;
    if (pFiles)
        spHeader->m_linkFiles = *pFiles;
    if (!spHeader->CreateHeader(refParent, &viewInfo, nullptr))
        return nullptr;
    spHeader->UpdateUI();
    return spHeader;
}

CWString CLinkFilesViewHeaderWnd::ShortenTitle(const CWString& strText)
{
    CWStringArray aPieces;
    // Keep preserves empty pieces, so "a\b\" splits into "a", "b" and "" and gives "a: ".
    aPieces.Split(strText.View(), u"\\", false, ESplitEmpty::Keep);
    if (aPieces.GetCount() <= 1)
        return strText;
    return aPieces[0] + u": " + aPieces[aPieces.GetCount() - 1];
}

int CLinkFilesViewHeaderWnd::SetTitleText(const CWString& strText)
{
    if (strText.IsEmpty())
        return 0;
    m_strTitle = ShortenTitle(strText);
    UpdateUI();
    return 1;
}

bool CLinkFilesViewHeaderWnd::CollectLinkFiles(CMediaInfoArray& files)
{
    files = m_linkFiles;
    return files.GetCount() > 0;
}

int CLinkFilesViewHeaderWnd::InternalUpdateUI(int)
{
    // Without a title bar or an item in it, the title just waits in m_strTitle for a later update.
    if (CHVBarWnd* pTitleBar = GetTitleBar(); pTitleBar && pTitleBar->GetItemCount() > 0)
        pTitleBar->SetFirstItemText(m_strTitle);
    return 1;
}

void InstallLinkFilesHeader()
{
    SHVViewInfoWindowMakers makers;
    makers.fnLinkFilesHeader = [](CHVViewInfo& viewInfo, const VXWndRef& refParent, const CMediaInfoArray& files) {
        // release() hands ownership to the maker's caller, and gives null when Create failed.
        return CLinkFilesViewHeaderWnd::Create(viewInfo, refParent, &files).release();
    };
    InstallViewInfoWindowMakers(std::move(makers));
}
