/*
 * Shows the installed plug-ins as a tree of categories, with a settings page or an explaining
 * panel beside it, and lets the user add and remove plug-ins. FillTree rebuilds the tree from the
 * settings and the plug-in hosts: names are first queued per category, then sorted and inserted. A
 * selection change replaces the page or panel through OnSelChanged. Adding and uninstalling end in
 * a new FillTree, since the tree keeps no link to the settings. Category texts tie the parts
 * together: the same strings pick the root, the page, the panel text and the settings key.
 */
#include "automation/plugins/PluginManagerDlg.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/ToolsCore.h"
#include "automation/plugins/ClassicPlugins.h"
#include "automation/plugins/ComRegistration.h"
#include "automation/plugins/GirderHost.h"
#include "automation/plugins/InterfacePluginHost.h"
#include "automation/plugins/PluginInstall.h"
#include "automation/plugins/PluginPages.h"
#include "automation/plugins/RemoteControlHost.h"
#include "core/CharCase.h"
#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IEncoder.h"
#include "system/net/HelpTopics.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/handlers/HandlerServices.h"

namespace {

constexpr int kRemotePluginsOption = 17;
constexpr int kDivantaOption = 11;
// Window class of the category panel, registered by CPluginCategoryPanel::Create when it is not
// known yet.
constexpr char16_t kPanelClass[] = u"Vantrel Control Class";
constexpr int kPanelTitleHeight = 24;
// Space between the tree's right edge and the page or panel beside it.
constexpr int kPageGap = 10;

// What a category root explains: its title and its text, piece by piece.
struct SCategoryText {
    const char16_t* pszCategory;
    const char16_t* pszTitle;
    // Each piece is translated on its own and the results are joined, so changing a piece also
    // changes the text its translation is looked up by.
    std::initializer_list<const char16_t*> aPieces;
};

// The first field has to equal the root's text in FillTree, because ShowCategoryPanel compares the
// two exactly. A root without an entry here shows no panel.
const SCategoryText kCategoryTexts[] = {
    {u"Handheld",
     u"Handheld Plug-ins",
     {u"Handheld plug-ins allow you to organize and transfer media files to your handheld player.\r\n\r\n",
      u"To install a handheld plug-in, click on \"Download Plug-ins\" below and download the correct plug-in for your "
      u"hardware device."}},
    {u"Input",
     u"Input Plug-ins",
     {u"Input plug-ins allow playback of certain types of media files.  Numerous plug-ins are included with this "
      u"program that allow support for the most popular audio formats, including MP3, WMA and WAV.\r\n\r\n",
      u"You will be automatically prompted to download an input plug-in if it is not installed.  You can also click "
      u"on the \"Download Plug-ins\" below and select any plug-in to install."}},
    {u"Output",
     u"Output Plug-ins",
     {u"Output plug-ins allow sound to be output in different ways -- like to the soundcard or to disk.\r\n\r\n",
      u"To install an output plug-in, click on \"Download Plug-ins\" below and download the plug-in you want."}},
    {u"DSP",
     u"DSP Plug-ins",
     {u"DSP plug-ins allow you to enhance the audio coming out of your speakers with 3D audio, bass boost and "
      u"more.\r\n\r\n",
      u"To install a DSP plug-in, click on \"Download Plug-ins\" below and download the plug-in you want.  Then "
      u"explore the Sonwerk to enable, disable, or configure your DSP plug-ins. (Menu > Player > Playback Options > "
      u"Sonwerk...)"}},
    {u"Display",
     u"Display Plug-ins",
     {u"Display plug-ins display interesting things like animated graphics (visualizations) or informative webpages "
      u"(Track Info) during playback.\r\n\r\n",
      u"To install a display plug-in, click on \"Download Plug-ins\" below and download the plug-in you want."}},
    {u"Interface",
     u"Interface Plug-ins",
     {u"Interface plug-ins extend the functionality of the player.  These add-on software components can be anything "
      u"from sleep timers to complex visualizations.\r\n\r\n",
      u"To install an interface plug-in, click on \"Download Plug-ins\" below and download the plug-in of your "
      u"choice."}},
    {u"Store", u"Stores", {u"Stores are web portals for purchasing music, videos, and other media."}},
    {u"Encoder",
     u"Encoder Plug-ins",
     {u"Encoder plug-ins are used to convert audio CD's or other media files to a different audio format e.g.  MP3, "
      u"WMA or WAV.\r\n\r\n",
      u"To install an encoder plug-in, click on \"Download Plug-ins\" below and download the encoder you want."}},
    {u"Remotes",
     u"Remote Control Plug-ins",
     {u"Remote control plug-ins allow you to control the application from a distance with specific remote control "
      u"hardware devices.  Only one of these plug-ins can run at a time.\r\n\r\n",
      u"To install a plug-in for your remote, click on \"Download Plug-ins\" below and choose the plug-in for your "
      u"remote device."}},
    {u"Store", u"Stores", {u"Stores are web portals for purchasing music, videos, and other media."}},
    {u"Divanta",
     u"Divanta Plug-ins",
     {u"Divanta plug-ins extend the functionality of Divanta.\r\n\r\n",
      u"To install a Divanta plug-in, click on \"Download Plug-ins\" below and download the plug-in of your "
      u"choice.\r\n\r\n",
      u"Divanta plug-ins are configured in Options > Divanta."}},
};

CInterfacePluginHost* ManagerInterfaceHost()
{
    CHVToolsCore* pTools = GetToolsCore();
    // The cast holds only while the registered creator of the interface host makes a
    // CInterfacePluginHost. The result is null without a tools core or without a host, and the
    // callers test for that.
    return pTools ? static_cast<CInterfacePluginHost*>(pTools->GetInterfacePlugins()) : nullptr;
}

// Only a product with remote controls takes Girder libraries; the library is freed at once.
bool InstallGirderPlugin(const CWString& strPath)
{
    // The product option is tested first, so without remote controls the library is not tried at
    // all.
    if (!GetProductOption(kRemotePluginsOption))
        return false;
    GirderLibrary library;
    return RegisterGirderPlugin(library, strPath) == 1;
}

// The text must be that of a tree root, such as "Remotes", and not a settings key such as
// "RemoteControl". An unknown category gives null, and the caller then shows no page.
std::unique_ptr<CPluginPage> MakePage(const CWString& strCategory)
{
    if (strCategory == u"Interface")
        return std::make_unique<CPluginsInterfaceDlg>();
    if (strCategory == u"Remotes")
        return std::make_unique<CPluginsRemoteDlg>();
    if (strCategory == u"Input")
        return std::make_unique<CPluginsInputDlg>();
    if (strCategory == u"DSP")
        return std::make_unique<CPluginsDSPDlg>();
    if (strCategory == u"Handheld")
        return std::make_unique<CPluginsHandheldDlg>();
    if (strCategory == u"Output")
        return std::make_unique<CPluginsOutputDlg>();
    if (strCategory == u"Display")
        return std::make_unique<CPluginsDisplayDlg>();
    if (strCategory == u"Encoder")
        return std::make_unique<CPluginsEncoderDlg>();
    if (strCategory == u"Divanta")
        return std::make_unique<CPluginsDivantaDlg>();
    if (strCategory == u"Store")
        return std::make_unique<CPluginsStoreDlg>();
    return nullptr;
}

} // namespace

// The window goes first, taking the title control that uses the font with it. WM_SETFONT does not
// hand over ownership, so the font made in Create is deleted here, while the body's font belongs
// to the dialog and is left alone.
CPluginCategoryPanel::~CPluginCategoryPanel()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    if (m_hTitleFont)
        ::DeleteObject(m_hTitleFont);
}

// Builds the panel hidden, with a title line above a body that fills the rest, and leaves showing
// it to the caller. It returns false only when the panel window itself could not be made.
bool CPluginCategoryPanel::Create(HWND hManager, const RECT& rc, const CWString& strTitle, const CWString& strBody)
{
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(nullptr, kPanelClass, &windowClass)) {
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = kPanelClass;
        RegisterClassExW(&windowClass);
    }
    const int nWidth = rc.right - rc.left;
    const int nHeight = rc.bottom - rc.top;
    m_hWnd = CreateWindowExW(0, kPanelClass, u"", WS_CHILD, rc.left, rc.top, nWidth, nHeight, hManager, nullptr,
                             nullptr, nullptr);
    if (!m_hWnd)
        return false;
    const auto hFont = reinterpret_cast<HFONT>(::SendMessageW(hManager, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    if (hFont && ::GetObjectW(hFont, sizeof(font), &font) > 0) {
        // The title uses the dialog's font enlarged by half and made heavier: height -12 becomes
        // -18 and weight 400 becomes 700. A weight of 600 would give 1050 and is capped at 1000,
        // the top of the weight range, while an unset weight becomes bold. If the dialog has no
        // font to read, the title falls back to the body's font.
        font.lfHeight = font.lfHeight * 3 / 2;
        font.lfWeight = std::min(font.lfWeight > 0 ? font.lfWeight * 7 / 4 : FW_BOLD, 1000);
        m_hTitleFont = ::CreateFontIndirectW(&font);
    }
    m_hTitle = CreateWindowExW(0, u"Static", strTitle.GetString(), WS_CHILD | WS_VISIBLE, 0, 0, nWidth,
                               kPanelTitleHeight, m_hWnd, nullptr, nullptr, nullptr);
    m_hBody = CreateWindowExW(0, u"Static", strBody.GetString(), WS_CHILD | WS_VISIBLE, 0, kPanelTitleHeight, nWidth,
                              nHeight - kPanelTitleHeight, m_hWnd, nullptr, nullptr, nullptr);
    ::SendMessageW(m_hTitle, WM_SETFONT, reinterpret_cast<WPARAM>(m_hTitleFont ? m_hTitleFont : hFont), FALSE);
    ::SendMessageW(m_hBody, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    return true;
}

CPluginManagerDlg::CPluginManagerDlg() = default;

// Covers an object deleted while its window still exists.
CPluginManagerDlg::~CPluginManagerDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

// Returns false with nothing shown when the dialog could not be created. ShowModelessTool receives
// this call as its creating step.
bool CPluginManagerDlg::CreateModeless(CWnd* pParent)
{
    if (!Create(kPluginManagerDlgId, pParent))
        return false;
    ::ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

HWND CPluginManagerDlg::Tree() const
{
    return ::GetDlgItem(m_hWnd, kPluginTreeId);
}

BOOL CPluginManagerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LogLine(eLogGeneral, u"CPluginManagerDlg::OnInitDialog", u"Plug-in Manager shown");
    SetWindowText(Translate(u"Plug-in Manager").GetString());
    // WM_DESTROY sets this flag, so it is reset for each new window; left set, it would make
    // OnSelChanged ignore the selection.
    m_bClosing = false;
    // The tree is set up before FillTree sends items to it.
    if (m_tree.SubclassDlgItem(kPluginTreeId, this))
        m_tree.Initialize(FALSE);
    // Paired with UnregisterWindow in the WM_DESTROY handling.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(m_hWnd);
    FillTree();
    return TRUE;
}

// Returns the new item's handle, or null when the tree refused it. The tree copies the text during
// the call, so strText need not outlive it, and the const_cast is only there because the structure
// is also used for reading.
HTREEITEM CPluginManagerDlg::InsertItem(HTREEITEM hParent, const CWString& strText, int nImage, HTREEITEM hAfter)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = hAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPWSTR>(strText.GetString());
    insert.item.iImage = nImage;
    // The same image for both states keeps the icon from changing when the item is selected.
    insert.item.iSelectedImage = nImage;
    return reinterpret_cast<HTREEITEM>(::SendMessageW(Tree(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

CWString CPluginManagerDlg::GetItemText(HTREEITEM hItem) const
{
    // Holds 511 characters and the terminator; a longer text comes back cut. A failed read gives
    // an empty string, as the buffer starts zeroed.
    char16_t szText[512] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = szText;
    item.cchTextMax = 512;
    ::SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return CWString(szText);
}

HTREEITEM CPluginManagerDlg::GetParentItem(HTREEITEM hItem) const
{
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(hItem)));
}

// Looks at one level only: the direct children of hParent, or the roots when it is null. Case is
// ignored and the first match wins; null means no match.
HTREEITEM CPluginManagerDlg::FindChildItem(HTREEITEM hParent, const CWString& strName) const
{
    const HWND hTree = Tree();
    auto hItem = reinterpret_cast<HTREEITEM>(
        hParent ? ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(hParent))
                : ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    while (hItem) {
        if (GetItemText(hItem).CompareNoCase(strName.GetString()) == 0)
            return hItem;
        hItem = reinterpret_cast<HTREEITEM>(
            ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(hItem)));
    }
    return nullptr;
}

// Only queues the name; InsertPendingItems puts it into the tree. A name whose category has no
// root is dropped, which is the case for categories the product options leave out.
void CPluginManagerDlg::AddPluginItem(const CWString& strName, const CWString& strCategory, int nImage)
{
    if (strName.IsEmpty())
        return;
    CWString strRoot = strCategory;
    strRoot.MakeLower();
    const auto itRoot = m_mapRoots.find(strRoot);
    if (itRoot == m_mapRoots.end())
        return;
    const HTREEITEM hRoot = itRoot->second;
    // The names added under each root in this fill, any case: no scan of the tree per name.
    CWString strKey = strName;
    strKey.MakeLower();
    // The first spelling wins: after "Foo", a later "foo" under the same root is dropped. The set
    // outlives a flush of the queue, so names already in the tree are still recognised.
    if (!m_mapAdded[hRoot].insert(strKey).second)
        return;
    m_mapPending[hRoot].emplace_back(strName, nImage);
}

// Empties the queue into the tree. It can run more than once in a fill, because AddRemotePlugins
// needs its items early, and clearing the queue at the end keeps the later call from inserting
// them again.
void CPluginManagerDlg::InsertPendingItems()
{
    const HWND hTree = Tree();
    for (auto& [hRoot, aItems] : m_mapPending) {
        // In the order sorted insertion gives; a root that has children already sorts each in.
        const bool bEmpty = ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(hRoot)) == 0;
        // Sorting here allows plain appending to an empty root, so the tree need not search for
        // each item's place.
        std::stable_sort(aItems.begin(), aItems.end(), [](const auto& a, const auto& b) {
            return CompareNoCaseUnits(a.first.View(), b.first.View()) < 0;
        });
        for (const auto& [strName, nImage] : aItems)
            (void)InsertItem(hRoot, strName, nImage, bEmpty ? TVI_LAST : TVI_SORT);
    }
    m_mapPending.clear();
}

// Gives the plug-in strActive image 7 and the other remotes image 6; with bActive false they all
// get 6. It works on items already in the tree, so queued names have to be inserted first. Without
// a "Remotes" root it does nothing.
void CPluginManagerDlg::SetActivePluginImages(const CWString& strActive, bool bActive)
{
    const HWND hTree = Tree();
    const HTREEITEM hRoot = FindChildItem(nullptr, u"Remotes");
    if (!hRoot)
        return;
    auto hItem = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(hRoot)));
    for (; hItem; hItem = reinterpret_cast<HTREEITEM>(
                      ::SendMessageW(hTree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(hItem)))) {
        TVITEMW item{};
        item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        item.hItem = hItem;
        item.iImage = item.iSelectedImage = bActive && GetItemText(hItem) == strActive ? 7 : 6;
        ::SendMessageW(hTree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// Rebuilds the whole tree in a fixed order: empty it, make the roots, queue the names, insert
// them. Roots come first because AddPluginItem drops names that have none. Redrawing is off
// meanwhile, so it has to be switched on again on the way out, and an early return in between
// would leave the tree frozen.
void CPluginManagerDlg::FillTree()
{
    // The selection is cleared before the items are deleted. If an item was selected, this reaches
    // OnSelChanged with no item, which removes the page and disables the uninstall button while
    // the old items still exist.
    const HWND hTree = Tree();
    ::SendMessageW(hTree, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, 0);
    ::SendMessageW(hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // These maps are keyed by or hold item handles, which are no longer valid once the tree is
    // emptied.
    m_mapAdded.clear();
    m_mapRoots.clear();
    m_mapPending.clear();
    const bool bInterface = GetProductOption(kInterfacePluginsOption);
    const bool bRemotes = GetProductOption(kRemotePluginsOption);
    const bool bDivanta = GetProductOption(kDivantaOption);
    const auto insertRoot = [this](const char16_t* pszText, int nImage) {
        // The lower-case key matches the one AddPluginItem builds, so a category is found in any
        // case. A root that could not be inserted is not recorded, and its plug-ins are then left
        // out.
        CWString strKey = pszText;
        strKey.MakeLower();
        if (const HTREEITEM hRoot = InsertItem(TVI_ROOT, pszText, nImage))
            m_mapRoots.emplace(strKey, hRoot);
    };
    if (bInterface)
        insertRoot(u"Interface", 8);
    insertRoot(u"Input", 1);
    insertRoot(u"Output", 1);
    insertRoot(u"Display", 4);
    insertRoot(u"Handheld", 0);
    insertRoot(u"Encoder", 5);
    if (bRemotes)
        insertRoot(u"Remotes", 6);
    insertRoot(u"DSP", 2);
    if (bDivanta)
        insertRoot(u"Divanta", 1);
    CHVToolsCore* pTools = GetToolsCore();
    CWStringArray aStores;
    if (CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr)
        pStores->GetStoreNames(aStores, false);
    // Stores get a root only when there is at least one, while the other roots appear even when
    // empty.
    if (aStores.GetCount() > 0) {
        insertRoot(u"Store", 8);
        AddStores(aStores);
    }

    if (bInterface)
        AddInterfacePlugins();
    AddCategoryPlugins(u"Handheld", u"Handheld", kHandheldPluginVersion, false, 0);
    AddInputPlugins();
    AddCategoryPlugins(u"Output", u"Output", 1, false, 1);
    AddCategoryPlugins(u"DSP", u"DSP", 1, true, 2);
    AddCategoryPlugins(u"Display", u"Display", 2, true, 4);
    // Encoders are registered, and loaded, only with the encoder interface's version.
    AddCategoryPlugins(u"Encoders", u"Encoder", kEncoderInterfaceVersion, true, 5);
    if (bRemotes)
        AddRemotePlugins();
    if (bDivanta)
        AddCategoryPlugins(u"Divanta", u"Divanta", kDivantaPluginVersion, false, 1);
    // Last step of the queueing: names added after this point would not show until another flush.
    InsertPendingItems();
    ::SendMessageW(hTree, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(hTree, nullptr, TRUE);
}

// strKey names the settings category and strRoot the tree root; they differ for encoders
// ("Encoders" under "Encoder") and remotes ("RemoteControl" under "Remotes"). A listed name
// appears only when OpenPluginKey returns its key for nVersion.
void CPluginManagerDlg::AddCategoryPlugins(const CWString& strKey, const CWString& strRoot, int nVersion, bool bMerge,
                                           int nImage)
{
    CWStringArray aNames;
    LoadPluginList(strKey, aNames, bMerge);
    for (int i = 0; i < aNames.GetCount(); ++i) {
        if (OpenPluginKey(strKey, aNames[i], nVersion))
            AddPluginItem(aNames[i], strRoot, nImage);
    }
}

void CPluginManagerDlg::AddInputPlugins()
{
    CWStringArray aNames;
    LoadPluginList(u"Input", aNames, false);
    for (int i = 0; i < aNames.GetCount(); ++i) {
        // Input plug-ins show their "Name" value and not the name of their key. An entry with an
        // empty value is dropped by AddPluginItem, and two entries with the same value share one
        // item.
        if (std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(u"Input", aNames[i], 2))
            AddPluginItem(spKey->ReadString(u"Name"), u"Input", 1);
    }
}

void CPluginManagerDlg::AddStores(const CWStringArray& aNames)
{
    for (int i = 0; i < aNames.GetCount(); ++i)
        AddPluginItem(aNames[i], u"Store", 8);
}

void CPluginManagerDlg::AddInterfacePlugins()
{
    CInterfacePluginHost* pHost = ManagerInterfaceHost();
    if (!pHost)
        return;
    // All three filters are off, so switched-off plug-ins are listed too and can be configured or
    // removed.
    CWStringArray aNames;
    (void)pHost->GetPluginList(aNames, false, false, false);
    for (int i = 0; i < aNames.GetCount(); ++i)
        AddPluginItem(aNames[i], u"Interface", 8);
}

void CPluginManagerDlg::AddRemotePlugins()
{
    // The names must be in the tree before the active one can be marked, so this method flushes
    // the queue itself instead of leaving it to FillTree. That flush also inserts what other
    // categories have queued so far.
    AddCategoryPlugins(u"RemoteControl", u"Remotes", 2, true, 6);
    CSettingsKey key;
    const CWString strActive = OpenSettingsKey(kRemoteControlKey, key) ? key.ReadString(kActiveRemotePluginSetting)
                                                                       : CWString();
    // The recorded plug-in is marked while the host has it selected.
    InsertPendingItems();
    CRCPluginsZN* pHost = GetRemoteControlHost();
    if (strActive.IsNotEmpty())
        SetActivePluginImages(strActive, pHost && pHost->IsPluginSelected(strActive));
}

// Leaves neither a page nor a panel and may be called when there is none. The page's window is
// destroyed before its object; the panel destroys its window in its own destructor.
void CPluginManagerDlg::DestroyPage()
{
    if (m_spPage) {
        if (m_spPage->GetSafeHwnd())
            m_spPage->DestroyWindow();
        m_spPage.reset();
    }
    m_spPanel.reset();
}

// Handles a new selection, or none when hItem is null. The old page or panel goes first in each
// case, since its successor takes the same place. A category root gets the explaining panel, a
// plug-in its settings page.
void CPluginManagerDlg::OnSelChanged(HTREEITEM hItem)
{
    if (m_bClosing)
        return;
    DestroyPage();
    // The tree's screen rectangle is turned into dialog coordinates, in which child windows are
    // placed. The count of 2 covers the rectangle's two corners.
    RECT rcTree{};
    ::GetWindowRect(Tree(), &rcTree);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rcTree), 2);
    if (!hItem) {
        ::EnableWindow(::GetDlgItem(m_hWnd, kPluginUninstallId), FALSE);
        return;
    }
    const CWString strText = GetItemText(hItem);
    const HTREEITEM hParent = GetParentItem(hItem);
    // A root is its own category. The uninstall button is enabled only for an item below a root
    // that is not one of the system's plug-ins.
    const CWString strCategory = hParent ? GetItemText(hParent) : strText;
    ::EnableWindow(::GetDlgItem(m_hWnd, kPluginUninstallId), hParent && !IsSystemPlugin(strText));
    if (strText == strCategory) {
        ShowCategoryPanel(strCategory, rcTree);
        return;
    }
    m_spPage = MakePage(strCategory);
    if (!m_spPage)
        return;
    // The name is set before the page is created, so it is already there while the page builds its
    // window. A page that fails to be created is dropped, leaving the space empty.
    m_spPage->SetPluginName(strText);
    if (!m_spPage->CreatePage(this)) {
        m_spPage.reset();
        return;
    }
    // The page keeps its own size, as SWP_NOSIZE makes the zero width and height count for
    // nothing. It sits level with the tree's top: a tree ending at 200 puts the page at 210.
    LogLine(eLogGeneral, u"CPluginManagerDlg::OnSelChanged", u"Page of %s: %s", strCategory, strText);
    ::SetWindowPos(m_spPage->GetSafeHwnd(), nullptr, rcTree.right + kPageGap, rcTree.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(m_spPage->GetSafeHwnd(), SW_SHOW);
}

// Fills the space from the tree to the right edge of the help button, as high as the tree. With
// the tree ending at 200 and the button at 600, the panel starts at 210 and is 390 wide.
void CPluginManagerDlg::ShowCategoryPanel(const CWString& strCategory, const RECT& rcTree)
{
    const SCategoryText* pText = nullptr;
    for (const SCategoryText& text : kCategoryTexts) {
        if (strCategory == text.pszCategory)
            pText = &text;
    }
    if (!pText)
        return;
    CWString strBody;
    for (const char16_t* pszPiece : pText->aPieces)
        strBody += Translate(pszPiece);
    RECT rcHelp{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kPluginHelpId), &rcHelp);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rcHelp), 2);
    auto spPanel = std::make_unique<CPluginCategoryPanel>();
    const RECT rcPanel{rcTree.right + kPageGap, rcTree.top, rcHelp.right, rcTree.bottom};
    // The panel becomes a member only after it was made, so m_spPanel does not hold one without a
    // window; a failed one is destroyed on return.
    if (!spPanel->Create(m_hWnd, rcPanel, Translate(pText->pszTitle), strBody))
        return;
    ::ShowWindow(spPanel->GetHwnd(), SW_SHOW);
    m_spPanel = std::move(spPanel);
}

BOOL CPluginManagerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == UINT_PTR(kPluginTreeId) && pHeader->code == TVN_SELCHANGEDW) {
        // While the dialog is being destroyed the tree can still report selection changes. They
        // are consumed without being acted on, so no new page is made in a closing window.
        if (!m_bClosing) {
            *pResult = 0;
            OnSelChanged(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
        }
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

bool CPluginManagerDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == WM_HVCOMMAND) {
        // Only the notice that an encoder was configured is answered with 1 and refills the tree.
        // Other commands get 0, but count as handled and do not reach CDialog.
        nResult = wParam == WPARAM(kEncoderConfiguredNotification) ? 1 : 0;
        if (nResult)
            FillTree();
        return true;
    }
    if (nMessage == WM_DESTROY) {
        // The flag is set before anything is torn down, so notifications sent meanwhile find it.
        // The page goes while the dialog's window still exists, and the message then continues to
        // CDialog.
        m_bClosing = true;
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterWindow(m_hWnd);
        DestroyPage();
    }
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

// Handles the clicks on the add, uninstall and help buttons; other commands go on to CDialog.
BOOL CPluginManagerDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kPluginAddId) {
        OnAddPlugin();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kPluginUninstallId) {
        OnUninstall();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kPluginHelpId) {
        (void)OpenHelpTopic(kPluginManagerHelpTopic);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CPluginManagerDlg::OnOK()
{
    // A modeless dialog is closed by destroying its window, since EndDialog is meant for modal
    // ones. The object is let go afterwards in PostNcDestroy.
    DestroyWindow();
}

void CPluginManagerDlg::OnCancel()
{
    DestroyWindow();
}

// Lets the user pick a library and offers it to the installers in turn. Cancelling the file dialog
// changes nothing. The folder is remembered before the installation, so it is kept even when no
// installer takes the file.
void CPluginManagerDlg::OnAddPlugin()
{
    CLogScope scope(eLogGeneral, u"CPluginManagerDlg::OnAddPlugin");
    const CWString strFolder = g_PreferencesKey.ReadString(kLastPluginFolderSetting);
    CWString strPath;
    if (!ShowFileDialog(1, strPath, Translate(u"Select Plug-In File"), strFolder, u"Plug-In Files (*.so)|*.so|",
                        m_hWnd))
        return;
    // The closing slash is kept: "/a/b/c.so" has its last slash at index 4, so "/a/b/" is stored.
    // A path without a slash stores an empty folder.
    const int nSlash = strPath.ReverseFind(u'/');
    g_PreferencesKey.WriteString(kLastPluginFolderSetting, nSlash < 0 ? CWString() : strPath.Left(nSlash + 1));
    // The installers in order: the library's own registration, the input and DSP plug-ins',
    // the Girder host's.
    CPluginRegistrar installer;
    // The first installer that accepts the library ends the chain, and the later ones are not run.
    // Success is told differently by each: exactly 1 from RegisterComDll, anything but 0 from
    // RegisterClassicPlugin.
    if (RegisterComDll(strPath) == 1 || RegisterClassicPlugin(installer, strPath, 1) != 0 ||
        InstallGirderPlugin(strPath)) {
        scope.Log(u"Installed plug-in %s", strPath);
        FillTree();
        return;
    }
    scope.Log(u"No installer took %s", strPath);
    ShowMessageBox(Translate(u"Failed to install plug-in."), Translate(u"Error"));
}

// Removes the selected plug-in after a confirmation: uninstall record first, then a running
// interface plug-in is switched off, then the registration entries go and the tree is refilled.
// Files that could not be removed do not stop this; they are listed in the closing message.
void CPluginManagerDlg::OnUninstall()
{
    const auto hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!hItem) {
        ShowMessageBox(Translate(u"Please select item you want to delete."), Translate(u"Information"));
        return;
    }
    // Name and category are copied now, because the selection is cleared below and FillTree later
    // invalidates the item handles.
    const CWString strName = GetItemText(hItem);
    const HTREEITEM hParent = GetParentItem(hItem);
    const CWString strCategory = hParent ? GetItemText(hParent) : strName;
    const CWString strQuestion = CWString::FormatNew(u"Are you sure you want to delete the plug-in '%s'?", strName);
    if (AskMessageBox(strQuestion, u"Confirm Deletion", MB_YESNO, IDYES) != IDYES)
        return;
    ::SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, 0);
    // The selection has just been cleared, so the plug-in's page is already gone when its files
    // and keys are removed.
    const CWStringArray aFailed = RunUninstallRecords(strName);
    struct SCategoryKey {
        const char16_t* pszCategory;
        const char16_t* pszKey;
    };
    // Maps the root's text to the settings key, for categories whose entries are deleted from both
    // the user's and the machine-wide settings. Encoders and remotes show why it is needed: their
    // keys are "Encoders" and "RemoteControl".
    static const SCategoryKey kBothEntries[] = {{u"Handheld", u"Handheld"}, {u"DSP", u"DSP"},
                                                {u"Encoder", u"Encoders"},  {u"Remotes", u"RemoteControl"},
                                                {u"Divanta", u"Divanta"},   {u"Interface", u"Interface"},
                                                {u"Store", u"Store"}};
    // A running interface plug-in is switched off before its entry is deleted below, so it does
    // not keep running without a registration.
    if (strCategory == u"Interface" || strCategory == u"Store") {
        if (CInterfacePluginHost* pHost = ManagerInterfaceHost())
            pHost->SetPluginActive(strName, 0);
    }
    // For these two categories only the entry in the user's settings is deleted; the root's text
    // is also the key's name.
    if (strCategory == u"Display" || strCategory == u"Output") {
        CSettingsKey key;
        if (OpenSettingsKey(CWString(kPluginsKeyName) + u"\\" + strCategory, key, kSettingsCreate))
            key.DeleteSubKey(strName);
    }
    for (const SCategoryKey& entry : kBothEntries) {
        if (strCategory == entry.pszCategory)
            DeletePluginEntries(entry.pszKey, strName);
    }
    // Refilled before the message box opens, so the tree behind it no longer shows the deleted
    // entry.
    FillTree();
    if (aFailed.IsEmpty())
        ShowMessageBox(Translate(u"Plug-in was successfully deleted."), Translate(u"Information"));
    else
        ShowMessageBox(Translate(u"The plug-in was removed, but these files were left in place:") + u"\r\n" +
                           aFailed.Join(u"\r\n"),
                       Translate(u"Information"));
    (void)PostHVCommandArgs(HVC_REFRESH, 0);
}

// The window is gone at this point, and the tools core is told to let go of the dialog. The
// release stays last, as no member may be used once the object has been given up.
void CPluginManagerDlg::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (CHVToolsCore* pTools = GetToolsCore())
        (void)pTools->ReleaseModelessTool(EHVTool::PluginManager, this);
}

// Registers two things: how the tools core makes the manager, and how the command handlers open
// it. The opener casts the tool to CPluginManagerDlg, which is valid because the creator
// registered here makes exactly that type.
void InstallPluginManager()
{
    CHVToolsCore::SetToolCreator(EHVTool::PluginManager,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CPluginManagerDlg(); });
    SetHandlerToolOpener(EHandlerTool::PluginManager, [](const std::vector<SHandlerFile>&) {
        CHVToolsCore* pTools = GetToolsCore();
        auto* pDialog = pTools ? static_cast<CPluginManagerDlg*>(pTools->GetPluginManager()) : nullptr;
        // Owned by the main window, so it stays above it.
        const auto fnCreate = [pDialog] {
            const HWND hMain = GetCommandFrameWindow();
            return pDialog->CreateModeless(hMain ? CWnd::FromHandle(hMain) : nullptr);
        };
        // The null test comes first, so fnCreate, which uses pDialog unchecked, is passed on only
        // with a dialog. Without a main window the dialog is created with no parent.
        return pDialog && pTools->ShowModelessTool(EHVTool::PluginManager, pDialog, fnCreate, u"CPluginManagerDlg",
                                                   u"The Plug-in Manager could not be made");
    });
}
