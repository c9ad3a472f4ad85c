/*
 * Holds what a view and its file list share, sends commands to the list as window messages and
 * numbers history entries as they are made.
 */
#include "ui/framework/filelist/FileViewData.h"

#include <atomic>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/KitMessages.h"

namespace {
std::atomic<uint32_t> g_nFileViewHistorySerial{0};
}

CFileViewData::CFileViewData(HVDB* pLibrary) : m_pLibrary(pLibrary), m_aFiles(pLibrary)
{
}

CFileViewData::~CFileViewData()
{
    // A parent may already have destroyed the window, so a non-null handle alone does not prove it
    // still exists.
    if (m_hListWnd && IsWindow(m_hListWnd))
        DestroyWindow(m_hListWnd);
}

int CFileViewData::AttachView(IFileListView* pView)
{
    m_pViewInfo = pView;
    return 1;
}

LRESULT CFileViewData::SendCommand(int nCode, LPARAM nArgument, EFileCommandSend eSend)
{
    // A posted command returns before the list handles it; a sent one waits for the answer.
    if (eSend == EFileCommandSend::Post)
        return PostMessage(m_hListWnd, WM_HVCOMMAND, WPARAM(nCode), nArgument);
    return SendMessage(m_hListWnd, WM_HVCOMMAND, WPARAM(nCode), nArgument);
}

int CFileViewData::GetFiles(CMediaInfoArray& files, int /*nSelector*/, std::vector<int>* pRowIndexes)
{
    files.Clear();
    files.SetSortInfo(nullptr);
    if (pRowIndexes)
        pRowIndexes->clear();
    return 0;
}

CWString CFileViewData::GetStatusText(const CMediaInfoArray& /*files*/)
{
    return u"Ready";
}

// The counter starts at 0 and is raised before use, so the first entry gets serial 1.
CViewHistoryEntry::CViewHistoryEntry(const IFileListView* pView)
    : m_nSerial(++g_nFileViewHistorySerial), m_spViewInfo(pView ? pView->Clone() : nullptr)
{
}

int ShowViewInfoGuarded(IFileListViewTab& tab, IFileListView* pView)
{
    tab.GetNestingStack().push_back(1);
    const int nResult = tab.ShowViewInfo(pView);
    tab.GetNestingStack().pop_back();
    return nResult;
}
