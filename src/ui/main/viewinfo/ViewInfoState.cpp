/*
 * Keeps deep copies of a view's file list and selection with two flags, and turns them into one
 * text and back. Either list may be null, meaning nothing was saved, and this survives the round
 * trip as an empty token. Loading resets the state first and then reads in the order of writing,
 * stopping at the first damage.
 */
#include "ui/main/viewinfo/ViewInfoState.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"

namespace {

constexpr int kStateTextVersion = 2;

std::unique_ptr<CMediaInfoArray> CopyList(const CMediaInfoArray* pList)
{
    // Null stays null, so a copied state still tells "no list" from an empty list.
    return pList ? std::make_unique<CMediaInfoArray>(*pList) : nullptr;
}

void AppendList(CWString& strOut, const CMediaInfoArray* pList)
{
    strOut.AppendCountedToken(pList ? pList->SaveListToText().View() : std::u16string_view());
}

// An empty token leaves the list null; false when the token or the list is damaged.
bool ReadList(const CWString& strText, int& nPos, std::unique_ptr<CMediaInfoArray>& spList)
{
    // Checked before reading, so a text cut off here counts as damage and not as an absent list.
    if (!strText.StartsWithCountedToken(nPos))
        return false;
    const CWString strList = strText.ReadCountedToken(nPos);
    if (strList.IsEmpty())
        return true;
    // The list is stored before it is loaded, so entries read ahead of the damage remain in the
    // state.
    spList = std::make_unique<CMediaInfoArray>();
    return spList->LoadListFromText(strList);
}

} // namespace

CViewInfoState::CViewInfoState() = default;

CViewInfoState::CViewInfoState(const CViewInfoState& other)
    : m_spFiles(CopyList(other.m_spFiles.get())),
      m_spSelection(CopyList(other.m_spSelection.get())),
      m_nRestoreFlag(other.m_nRestoreFlag),
      m_nSecondFlag(other.m_nSecondFlag)
{
}

CViewInfoState& CViewInfoState::operator=(const CViewInfoState& other)
{
    // Spares a self-assignment two full list copies.
    if (this != &other) {
        m_spFiles = CopyList(other.m_spFiles.get());
        m_spSelection = CopyList(other.m_spSelection.get());
        m_nRestoreFlag = other.m_nRestoreFlag;
        m_nSecondFlag = other.m_nSecondFlag;
    }
    return *this;
}

CViewInfoState::~CViewInfoState() = default;

void CViewInfoState::SetFiles(const CMediaInfoArray* pFiles)
{
    m_spFiles = CopyList(pFiles);
}

CMediaInfoArray& CViewInfoState::GetOrCreateSelection()
{
    // Until this first request GetSelection returns null.
    if (!m_spSelection)
        m_spSelection = std::make_unique<CMediaInfoArray>(GetHVDB());
    return *m_spSelection;
}

void CViewInfoState::SetSelection(const CMediaInfoArray* pSelection)
{
    m_spSelection = CopyList(pSelection);
}

CWString CViewInfoState::SaveToText() const
{
    CWString strOut;
    // A state with no lists and zero flags gives "(1:2)(0:)(0:)(1:0)(1:0)".
    strOut.AppendCountedInt(kStateTextVersion);
    AppendList(strOut, m_spFiles.get());
    AppendList(strOut, m_spSelection.get());
    strOut.AppendCountedInt(m_nRestoreFlag);
    strOut.AppendCountedInt(m_nSecondFlag);
    return strOut;
}

bool CViewInfoState::LoadFromText(const CWString& strText)
{
    *this = CViewInfoState();
    int nPos = 0;
    if (strText.ReadCountedInt(nPos, -1) != kStateTextVersion)
        return false;
    // A damaged file list stops the load here, leaving the selection null and both flags 0.
    if (!ReadList(strText, nPos, m_spFiles) || !ReadList(strText, nPos, m_spSelection))
        return false;
    if (!strText.StartsWithCountedToken(nPos))
        return false;
    m_nRestoreFlag = strText.ReadCountedInt(nPos, 0);
    if (!strText.StartsWithCountedToken(nPos))
        return false;
    m_nSecondFlag = strText.ReadCountedInt(nPos, 0);
    // Text left over after the second flag also counts as damage, although all values have been
    // taken by then.
    return nPos == strText.GetLength();
}
