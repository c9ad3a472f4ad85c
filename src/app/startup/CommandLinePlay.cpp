/*
 * Turns a play line into a file list and hands it to a player zone as one request. Play separates
 * switch, options and items, fills the list from a tree path, a disc, a search or plain files, and
 * then chooses the zone and how to insert. Start-up media goes through the same AddFilesToList but
 * is queued without starting. Import and export only prepare their arguments and pass them to the
 * functions in m_services, each of which may be unset. Preroll may ready a single file ahead of
 * Play, and DropUnplayedPreroll releases it through the zone remembered in m_pPrerollZone.
 */
#include "app/startup/CommandLinePlay.h"

#include <utility>

#include "app/core/HVCore.h"
#include "app/startup/CommandLine.h"
#include "app/startup/CommandLineFiles.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SortInfo.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/files/FileName.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Translation.h"

namespace {

// The play switches a line may start with; only these are cut off before the items.
const char16_t* const kCommandLinePlaySwitches[] = {u"/Play ", u"/Append ", u"/PlayReplace ", u"/Replace "};

// atoi: an optional sign and the digits that follow; 0 without any.
int CommandLinePlayNumber(const CWString& strText)
{
    const std::u16string_view sv(strText.GetString(), strText.GetLength());
    size_t nPos = 0;
    while (nPos < sv.size() && (sv[nPos] == u' ' || sv[nPos] == u'\t'))
        ++nPos;
    bool bNegative = false;
    // The sign is stepped over in either case, but only "-" sets the flag.
    if (nPos < sv.size() && (sv[nPos] == u'-' || sv[nPos] == u'+'))
        bNegative = sv[nPos++] == u'-';
    long long nValue = 0;
    for (; nPos < sv.size() && sv[nPos] >= u'0' && sv[nPos] <= u'9'; ++nPos) {
        nValue = nValue * 10 + (sv[nPos] - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the number is.
        // 2147483647 is the largest accepted; 2147483648 gives 0, with or without a minus.
        if (nValue > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<int>(bNegative ? -nValue : nValue);
}

bool CommandLineStartsWith(const CWString& strLine, const char16_t* pszPrefix)
{
    return strLine.StartsWith(pszPrefix, ECase::Insensitive);
}

} // namespace

CCommandLinePlayer::CCommandLinePlayer(SCommandLinePlayServices services) : m_services(std::move(services))
{
}

bool CCommandLinePlayer::Play(const CWString& strLine)
{
    CLogScope scope(eLogGeneral, u"CHVPlayerApp::Play");
    scope.Log(u"Command line: %s", strLine);
    // Both modes are read from the line before its switch is cut off below.
    const bool bAppend = CommandLineStartsWith(strLine, u"/Append ");
    bool bReplace = CommandLineStartsWith(strLine, u"/PlayReplace ");

    CWString strItems = strLine;
    for (const char16_t* pszSwitch : kCommandLinePlaySwitches) {
        // Only one switch is removed: "/Play /Append x" leaves "/Append x" as an item.
        if (CommandLineStartsWith(strItems, pszSwitch)) {
            strItems = strItems.MidFrom(CWString(pszSwitch).GetLength());
            break;
        }
    }
    m_bPlayedNothing = false;
    std::vector<CWString> astrItems = SplitCommandLineItems(strItems);
    // The only case that returns false; a line whose files cannot be played returns true and shows
    // in m_bPlayedNothing.
    if (astrItems.empty())
        return false;

    // From the last item to the first, so the first of two options wins.
    int nZone = -1;
    int nJump = 0;
    // For "Zone=2|a.mp3|Zone=5" nZone becomes 5 and then 2. Going backwards also keeps the
    // remaining indices valid after an erase. strItem refers into the list, so its number is read
    // before the erase.
    for (size_t n = astrItems.size(); n-- > 0;) {
        const CWString& strItem = astrItems[n];
        // At least one character must follow "Zone=" (5 long) or "JumpMode=" (9 long); a bare
        // "Zone=" stays in the list as an item.
        if (strItem.GetLength() >= 6 && CommandLineStartsWith(strItem, u"Zone=")) {
            nZone = CommandLinePlayNumber(strItem.MidFrom(5));
            astrItems.erase(astrItems.begin() + static_cast<std::ptrdiff_t>(n));
        } else if (strItem.GetLength() >= 10 && CommandLineStartsWith(strItem, u"JumpMode=")) {
            nJump = CommandLinePlayNumber(strItem.MidFrom(9));
            astrItems.erase(astrItems.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }

    HVDB* pDatabase = GetHVDB();
    CMediaInfoArray files(pDatabase);
    int nStartKey = -1;
    // Counted after the options are gone, so "Zone=1|TreePath=x" still has one item. Beside other
    // items, these three forms are not treated specially.
    const bool bOneItem = astrItems.size() == 1;
    const CWString strFirst = astrItems.empty() ? CWString() : astrItems.front();
    if (bOneItem && strFirst.StartsWith(u"TreePath=", ECase::Sensitive)) {
        if (m_services.fnFillFromTreePath)
            m_services.fnFillFromTreePath(files, strFirst.MidFrom(9));
    } else if (bOneItem && strFirst.StartsWith(u"Device=", ECase::Sensitive)) {
        if (m_services.fnFillFromDisc)
            m_services.fnFillFromDisc(files, strFirst.MidFrom(7));
    } else if (bOneItem && strFirst.StartsWith(u"Search=", ECase::Sensitive)) {
        if (pDatabase) {
            GetSearchResults(pDatabase, strFirst.MidFrom(7), &files, false, nullptr, true, kSavedInLibrary, nullptr);
            // Only a result that is not marked as sorted gets the preset, so an order the search
            // has set is kept.
            if (files.GetInt(u"Sorted") == 0) {
                CSortInfo sort(pDatabase);
                sort.SetPreset(eSortPresetMediaTypeAlbum);
                files.Sort(sort);
            }
        }
    } else if (!astrItems.empty() && CFileName(strFirst).GetFileType() == u"cda") {
        if (m_services.fnFillFromDisc)
            m_services.fnFillFromDisc(files, strFirst);
        // The list comes from the disc, and the named track only decides where it starts. If the
        // track is not in the database the key stays -1 and the request keeps its own starting
        // file.
        if (pDatabase) {
            if (CMediaFile* pTrack = pDatabase->GetFileMap()->FindFileByFilename(strFirst, 0xFFFFFFFF))
                nStartKey = pTrack->GetKey();
        }
        // A disc takes the place of the current list even while the zone is active; "/Append"
        // still has precedence below.
        bReplace = true;
    } else {
        AddFilesToList(astrItems, files, true);
        // Set only for plain files. A line of options alone, or an empty tree path, disc or
        // search, does not count as a failure.
        m_bPlayedNothing = !astrItems.empty() && files.GetCount() == 0;
    }

    scope.Log(u"Files: %d", files.GetCount());
    // Leaving here keeps the zone's current list, so a line without playable files never replaces
    // it.
    if (files.GetCount() == 0)
        return true;

    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    if (!pPlayerCore)
        return true;
    // Without "Zone=" the value is -1, which stands for the current zone.
    CPlayerZone* pZone = pPlayerCore->GetZone(nZone == -1 ? pPlayerCore->GetCurrentZone() : nZone);
    if (!pZone)
        return true;
    scope.Log(u"Play (bAppend: %d, bReplace: %d, nZone: %d)", bAppend ? 1 : 0, bReplace ? 1 : 0, nZone);

    CPlayRequest request(files, kInsertReplace);
    if (nStartKey != -1 && request.GetCurrentKey() != nStartKey)
        request.SetCurrent(request.FindKey(nStartKey));
    if (bAppend) {
        request.InsertPosition = kInsertAppend;
    } else {
        request.StartPlayback = 1;
        // An active zone gets the files added to its list, an idle one has its list replaced, and
        // "/PlayReplace" or a disc track replaces in both cases.
        request.InsertPosition = !bReplace && pZone->IsActive() ? kInsertAppend : kInsertReplace;
    }
    request.JumpType = nJump;
    pZone->PlayFiles(request);
    return true;
}

bool CCommandLinePlayer::Preroll(const CWString& strLine)
{
    // A text without a switch, or with another play switch, is not prerolled.
    if (!CommandLineStartsWith(strLine, u"/Play "))
        return false;
    const std::vector<CWString> astrItems = SplitCommandLineItems(strLine.MidFrom(CWString(u"/Play ").GetLength()));
    // Just one full path to a readable regular file qualifies. CD tracks need their own test,
    // because CheckCommandLineFile reports them as File without looking at the disk.
    if (astrItems.size() != 1 || !astrItems.front().StartsWith(u"/", ECase::Sensitive) ||
        CFileName(astrItems.front()).GetFileType().CompareNoCase(u"cda") == 0 ||
        CheckCommandLineFile(astrItems.front()).eState != ECommandLineFile::File)
        return false;
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
    if (!pZone || !pZone->PrerollFile(astrItems.front()))
        return false;
    // The zone itself is kept, so the drop reaches the right one even if the current zone changes
    // in between.
    m_pPrerollZone = pZone;
    return true;
}

void CCommandLinePlayer::DropUnplayedPreroll()
{
    if (m_pPrerollZone)
        m_pPrerollZone->DropPreroll();
    // Forgetting the zone makes a second call do nothing.
    m_pPrerollZone = nullptr;
}

bool CCommandLinePlayer::ImportFromCommandLine(const CWString& strText, bool bSilent, bool bPlay, bool bThird)
{
    CWString strItems = strText;
    strItems.Remove(u'"');
    const std::vector<CWString> astrItems = SplitCommandLineItems(strItems);
    if (astrItems.empty())
        return true;
    HVDB* pDatabase = GetHVDB();
    // The default library is loaded before the import is queued, also when a database exists but
    // is not loaded.
    if ((!pDatabase || !pDatabase->IsLoaded()) && m_services.fnLoadDefaultLibrary)
        m_services.fnLoadDefaultLibrary();
    if (m_services.fnQueueImport)
        m_services.fnQueueImport(astrItems, bSilent, bPlay, bThird);
    return true;
}

bool CCommandLinePlayer::ExportLibraryToXml(const CWString& strLine, bool bLibraryLoaded)
{
    // The first blank ends the switch word, so later blanks stay in the path: in "/ExportToXML
    // /m/my lib.xml" it is at 12 and the path starts at 13. Without a blank there is no path, and
    // false lets the caller report it.
    const int nBlank = strLine.Find(u' ');
    if (strLine.IsEmpty() || nBlank < 0)
        return false;
    CWString strPath = strLine.MidFrom(nBlank + 1);
    strPath.TrimSet(u" \"");
    if (!bLibraryLoaded && m_services.fnLoadDefaultLibrary)
        m_services.fnLoadDefaultLibrary();
    // Fetched after the loading above, which may be what provides the database. A missing database
    // or export function counts as a failed export.
    HVDB* pDatabase = GetHVDB();
    return pDatabase && m_services.fnExportLibraryXml && m_services.fnExportLibraryXml(*pDatabase, strPath);
}

bool CCommandLinePlayer::PlayStartupMedia()
{
    const CWString strMedia = g_PreferencesKey.ReadString(kStartupMediaSetting);
    if (strMedia.IsEmpty())
        return true;
    // Cleared first, so a crash while importing does not repeat it.
    g_PreferencesKey.WriteString(kStartupMediaSetting, CWString());
    g_PreferencesKey.Flush();

    CMediaInfoArray files(GetHVDB());
    // The false keeps start-up quiet: items that cannot be added are left out without a message.
    AddFilesToList(SplitCommandLineItems(strMedia), files, false);
    if (m_services.fnCreatePlaylist)
        m_services.fnCreatePlaylist(Translate(u"Free Media!"), files);

    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
    // The playlist has been made by now, even if it is empty; only the queueing needs a zone and
    // files.
    if (!pZone || files.GetCount() == 0)
        return true;
    CPlayRequest request(files, kInsertReplace);
    request.JumpType = 0;
    // The files replace the zone's list, but this request does not start them.
    request.StartPlayback = 0;
    request.AllowMixedMedia = 1;
    pZone->PlayFiles(request);
    return true;
}

void CCommandLinePlayer::AddFilesToList(const std::vector<CWString>& astrItems, CMediaInfoArray& files, bool bReport)
{
    HVDB* pDatabase = GetHVDB();
    // AddFileToList uses the database without a check of its own and relies on this one.
    if (!pDatabase)
        return;
    // One batch: the folders of many files are listed and checked once.
    CAddFileBatch batch(pDatabase);
    for (const CWString& strItem : astrItems) {
        const SCommandLineFileCheck check = CheckCommandLineFile(strItem);
        // A folder is replaced by the media files below it, each added and reported like a file
        // given by name.
        if (check.eState == ECommandLineFile::Folder) {
            const std::vector<CWString> aFiles = ListFolderMediaFiles(strItem);
            if (aFiles.empty() && bReport)
                ReportCommandLineProblem(strItem + u": the folder holds no media files");
            for (const CWString& strFile : aFiles)
                AddFileToList(strFile, files, bReport);
        } else if (check.eState == ECommandLineFile::File) {
            AddFileToList(strItem, files, bReport);
        } else if (bReport) {
            ReportCommandLineProblem(DescribeCommandLineFile(strItem, check));
        }
    }
}

void CCommandLinePlayer::AddFileToList(const CWString& strFile, CMediaInfoArray& files, bool bReport)
{
    // Data files are refused: a file whose content is not the media its type says (a damaged
    // one) is not taken into the library as media.
    const int nBefore = files.GetCount();
    GetHVDB()->GetMFDB()->AddFile(strFile, &files, kSavedInLibrary, kListModeAppend, true, false, kAnalyzeNew, 0, 0, 0,
                                  false);
    // Options and addresses are exempt, since the message speaks of a damaged or unsupported file.
    if (bReport && files.GetCount() == nBefore && !IsCommandLineOptionItem(strFile))
        ReportCommandLineProblem(DescribeUnplayableFile(strFile));
}
