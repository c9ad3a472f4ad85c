/*
 * Describes one level of the full-screen menu: its kind, the path shown, the path in the view tree
 * and, for some files levels, a file list of its own. The setters call Reset and then fill these
 * in; SetView also resolves the paths against the theme's view tree and may turn a view into a
 * files level. Apart from that, m_state carries the place in the list and the buttons from
 * SaveListState to RestoreListState, and settings go to the view's scheme or, without one, to the
 * "Divanta" settings key.
 */
#include "ui/fullscreen/DivantaMenuItem.h"

#include "core/NumberText.h"
#include "library/databases/LibraryTreeNode.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"

namespace {

constexpr char16_t kListState[] = u"List";

// Whether the first element is the product text; never for an empty text.
bool FirstIs(const CWStringArray& astrPath, int nProductText)
{
    const CWString strText = GetProductText(nProductText);
    return !astrPath.IsEmpty() && strText.IsNotEmpty() && astrPath[0] == strText;
}

// Whether the node's children are folders of the files' locations.
bool IsFolderLevel(CLibraryTreeNode& node)
{
    CBrowserPath* pPath = node.GetBrowserPath();
    const CBrowserCategory* pCategory = pPath ? pPath->GetCurrentCategory() : nullptr;
    return pCategory && pCategory->GetKind() == BROWSER_CATEGORY_LOCATION;
}

} // namespace

CDivantaMenuItem::CDivantaMenuItem() = default;

CDivantaMenuItem::~CDivantaMenuItem() = default;

// The files are copied, since each item owns its list, while the theme pointer is shared. The
// saved list state comes along too.
void CDivantaMenuItem::CopyFrom(const CDivantaMenuItem& other)
{
    m_spFiles = other.m_spFiles ? std::make_unique<CMediaInfoArray>(*other.m_spFiles) : nullptr;
    m_pTheme = other.m_pTheme;
    m_astrTreePath = other.m_astrTreePath;
    m_astrCaptions[0] = other.m_astrCaptions[0];
    m_astrCaptions[1] = other.m_astrCaptions[1];
    m_strValue = other.m_strValue;
    m_nPluginIndex = other.m_nPluginIndex;
    m_state = other.m_state;
    m_nKind = other.m_nKind;
    m_astrPath = other.m_astrPath;
}

// Leaves m_pTheme and m_state alone: SetView needs the theme right afterwards. The setters copy
// their arguments only after this call, so a caller must not pass them this item's own arrays.
int CDivantaMenuItem::Reset()
{
    m_nKind = eDivantaItemHome;
    m_astrPath.RemoveAll();
    m_astrTreePath.RemoveAll();
    m_astrCaptions[0].Empty();
    m_astrCaptions[1].Empty();
    m_strValue.Empty();
    m_nPluginIndex = -1;
    m_spFiles.reset();
    return 1;
}

int CDivantaMenuItem::SetPath(int nKind, const CWStringArray& astrPath)
{
    Reset();
    if (nKind == eDivantaItemView)
        return SetView(astrPath, astrPath);
    m_nKind = nKind;
    m_astrPath = astrPath;
    return 1;
}

int CDivantaMenuItem::SetView(const CWStringArray& astrPath, const CWStringArray& astrTreePath)
{
    Reset();
    m_nKind = eDivantaItemView;
    m_astrPath = astrPath;
    m_astrTreePath = astrTreePath;
    CDivantaViewTree* pViews = m_pTheme ? m_pTheme->GetOptions().GetViewTree() : nullptr;
    if (!pViews)
        return 1;
    int bLeaf = 0;
    int bReplaced = 0;
    (void)pViews->ResolveMenuPath(m_astrTreePath, m_astrPath, bLeaf, bReplaced);
    // Tested on the tree path once it is resolved. Playing Now stays a view even without children,
    // since the leaf test at the end is not reached.
    if (IsPlayingNowView())
        return 1;
    std::unique_ptr<CLibraryTreeNode> spNode = pViews->MakeNode(m_astrTreePath);
    // A folder view starts at the first folder that offers a choice: the folders above the
    // library's files are one way down.
    while (!bLeaf && spNode && IsFolderLevel(*spNode) && spNode->GetChildCount() == 1) {
        std::unique_ptr<CLibraryTreeNode> spChild = spNode->GetChild(0);
        if (!spChild)
            break;
        // The shown path grows by one name while the tree path is replaced whole, as the two may
        // differ. If the only child is "D:", its only child "Music" and that holds three folders,
        // both names are added and the loop stops at "Music".
        m_astrPath.Add(spChild->GetName());
        m_astrTreePath = spChild->GetNames();
        spNode = std::move(spChild);
    }
    // A missing node without the leaf flag leaves the kind a view.
    if (bLeaf || (spNode && spNode->GetChildCount() == 0))
        m_nKind = eDivantaItemFiles;
    return 1;
}

int CDivantaMenuItem::SetFiles(const CWStringArray& astrPath, const CWStringArray& astrTreePath)
{
    // The whole path is compared, so a longer one that merely starts with Playing Now still
    // becomes a files level.
    if (astrPath.Join(u"\\") == GetProductText(kDivantaPlayingNowText)) {
        CWStringArray astrPlayingNow;
        astrPlayingNow.Add(GetProductText(kDivantaPlayingNowText));
        return SetPath(eDivantaItemView, astrPlayingNow);
    }
    Reset();
    m_nKind = eDivantaItemFiles;
    m_astrPath = astrPath;
    m_astrTreePath = astrTreePath;
    return 1;
}

int CDivantaMenuItem::SetFiles(const CWStringArray& astrPath, const CMediaInfoArray& files,
                               const CWStringArray& astrTreePath)
{
    (void)SetFiles(astrPath, astrTreePath);
    // Playing Now became a view in the call above and takes no files. The copy has to follow that
    // call, whose Reset would drop it.
    if (m_nKind == eDivantaItemFiles)
        m_spFiles = std::make_unique<CMediaInfoArray>(files);
    return 1;
}

CWString CDivantaMenuItem::GetName() const
{
    return m_astrPath.IsEmpty() ? CWString(u"Unknown") : m_astrPath[0];
}

CWString CDivantaMenuItem::GetPathText(bool bWithButton) const
{
    CWString strText = m_astrPath.Join(u"\\");
    if (!bWithButton || !m_pTheme)
        return strText;
    const CWString strButton = m_pTheme->GetButtonBar().GetCurrentName();
    // An empty path gives the button's name alone, without a leading backslash; "Library\Albums"
    // with a button "Play" gives "Library\Albums\Play".
    return m_astrPath.IsEmpty() ? strButton : strText + u"\\" + strButton;
}

int CDivantaMenuItem::SaveListState(bool bPlayingNowToo)
{
    if (!m_pTheme)
        return 1;
    if (CDivantaMenuList* pList = m_pTheme->FindMenuList())
        m_state.SetString(kListState, pList->GetListState());
    m_state.SetString(u"Buttons", m_pTheme->GetButtonBar().GetStateText());
    // Drops the list state just stored, so that RestoreListState hands the Playing Now list an
    // empty text.
    if (bPlayingNowToo && IsPlayingNowView())
        (void)m_state.Remove(kListState);
    return 1;
}

int CDivantaMenuItem::RestoreListState()
{
    if (!m_pTheme)
        return 1;
    CDivantaMenuList* pList = m_pTheme->FindMenuList();
    const CWString strState = m_state.GetString(kListState);
    // A level never left keeps the place its filling gave it.
    if (pList && (strState.IsNotEmpty() || IsPlayingNowView()))
        pList->SetListState(strState);
    m_pTheme->GetButtonBar().SetStateText(m_state.GetString(u"Buttons"));
    return 1;
}

CRefPtr<CBrowserScheme> CDivantaMenuItem::FindViewScheme() const
{
    CDivantaViewTree* pViews = m_pTheme ? m_pTheme->GetOptions().GetViewTree() : nullptr;
    const std::unique_ptr<CLibraryTreeNode> spNode = pViews ? pViews->MakeNode(m_astrTreePath) : nullptr;
    CBrowserPath* pPath = spNode ? spNode->GetBrowserPath() : nullptr;
    // pPath can be set only when pViews is, so the tree needs no test here. A break anywhere in
    // the chain gives a null scheme.
    return pPath ? pViews->GetDatabase().GetScheme(pPath->GetSchemeNodeID()) : CRefPtr<CBrowserScheme>();
}

// The scheme keeps texts but the settings key keeps numbers: there a default of "3" is parsed to 3
// and the number read is turned back into text. If the key does not open, the default comes back
// unchanged.
CWString CDivantaMenuItem::GetSetting(const CWString& strKey, const CWString& strDefault) const
{
    if (const CRefPtr<CBrowserScheme> spScheme = FindViewScheme())
        return spScheme->GetProperties().GetString(DivantaSettingName(strKey), strDefault);
    CSettingsKey key;
    if (!OpenSettingsKey(u"Divanta", key))
        return strDefault;
    return IntToText(key.ReadInt(strKey, ParseLeadingInt(strDefault.View())));
}

void CDivantaMenuItem::SetSetting(const CWString& strKey, const CWString& strValue) const
{
    // A scheme is found only through the theme and its view tree, so both are used below without a
    // test.
    if (const CRefPtr<CBrowserScheme> spScheme = FindViewScheme()) {
        spScheme->GetProperties().SetString(DivantaSettingName(strKey), strValue);
        // Written with the tree as the interface closes.
        m_pTheme->GetOptions().GetViewTree()->GetDatabase().SetDirty(true);
        return;
    }
    CSettingsKey key;
    if (OpenSettingsKey(u"Divanta", key))
        (void)key.WriteInt(strKey, ParseLeadingInt(strValue.View()));
}

// Asks the tree path, where the tests below ask the shown one. SetPath leaves the tree path empty
// for kinds other than a view, so those answer false.
bool CDivantaMenuItem::IsPlayingNowView() const
{
    return FirstIs(m_astrTreePath, kDivantaPlayingNowText);
}

bool CDivantaMenuItem::IsTelevisionItem() const
{
    return FirstIs(m_astrPath, kDivantaTelevisionText);
}

bool CDivantaMenuItem::IsLibraryView() const
{
    return FirstIs(m_astrPath, kDivantaLibraryText);
}

bool CDivantaMenuItem::IsPlaylistsView() const
{
    return FirstIs(m_astrPath, kDivantaPlaylistsText);
}

// Both paths count: the shown one may start with the library while the tree path starts with
// Playing Now, which rules the item out.
bool CDivantaMenuItem::IsBrowsableCategory() const
{
    return (IsLibraryView() || IsPlaylistsView()) && !IsPlayingNowView() && m_nKind != eDivantaItemFiles;
}

// False for the home level as Reset leaves it, since its path is empty.
bool CDivantaMenuItem::SupportsViewStyles() const
{
    return !m_astrPath.IsEmpty() && m_nKind != eDivantaItemWebPage && m_nKind != eDivantaItemSearch;
}
