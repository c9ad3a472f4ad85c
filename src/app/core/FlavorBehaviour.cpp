// The flavor's behaviour: burn and track-data questions, start views, start-up playback,
// playback-failure texts, store links and the default folders.

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/PlayerAccess.h"
#include "app/core/ToolsCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/KnownFolders.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// Carries out the flavor's steps that need other parts of the program: the database, player, tools
// core, message boxes and main window. Each method fetches what it needs through a global accessor
// at the time of the call and checks for null, so a missing part leads to a neutral result or a
// skipped step. Window work goes through this one shared pointer, which has to be set before the
// start views or action pages can appear. The helpers below serve both the base flavor and the
// CHVPlayerAppFlavor overrides, which add store lookups and their own failure texts.
IHVFlavorUI* s_pFlavorUI = nullptr;

// Preference: play at start-up.
constexpr int kFlavorPlayAtStartupPreference = 14;

CWString FlavorKnownFolder(int nCsidl)
{
    CWString strPath;
    // A negative result is a failure code; callers then get an empty string, never a partly filled
    // path.
    if (GetKnownFolderPath(nCsidl, strPath) < 0)
        return CWString();
    return strPath;
}

CWString FlavorLibraryFolder()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetLibraryFolder() : CWString();
}

CWString FlavorProgramName()
{
    return GetProductDisplayName();
}

// A feed's comment without its markup: tags dropped, the common entities decoded.
CWString FlavorCleanFeedMarkup(const CWString& strText)
{
    std::u16string strOut;
    const std::u16string_view sv(strText.GetString(), static_cast<size_t>(strText.GetLength()));
    bool bInTag = false;
    for (char16_t ch : sv) {
        // A ">" outside a tag is ordinary text and stays, so "1 > 0 <b>x</b>" becomes "1 > 0 x". A
        // "<" that is never closed drops everything after it.
        if (ch == u'<')
            bInTag = true;
        else if (ch == u'>' && bInTag)
            bInTag = false;
        else if (!bInTag)
            strOut += ch;
    }
    CWString strResult(strOut.c_str());
    // Decoding comes after the tags are removed, so "&lt;b&gt;" survives as the visible text
    // "<b>". "&amp;" has to stay last: "&amp;lt;" then ends as "&lt;", whereas decoding it first
    // would turn it into "<".
    const char16_t* const aEntities[][2] = {{u"&lt;", u"<"},  {u"&gt;", u">"},   {u"&quot;", u"\""},
                                            {u"&#39;", u"'"}, {u"&nbsp;", u" "}, {u"&amp;", u"&"}};
    for (const auto& entity : aEntities)
        strResult.Replace(entity[0], entity[1]);
    // Runs after decoding so that spaces made from "&nbsp;" at either end go too.
    strResult.Trim();
    return strResult;
}

// Null when there is no database, no file map or the key is -1, the value for no file; callers
// have to test the result.
CMediaFile* FlavorFileOfKey(int nKey)
{
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    return pMap && nKey != -1 ? pMap->GetFile(nKey) : nullptr;
}

} // namespace

IHVFlavorUI* GetFlavorUI()
{
    return s_pFlavorUI;
}

// Stores the bare pointer without taking ownership. The owner has to set null before destroying
// the object, or later calls would use a dead one.
void SetFlavorUI(IHVFlavorUI* pUI)
{
    s_pFlavorUI = pUI;
}

CHVFlavor& GetFlavorOrBase()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    // It has its own subfolder setting, which does not carry over to a core flavor that appears
    // later.
    static CHVFlavor s_baseFlavor;
    CHVFlavor* pFlavor = GetFlavor();
    return pFlavor ? *pFlavor : s_baseFlavor;
}

// ---- Burning

int CHVFlavor::AskAfterBurn()
{
    CHVToolsCore* pTools = GetToolsCore();
    CBurnManager* pWriters = pTools ? pTools->GetCDWriters() : nullptr;
    // Hands on the dialog's own result; 0 also stands for no tools core or no burn manager.
    return pWriters ? pWriters->ShowBurnCompleteDialog() : 0;
}

// Returns 1 to go on and 0 to abort. Cancelling the first box does not abort by itself: it leads
// to a second question, and only Yes there gives 0. After disc 1 of 3, Cancel then No returns 1.
int CHVFlavor::AskNextDisc(int nDiscDone, int nDiscsTotal)
{
    // The numbers are filled in after translation, so a translated text must keep both %d, with
    // the finished disc first.
    const CWString strNext = CWString::FormatNew(
        Translate(CWString(u"Completed Disc %d of %d.\nInsert next disc.")).GetString(), nDiscDone, nDiscsTotal);
    if (AskMessageBox(strNext, CWString(), MB_OKCANCEL, IDOK) == IDOK)
        return 1;
    const int nAnswer = AskMessageBox(
        Translate(CWString(u"Multiple disc burn has NOT completed. Are you sure you want to ABORT?")), CWString(),
        MB_YESNO, IDYES);
    return nAnswer == IDYES ? 0 : 1;
}

int CHVFlavor::ConfirmStartBurn(const CWString& strQueueText)
{
    // The three pieces are translated separately and joined before formatting. The queue text goes
    // in as an argument, so a percent sign in a title is not read as a format code.
    const CWString strFormat = Translate(CWString(u"No more files can be added once burning starts.")) +
                               Translate(CWString(u"\r\n\r\nBurn queue contains: \r\n%s")) +
                               Translate(CWString(u"\r\n\r\nStart burning now?"));
    const int nAnswer = AskMessageBox(CWString::FormatNew(strFormat.GetString(), strQueueText),
                                      Translate(CWString(u"Confirm Start CD Burn")), MB_YESNO, IDYES);
    // Yes gives 0 here because 0 means start; in AskNextDisc the same mapping means abort.
    return nAnswer == IDYES ? 0 : 1;
}

void CHVFlavor::FillBurnListMenu(CBurnListView& list, IHVMenuFill& menu)
{
    if (list.HasDiscToRip()) {
        menu.AddCommand(CWString(), 23001, 0);
        // Both entries send the same command; the parameter tells them apart, 0 to uncheck and 1
        // to check.
        menu.AddCommand(Translate(CWString(u"Uncheck All")), 26011, 0);
        menu.AddCommand(Translate(CWString(u"Check All")), 26011, 1);
    }
    if (list.GetBurnMode() == 2) {
        menu.AddCommand(CWString(), 23001, 0);
        menu.AddCommand(CWString(), 26000, 0);
    }
    IHVFlavorUI* pUI = GetFlavorUI();
    if (pUI && pUI->IsShowingActionPage(CWString(u"Burner")))
        menu.AddCommand(CWString(), 26001, 0);
    // Added last and without a condition, so the list's own items appear even when none of the
    // blocks above applied.
    menu.AddFileListItems();
}

// ---- The library

int CHVFlavor::ConfirmTrackDataChange(const CWStringArray& astrFieldNames, const CWStringArray& astrValues)
{
    CWString strSummary;
    // Names and values are paired by index up to the shorter list: three names with two values
    // give two summary lines.
    const int nCount = std::min(astrFieldNames.GetCount(), astrValues.GetCount());
    for (int i = 0; i < nCount; ++i)
        strSummary += CWString(u"    ") + astrFieldNames[i] + u": " + astrValues[i] + u"\r\n";
    // Removes the line break after the last entry; trimming the right side alone keeps the first
    // line's indent.
    strSummary.TrimRight();
    const CWString strText =
        Translate(CWString(u"This will change the data associated with the tracks.\r\n\r\nSummary:\r\n")) + strSummary;
    const int nAnswer = AskMessageBox(strText, Translate(CWString(u"Track Data Change")), MB_OKCANCEL, IDOK,
                                      CWString(u"Library View Info Drop"));
    return nAnswer == IDOK ? 1 : 0;
}

int CHVFlavor::ShowSynchronizeLibraryPage(std::unique_ptr<CHVTool>& spProgress)
{
    // The old progress object goes before the new page opens, so the holder is already empty on
    // the early return.
    spProgress.reset();
    IHVFlavorUI* pUI = GetFlavorUI();
    if (!pUI)
        return 0;
    // The holder takes over the object the page returns; a null one leaves it empty and the answer
    // is 0.
    spProgress.reset(pUI->ShowActionPage(CWString(u"Synchronize Library")));
    return spProgress ? 1 : 0;
}

void CHVFlavor::BackupLibraryIfDue()
{
    // The library keeps no automatic backups of its own yet: nothing is due.
}

CWString CHVFlavor::GetFileTooltipExtra(CMediaFile* pFile, const CWString& strText)
{
    // Both fields must be filled; otherwise the caller's text comes back unchanged.
    if (!pFile || pFile->IsFieldEmpty(u"Episode URL") || pFile->IsFieldEmpty(u"Comment"))
        return strText;
    return strText + FlavorCleanFeedMarkup(pFile->GetString(u"Comment")) + u"\n\n";
}

// ---- Start-up

int CHVFlavor::ShowStartupViews()
{
    IHVFlavorUI* pUI = GetFlavorUI();
    if (!pUI)
        return 0;
    // The lock is a count, so this can run while a caller already holds it. Views opened below
    // then do not each cause a re-layout.
    const int nLocks = pUI->GetLayoutLockCount() + 1;
    pUI->SetLayoutLockCount(nLocks);
    // Only the outermost holder hides the window; with a count of 1 on entry, nLocks is 2 and its
    // visibility is left alone.
    if (nLocks == 1)
        pUI->ShowMainWindow(false);

    IHVPlayerAccess* pPlayer = GetPlayerAccess();
    if (pPlayer && pPlayer->IsZonePlaying(pPlayer->GetCurrentZoneIndex())) {
        pUI->ShowPlayingNowView();
    } else {
        const int nTabs = pUI->GetViewTabCount();
        // Every tab is filled but only the last is activated: with three tabs, 0 and 1 get false
        // and 2 gets true. Without tabs the loop does nothing.
        for (int i = 0; i < nTabs; ++i)
            pUI->ShowStartView(i, i == nTabs - 1);
    }

    // The count is read again because opening views may have changed it, and it is held at 0 or
    // above.
    const int nLeft = std::max(0, pUI->GetLayoutLockCount() - 1);
    pUI->SetLayoutLockCount(nLeft);
    // Somebody else still holds the lock, so the pending re-layout and showing the window are left
    // to them; the views are in place, hence 1.
    if (nLeft != 0)
        return 1;
    if (pUI->IsLayoutPending()) {
        // Holds the lock during the postponed re-layout, so code called from it sees a count of 1
        // rather than a free lock.
        pUI->SetLayoutLockCount(1);
        pUI->UpdateLayout();
        pUI->SetLayoutLockCount(0);
    }
    // Comes after the re-layout, so the window reappears in its final arrangement.
    pUI->ShowMainWindow(true);
    return 1;
}

void CHVFlavor::PlayAtStartup()
{
    // The default of 0 keeps start-up silent until the user has turned the preference on.
    if (GetSettingsHelper().Get(kFlavorPlayAtStartupPreference, 0) == 0)
        return;
    IHVPlayerAccess* pPlayer = GetPlayerAccess();
    HVDB* pDatabase = GetHVDB();
    if (!pPlayer || !pDatabase)
        return;
    const int nZone = pPlayer->GetCurrentZoneIndex();
    CCurPlaylistDB* pPlaylist = pDatabase->GetCPLDB(nZone);
    // A missing or empty list for the current zone starts nothing.
    if (pPlaylist && pPlaylist->GetList().GetCount() > 0)
        pPlayer->PlayIndex(nZone, -1);
}

// ---- Playback failures

CWString CHVFlavor::GetPlayFailedText(const CWString& strDetails)
{
    // Two formats are filled separately, the program name in the first and the details in the
    // second, so each translation carries a single %s.
    return CWString::FormatNew(
               Translate(CWString(u"%s encountered errors while trying to play the last several files. ")).GetString(),
               FlavorProgramName()) +
           CWString::FormatNew(Translate(CWString(u"Please make sure that the path in your media library points to "
                                                  u"the right location. %s"))
                                   .GetString(),
                               strDetails);
}

CWString CHVFlavor::GetNothingPlayedText(const CWString& /*strFile*/)
{
    return FlavorProgramName() + Translate(CWString(u" was unable to play any of the files.\r\n\r\n")) +
           Translate(CWString(u"Please make sure that the path in Media Library points to the right location and "
                              u"that the files are not being filtered by Access Control."));
}

CWString CHVPlayerAppFlavor::GetPlayFailedText(const CWString& strDetails)
{
    // One format takes both values, so a translation must keep the program name's %s before the
    // details'.
    return CWString::FormatNew(Translate(CWString(u"%s could not play the last few files.\r\n%s")).GetString(),
                               FlavorProgramName(), strDetails);
}

CWString CHVPlayerAppFlavor::GetNothingPlayedText(const CWString& strFile)
{
    // The same "://" test as in IsStreamFile picks the advice; an empty name counts as a library
    // file. The choice stays in English here and is translated once, when the text is joined.
    const CWString strAdvice =
        strFile.Find(u"://") >= 0
            ? CWString(u"The internet stream is currently unavailable.")
            : CWString(u"To repair your player library, please re-import content from the Tools menu Import Media "
                       u"option.");
    return FlavorProgramName() + Translate(CWString(u" was unable to play any of the files.\r\n\r\n")) +
           Translate(strAdvice);
}

// ---- Folders and stations

CWString CHVFlavor::GetDefaultExportFolder()
{
    return FlavorKnownFolder(CSIDL_PERSONAL);
}

CWString CHVFlavor::GetPlaylistsFolder()
{
    // No separator is inserted, so the library folder has to end with its own; the result ends
    // with a slash.
    return FlavorLibraryFolder() + u"Playlists/";
}

CWString CHVFlavor::GetCoverArtFolder()
{
    return FlavorLibraryFolder() + u"Cover Art/";
}

CWString CHVFlavor::GetRecordedFolder()
{
    return FlavorKnownFolder(CSIDL_MYMUSIC);
}

CWString CHVFlavor::GetDVDRipFolder()
{
    return FlavorKnownFolder(CSIDL_MYVIDEO);
}

void CHVFlavor::GetDefaultRadioStations(std::vector<SRadioStation>& aStations)
{
    // Adds to what the vector already holds, so a second call with the same vector lists the
    // stations twice.
    aStations.push_back({CWString(u"Digitally Imported"), CWString(u"https://www.di.fm"), 1});
    aStations.push_back({CWString(u"Sky.FM"), CWString(u"https://www.radiotunes.com"), 1});
    aStations.push_back({CWString(u"Internode"), CWString(u"https://www.internode.on.net/radio"), 1});
}

// ---- The application's store links and cover art

void CHVPlayerAppFlavor::GetMeteringCertificates(CWStringArray& astrCertificates)
{
    // Cleared before the store is looked up, so without a store the caller gets an empty list, not
    // old entries.
    astrCertificates.RemoveAll();
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    if (CStore* pStore = pStores ? pStores->GetFirstStore() : nullptr)
        pStore->GetMeteringCertificates(astrCertificates);
}

void CHVPlayerAppFlavor::OnCoverArtShown()
{
    IHVPlayerAccess* pPlayer = GetPlayerAccess();
    CHVToolsCore* pTools = GetToolsCore();
    if (!pPlayer || !pTools)
        return;
    // The key may be -1 for no file; FlavorFileOfKey turns that into null and no link is
    // processed.
    const int nKey = pPlayer->GetAudibleFileKey(pPlayer->GetCurrentZoneIndex(), ShowNowPlayingExtras() == 1);
    if (CMediaFile* pFile = FlavorFileOfKey(nKey))
        pTools->ProcessFileLink(0, pFile, CWString(u"Album"));
}

// Returns 1 only after a link was opened. The field name picks the kind of link, ignoring case; a
// missing file or store, an unknown field or a link that does not resolve gives 0.
int CHVPlayerAppFlavor::OpenInStore(CMediaFile* pFile, const CWString& strFieldName, intptr_t /*nValue*/)
{
    if (!pFile)
        return 0;
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    CStore* pStore = pStores ? pStores->GetFirstStore() : nullptr;
    if (!pStore)
        return 0;

    const struct {
        const char16_t* m_pszField;
        int m_nKind;
        // The field names below are looked up in the file's record; the first pair identifies the
        // item itself.
        const char16_t* m_pszId;
        const char16_t* m_pszName;
        // The second pair adds the artist to an album link; null in the other rows, where empty
        // strings are passed instead.
        const char16_t* m_pszId2;
        const char16_t* m_pszName2;
        // Null makes a failed lookup silent, as for a genre.
        const char16_t* m_pszFailure;
    } aLinks[] = {
        {u"Album", kStoreLinkAlbum, u"Store Field: Album ID", u"Album", u"Store Field: Artist ID", u"Artist",
         u"Unable to locate album information."},
        {u"Artist", kStoreLinkArtist, u"Store Field: Artist ID", u"Artist", nullptr, nullptr,
         u"Unable to locate artist information."},
        {u"Genre", kStoreLinkGenre, u"Store Field: Genre ID", u"Genre", nullptr, nullptr, nullptr},
    };
    for (const auto& link : aLinks) {
        if (strFieldName.CompareNoCase(link.m_pszField) != 0)
            continue;
        const CWString strId2 = link.m_pszId2 ? pFile->GetString(link.m_pszId2) : CWString();
        const CWString strName2 = link.m_pszName2 ? pFile->GetString(link.m_pszName2) : CWString();
        CWString strLink;
        if (!pStore->ResolveLink(link.m_nKind, pFile->GetString(link.m_pszId), pFile->GetString(link.m_pszName), strId2,
                                 strName2, strLink)) {
            if (link.m_pszFailure)
                ShowMessageBox(Translate(CWString(link.m_pszFailure)), Translate(CWString(u"Information")));
            // A matching row settles the request: no other row or store is tried after a failure.
            return 0;
        }
        pStore->OpenStoreLink(strLink);
        return 1;
    }
    // Kept out of the table because a playlist link is resolved from its identifier alone, with no
    // name to fall back on.
    if (strFieldName.CompareNoCase(u"Name") == 0) {
        const CWString strGuid = pFile->GetString(u"Store Field: Playlist Guid");
        CWString strLink;
        // The empty test comes first, so the store is not asked about a file without a playlist
        // identifier; failure shows no message.
        if (strGuid.IsEmpty() ||
            !pStore->ResolveLink(kStoreLinkPlaylist, strGuid, CWString(), CWString(), CWString(), strLink))
            return 0;
        pStore->OpenStoreLink(strLink);
        return 1;
    }
    return 0;
}
