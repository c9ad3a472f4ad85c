/*
 * Decides which option pages a request may show, runs the dialog for them and acts on the result.
 * A request names its pages by a bit mask; a page is listed when the mask, the registered makers
 * and its product option all allow it. RunOptionsRequest puts the request into a
 * COptionsDlgHelper, which fills the dialog, serves as its page creator and owns the page objects.
 * InstallOptionsDialog must run first, since without registered makers a request opens nothing.
 */
#include "ui/main/options/OptionsDlgHelper.h"

#include <algorithm>
#include <array>

#include "app/core/HVCore.h"
#include "platform/gdi/ImageList.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/options/EncodingPage.h"
#include "ui/main/options/FileLocationPage.h"
#include "ui/main/options/FileTypesPage.h"
#include "ui/main/options/FilterSelectionWnd.h"
#include "ui/main/options/GeneralPage.h"
#include "ui/main/options/LibraryFoldersPage.h"
#include "ui/main/options/PlaybackPage.h"
#include "ui/main/options/StartupPage.h"
#include "ui/main/options/TreeViewPage.h"

namespace {

// Table order is the order of the rows in the dialog, and a remembered page is stored as a
// position among the listed rows, so moving an entry changes what a stored number points to. A
// last value of -1 means that the page needs no product option.
constexpr std::array<SOptionsPageEntry, kOptionsPageEntryCount> kPages = {{
    {u"Burning", kOptionsPageBurning, 128, 7, 31},
    {u"Converter", kOptionsPageConverter, 373, 1, -1},
    {u"CD & DVD", kOptionsPageDisc, 16, 0, -1},
    {u"Encoding", kOptionsPageEncoding, 256, 2, -1},
    {u"File Location", kOptionsPageFileLocation, 32, 1, -1},
    {u"File Types", kOptionsPageFileTypes, 65536, 3, -1},
    {u"General", kOptionsPageGeneral, 1, 4, -1},
    {u"Handheld", kOptionsPageHandheld, 8192, 13, -1},
    {u"Library & Folders", kOptionsPageLibrary, 4096, 14, -1},
    {u"Recorder", kOptionsPageRecorder, 224, 5, -1},
    {u"Playback", kOptionsPagePlayback, 4, 9, -1},
    {u"Podcast", kOptionsPagePodcast, 32768, 15, 2},
    {u"Remote Control", kOptionsPageRemoteControl, 2048, 12, 17},
    {u"Startup", kOptionsPageStartup, 2, 6, -1},
    {u"Divanta", kOptionsPageDivanta, 16384, 11, 11},
    {u"Tree & View", kOptionsPageTreeView, 8, 8, -1},
    // Last, so that the rows above keep their places.
    {u"File Associations", kOptionsPageFileAssociations, kOptionsPageFileAssociations, 3, -1},
}};

std::map<int, OptionsPageMaker>& PageMakers()
{
    // Being a local static, the map is built on first use, so makers can be registered at any
    // point of program start.
    static std::map<int, OptionsPageMaker> s_makers;
    return s_makers;
}

// Allows one Options dialog at a time, whichever helper opens it.
bool g_bOptionsDialogOpen = false;

void SendOptionsNotice(int nCode)
{
    HVCommand command;
    command.code = nCode;
    (void)SendHVCommand(command);
}

bool IsPageListed(const SOptionsPageEntry& entry, int nPageMask)
{
    // One shared bit is enough for the mask test. With the makers of InstallOptionsDialog, mask 5
    // (1 + 4) lists General at index 0 and Playback at index 1. Podcast would need bit 32768, a
    // registered maker and product option 2.
    return (nPageMask & entry.nPageId) != 0 && PageMakers().count(entry.nCreateId) != 0 &&
           (entry.nProductOption < 0 || GetProductOption(entry.nProductOption));
}

} // namespace

const SOptionsPageEntry* GetOptionsPageEntries()
{
    return kPages.data();
}

void RegisterOptionsPage(int nCreateId, OptionsPageMaker fnMaker)
{
    // Registering an id again replaces its maker, and an empty maker takes the page out of later
    // dialogs.
    if (fnMaker)
        PageMakers()[nCreateId] = std::move(fnMaker);
    else
        PageMakers().erase(nCreateId);
}

bool IsOptionsPageRegistered(int nCreateId)
{
    return PageMakers().count(nCreateId) != 0;
}

bool OptionsMaskHasPages(int nPageMask)
{
    return std::any_of(kPages.begin(), kPages.end(),
                       [nPageMask](const SOptionsPageEntry& entry) { return IsPageListed(entry, nPageMask); });
}

COptionsDlgHelper::COptionsDlgHelper(HWND hParent, int nPageMask, const CWString& strCaption, int bRememberPage)
    : m_hParent(hParent), m_nPageMask(nPageMask), m_strCaption(strCaption), m_bRememberPage(bRememberPage)
{
}

// The page objects in m_mapPages live until the helper goes, which is after ShowOptions has
// deleted the dialog that pointed to them.
COptionsDlgHelper::~COptionsDlgHelper() = default;

bool COptionsDlgHelper::IsDialogOpen()
{
    return g_bOptionsDialogOpen;
}

void COptionsDlgHelper::FillPageList(COptionsDlg& dialog)
{
    // Uses the same test as OptionsMaskHasPages, so a mask that passed there gives at least one
    // row here.
    for (const SOptionsPageEntry& entry : kPages) {
        if (IsPageListed(entry, m_nPageMask))
            dialog.AddPage(entry.nPageId, entry.nCreateId, Translate(entry.pszName), entry.nIcon);
    }
}

// Called by VXOptionsPageInfo::GetDialog when a page is first needed. It makes the object only;
// GetDialog makes the window afterwards. Without a maker the info keeps its null pointers and the
// page has no window.
int COptionsDlgHelper::CreatePage(COptionsDlg& /*dialog*/, VXOptionsPageInfo& info)
{
    const auto it = PageMakers().find(info.createId);
    if (it == PageMakers().end())
        return 1;
    VXWndPtr<CPropertiesPageWnd> spPage = it->second(*this);
    // The info gets plain pointers, taken before the move below empties spPage. Ownership goes to
    // m_mapPages.
    info.pageWindow = spPage.get();
    info.search = spPage.get();
    // Making a page again replaces (and deletes) the previous object of its slot.
    m_mapPages[info.createId] = std::move(spPage);
    return 1;
}

CPropertiesPageWnd* COptionsDlgHelper::GetPage(int nCreateId) const
{
    const auto it = m_mapPages.find(nCreateId);
    return it == m_mapPages.end() ? nullptr : it->second.get();
}

// Picks the first page: a requested start page wins over the remembered one, which wins over index
// 0.
int COptionsDlgHelper::GetStartIndex(const COptionsDlg& dialog) const
{
    int nIndex = 0;
    if (m_bRememberPage && g_PreferencesKey.IsOpen()) {
        const int nStored = g_PreferencesKey.ReadInt(kSelectedOptionsPageSetting, 0);
        // The stored number may come from a dialog with more pages. With 2 pages listed, a stored
        // 6 falls back to 0.
        nIndex = nStored >= 0 && nStored < dialog.GetPageCount() ? nStored : 0;
    }
    if (m_nStartPage != -1) {
        for (int i = 0; i < dialog.GetPageCount(); ++i) {
            // Compares page ids, not create ids. If the requested page is not listed, the loop
            // ends and the remembered index is used.
            if (dialog.GetPageInfo(i)->pageId == m_nStartPage)
                return i;
        }
    }
    return nIndex;
}

// Returns 1 only when the dialog closed with OK, and 0 for Cancel, a failed window or a dialog
// that is already open.
int COptionsDlgHelper::ShowOptions()
{
    if (g_bOptionsDialogOpen)
        return 0;
    g_bOptionsDialogOpen = true;
    auto spDialog = MakeVXWnd<COptionsDlg>(m_strCaption, 0, VXWndRef::FromHwnd(m_hParent));
    spDialog->SetPageCreator(this);
    spDialog->EnableSearch(true);
    spDialog->SetResizable(true);
    spDialog->SetPlacementName(kOptionsPlacementName);
    const HIMAGELIST hImages = CreateOptionsPageImages();
    spDialog->SetPageImages(hImages);
    FillPageList(*spDialog);
    // The pages must be listed before this, because GetStartIndex checks the stored index against
    // their count and searches their ids.
    spDialog->SetInitialIndex(GetStartIndex(*spDialog));
    m_pDialog = spDialog.get();
    const int nResult = spDialog->RunModal(kOptionsMinWidth, kOptionsMinHeight);
    m_pDialog = nullptr;
    if (nResult == IDOK) {
        // The open flag is still set during these notices, so a handler that asks for the Options
        // dialog gets 0.
        SendOptionsNotice(HVC_NOTIFY_OPTIONS_CHANGED);
        SendOptionsNotice(HVC_REFRESH);
    }
    // The last page is remembered after Cancel too. The index must be read before spDialog is
    // reset.
    if (m_bRememberPage && g_PreferencesKey.IsOpen())
        (void)g_PreferencesKey.WriteInt(kSelectedOptionsPageSetting, spDialog->GetCurrentPageIndex());
    // The dialog goes before its images, because the page list still holds the image list handle.
    spDialog.reset();
    if (hImages)
        ImageList_Destroy(hImages);
    g_bOptionsDialogOpen = false;
    return nResult == IDOK ? 1 : 0;
}

bool RunOptionsRequest(const SOptionsRequest& request)
{
    // Pages that this program does not have yet open nothing.
    if (!OptionsMaskHasPages(request.nPageMask))
        return false;
    // The helper can live on the stack because ShowOptions returns only after the dialog has
    // closed. Its fields are filled first, as the makers read them while the dialog runs.
    COptionsDlgHelper helper(request.hParent, request.nPageMask, u"Options", request.bRememberPage ? 1 : 0);
    helper.m_nStartPage = request.nStartPage;
    helper.m_nZoneIndex = request.nZoneIndex;
    helper.m_strEncodingText = request.strEncodingText;
    helper.m_strHandheldText = request.strHandheldText;
    helper.m_bBurningFlag1 = request.bBurningFlag1;
    helper.m_bBurningFlag2 = request.bBurningFlag2;
    return helper.ShowOptions() == 1;
}

// Connects the dialog to the program. The makers registered here run later, when a page is first
// shown or searched, and read the helper's values at that time.
void InstallOptionsDialog()
{
    RegisterOptionsPage(kOptionsPageGeneral, [](const COptionsDlgHelper&) {
        // release() hands the new page from its own pointer type to the base class pointer that
        // the maker must return.
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesGeneralDlg>().release());
    });
    RegisterOptionsPage(kOptionsPageFileLocation, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesFileLocationDlg>().release());
    });
    RegisterOptionsPage(kOptionsPageEncoding, [](const COptionsDlgHelper& helper) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesEncodingDlg>(helper.m_strEncodingText).release());
    });
    RegisterOptionsPage(kOptionsPageFileTypes, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesFileTypesDlg>().release());
    });
    RegisterOptionsPage(kOptionsPagePlayback, [](const COptionsDlgHelper& helper) {
        // The zone the dialog was opened for, else the one playing now.
        const CHVPlayerCore* pCore = GetPlayerCore();
        // Zone 0 is a valid request, so only a negative index falls back to the core's current
        // zone, or to 0 when there is no core.
        const int nZone = helper.m_nZoneIndex >= 0 ? helper.m_nZoneIndex : (pCore ? pCore->GetCurrentZone() : 0);
        RegisterShippedOutputPlugin();
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesPlaybackDlg>(nZone).release());
    });
    RegisterOptionsPage(kOptionsPageStartup, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesStartupDlg>().release());
    });
    RegisterOptionsPage(kOptionsPageTreeView, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesTreeViewDlg>().release());
    });
    RegisterOptionsPage(kOptionsPageLibrary, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesLibraryFoldersDlg>().release());
    });
    // The runner and the mask check are handed over together, so a caller can find out whether a
    // mask has pages without opening the dialog.
    SetOptionsDialogRunner(&RunOptionsRequest, &OptionsMaskHasPages);
    InstallFilterSelection();
    // A remote library's songs play converted as the Library page's server conversion says.
    SPlayerZoneServices zoneServices;
    zoneServices.fnGetLibraryServerConversion = [](const CWString& strFileType, CWString& strConvertedType) {
        // A temporary page object without a window is enough to look up the conversion, so this
        // works while the Options dialog is closed.
        const SLibraryServerConversion conversion = CPropertiesLibraryFoldersDlg().GetLibraryServerConversion(
            strFileType);
        strConvertedType = conversion.strExtension;
        return conversion.MakeQuery();
    };
    AddPlayerZoneServices(std::move(zoneServices));
}
