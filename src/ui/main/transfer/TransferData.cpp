/*
 * Fills, empties and answers for the payload that a copy, a drag or a paste hands to its receiver.
 * A full reset puts every field back and offers Move and Copy; SetFiles and SetFromTreeItems start
 * with that reset, take their own copies and only then mark the payload filled. The filled flag
 * steers the rest: until it is set, GetFiles makes an empty list on demand and HasFilesToDrop
 * answers yes, afterwards both go by what the payload really holds.
 */
#include "ui/main/transfer/TransferData.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr char16_t kAmbiguousMessage[] =
    u"This operation can not be completed because the desired action is ambiguous or not possible.";

} // namespace

CTransferData::CTransferData()
{
    Reset(1);
}

CTransferData::~CTransferData()
{
    Reset(1);
}

int CTransferData::Reset(int nFull)
{
    m_anRowIndices.clear();
    m_spBusy.reset();
    if (!nFull)
        return 1;
    m_bFilled = 0;
    m_bQuery = 0;
    m_hSourceWnd = nullptr;
    m_strMessage = Translate(kAmbiguousMessage);
    m_spFiles.reset();
    m_astrDroppedPaths.clear();
    m_aspTreeItems.clear();
    m_aActions.clear();
    // Appends to the list just cleared, which fixes the order: Move at index 0, Copy at index 1.
    SetActions(true, true);
    m_dropAction = {};
    m_presetAction = {};
    m_bModifier = 0;
    m_bSeveralActions = 0;
    m_nInsertionIndex = kTransferNoInsertion;
    m_astrNames.RemoveAll();
    m_ptDrop = {-1, -1};
    m_bFromDrag = 1;
    m_bRightButtonDrag = 0;
    m_nHitItem = 0;
    m_nSourceTag = 0;
    m_anReserved[0] = m_anReserved[1] = m_anReserved[2] = 0;
    m_nAddToLibrary = 1;
    m_nSourcePlaylistID = -1;
    m_nRefresh = 1;
    return 1;
}

CMediaInfoArray* CTransferData::GetFiles()
{
    if (!m_spFiles && !m_bFilled)
        m_spFiles = std::make_unique<CMediaInfoArray>(GetHVDB());
    return m_spFiles.get();
}

bool CTransferData::HasFilesToDrop()
{
    // An unfilled payload is answered here, so GetFiles below runs only on a filled one and makes
    // no list as a side effect.
    if (!m_bFilled || !m_astrDroppedPaths.empty())
        return true;
    const CMediaInfoArray* pFiles = GetFiles();
    return pFiles && pFiles->GetCount() > 0;
}

int CTransferData::SetFiles(const CMediaInfoArray& files, int nQueryFlag, const std::vector<int>* pRowIndices)
{
    // Reset runs before the copies, so neither argument may be this payload's own list or row
    // indices. The two flags are set after it because it clears them.
    Reset(1);
    CopyFilesFrom(files);
    if (pRowIndices)
        m_anRowIndices = *pRowIndices;
    m_bQuery = nQueryFlag;
    m_bFilled = 1;
    return 1;
}

int CTransferData::CopyFilesFrom(const CMediaInfoArray& files)
{
    if (files.GetCount() == 0) {
        m_spFiles.reset();
        return 1;
    }
    // The copy is complete before it replaces the old list, so the source may be the payload's own
    // list.
    auto spCopy = std::make_unique<CMediaInfoArray>(files.GetDatabase());
    spCopy->CopyRange(files, 0, kRangeToEnd);
    m_spFiles = std::move(spCopy);
    return 1;
}

int CTransferData::SetFromTreeItems(const CHVViewInfo* const* apItems, int nCount)
{
    Reset(1);
    // The payload is already reset here: without items it stays empty and unfilled.
    if (nCount <= 0)
        return 0;
    CMediaInfoArray all(GetHVDB());
    for (int i = 0; i < nCount; ++i) {
        // An item that gives no clone is left out altogether, its files included.
        std::unique_ptr<CHVViewInfo> spItem = apItems[i]->Clone();
        if (!spItem)
            continue;
        CMediaInfoArray files;
        spItem->GetFiles(files, nullptr, -1);
        all.Append(files);
        m_aspTreeItems.push_back(std::move(spItem));
    }
    CopyFilesFrom(all);
    m_bFilled = 1;
    m_bQuery = 0;
    return 1;
}

CHVViewInfo* CTransferData::GetFirstPlaylistData() const
{
    if (m_aspTreeItems.empty() || m_aspTreeItems.front()->GetKind() != eViewKindPlaylist)
        return nullptr;
    return m_aspTreeItems.front().get();
}

void CTransferData::SetActions(bool bMove, bool bCopy)
{
    if (bMove)
        AddAction(u"Move", kDropEffectMove);
    if (bCopy)
        AddAction(u"Copy", kDropEffectCopy);
}

int CTransferData::AddAction(const CWString& strText, int nEffect, const CWString& strLabel)
{
    m_aActions.push_back({strText, nEffect, strLabel});
    return int(m_aActions.size()) - 1;
}

void CTransferData::SetCopyOnly()
{
    m_aActions.clear();
    SetActions(false, true);
}

void CTransferData::SetMoveOnly()
{
    m_aActions.clear();
    SetActions(true, false);
}

void CTransferData::GetDropAction(CWString& strText, int& nEffect) const
{
    strText = m_dropAction.strText;
    nEffect = m_dropAction.nEffect;
}

int CTransferData::ShowBusy(HWND hWnd, const CWString& strText)
{
    if (m_spBusy)
        return 1;
    if (CVXMessageBoxHelper* pHelper = GetMessageBoxHelper())
        m_spBusy = pHelper->CreateBusyDisplay(hWnd, strText.View(), kTransferBusyDelayMs, 0, nullptr);
    return 1;
}
