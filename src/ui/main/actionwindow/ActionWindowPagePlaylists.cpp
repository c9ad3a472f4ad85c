/*
 * Shows a check tree of playlists and keeps its checks in step with the files the action window
 * holds. Create builds the tree inside the page window and keeps it only when its own window came
 * up, so the other methods test the pointer first. Update and the notice of an added playlist both
 * end in RefreshChecks, which counts anew and hands over a full set of states. Height travels the
 * other way: the tree reports a content change, and the page asks the pane for a new layout.
 */
#include "ui/main/actionwindow/ActionWindowPagePlaylists.h"

#include "library/filelists/MediaInfoArray.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/PlaylistCheckTree.h"
#include "ui/main/tree/NavigationTreeWnd.h"

namespace {

// The page's variant: "Playlists Only", changes go to the action window's files.
class CPagePlaylistsTree : public CPlaylistsTreeSource {
public:
    explicit CPagePlaylistsTree(CActionWindowPagePlaylists& page)
        : CPlaylistsTreeSource(SourcePlaylistsOnly), m_page(page)
    {
    }
    int SetPlaylistMembership(int nPlaylistID, int nState) override
    {
        return ApplyMembershipToFiles(nPlaylistID, nState, m_page.GetPane().GetOwner().GetFiles());
    }

protected:
    void OnContentChanged() override { m_page.OnTreeContentChanged(); }

private:
    CActionWindowPagePlaylists& m_page;
};

} // namespace

CActionWindowPagePlaylists::CActionWindowPagePlaylists(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPagePlaylists::~CActionWindowPagePlaylists() = default;

CPlaylistCheckTree* CActionWindowPagePlaylists::GetTree() const
{
    return m_spTree.get();
}

HWND CActionWindowPagePlaylists::Create(const VXWndRef& refParent)
{
    // The page window comes first because the tree is created as its child. A tree that fails to
    // open leaves the page usable but empty, with a preferred height of 0.
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (hWnd) {
        auto spTree = MakeVXWnd<CPagePlaylistsTree>(*this);
        spTree->SetLibrary(GetPane().GetOwner().GetFiles().GetDatabase());
        if (spTree->CreateTree(VXWndRef::FromWnd(this)))
            m_spTree = std::move(spTree);
    }
    return hWnd;
}

bool CActionWindowPagePlaylists::Destroy()
{
    // The tree goes before its parent window, and it holds a reference to this page.
    m_spTree.reset();
    return CActionWindowPageBase::Destroy();
}

int CActionWindowPagePlaylists::Update(int /*nReason*/)
{
    RefreshChecks();
    return 1;
}

void CActionWindowPagePlaylists::RefreshChecks()
{
    if (!m_spTree)
        return;
    CPlaylistCheckStates states;
    // Without a playlists database the states stay empty and are still handed over.
    if (CPlaylistsExDB* pPlaylists = m_spTree->GetPlaylists())
        ComputePlaylistCheckStates(*pPlaylists, GetPane().GetOwner().GetFiles(), states);
    m_spTree->SetCheckStates(states);
}

void CActionWindowPagePlaylists::OnTreeContentChanged()
{
    // m_treeSize holds the height last given to the pane, so a change that leaves the height alone
    // causes no layout.
    if (m_spTree && m_spTree->GetIdealSize().cy != m_treeSize.cy)
        GetPane().RelayoutIfExpanded();
}

int CActionWindowPagePlaylists::GetPreferredHeight()
{
    if (!m_spTree)
        return 0;
    const VXSize size = m_spTree->GetIdealSize();
    m_treeSize = SIZE{size.cx, size.cy};
    return size.cy;
}

void CActionWindowPagePlaylists::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Playlists");
}

void CActionWindowPagePlaylists::LayoutChildren(VXLayoutRect& area)
{
    if (!m_spTree)
        return;
    const VXRect rc = area.GetArea(0);
    ::MoveWindow(m_spTree->GetHwnd(), rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    ::ShowWindow(m_spTree->GetHwnd(), SW_SHOWNA);
    m_spTree->InvalidateRect(nullptr, true);
}

LRESULT CActionWindowPagePlaylists::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == kTreeNoticePlaylistAdded && m_spTree) {
        m_spTree->Refill();
        RefreshChecks();
    }
    return CActionWindowPageBase::OnHVCommand(wParam, lParam);
}
