/*
 * Runs a batch conversion of library files in a modeless dialog, one file per posted window
 * message, so the window keeps answering between files. Each turn cleans up after the files before
 * it, picks the next waiting entry, converts it through ConvertAudioFile and posts the next
 * message; when no entry is left, FinishRun reports and destroys the window. While a file
 * converts, the progress callback dispatches window messages, so a stop or the end of the dialog
 * can arrive in the middle of ProcessNextFile. m_bStopped and the shared alive pointer carry that
 * news back to it. Statuses in m_aEntries decide what is converted, trashed, deleted or counted.
 */
#include "tools/convert/ConvertFilesDlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "app/core/ToolsCore.h"
#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/afx/WinThread.h"
#include "platform/base/Time.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ProgressBar.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "system/associations/FileAssociations.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/Trash.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/convert/ConverterOptionsPage.h"
#include "ui/main/handlers/HandlerServices.h"

namespace {

constexpr int kConvertHelpTopic = 42;
constexpr int kRunWaitMs = 50;
constexpr intptr_t kUpdateViewMask = 16;
constexpr char16_t kNextFileMessageName[] = u"Halvora Convert Files Next File";

// The id is registered once and kept in the static. Both the posting and the receiving side go
// through this function, so they agree on the number.
UINT NextFileMessage()
{
    static const UINT s_nMessage = RegisterWindowMessageW(kNextFileMessageName);
    return s_nMessage;
}

// The running conversion's hold on the dialog and the stop it may learn of meanwhile.
struct SConvertRun {
    std::weak_ptr<CConvertFilesDlg*> wpDialog;
    // Null in two cases: the shared pointer is gone with the dialog, or it still exists but the
    // destructor has already cleared what it points to. Callers must ask again after anything that
    // dispatches messages.
    CConvertFilesDlg* Get() const
    {
        const auto sp = wpDialog.lock();
        return sp ? *sp : nullptr;
    }
};

bool ReadBool(CSettingsKey& key, const char16_t* pszName, bool bDefault)
{
    return key.ReadInt(pszName, bDefault ? 1 : 0) != 0;
}

// The file title with its folder, without the extension.
CWString PathWithoutExtension(const CWString& strPath)
{
    // A dot counts only after the last slash: "/m/a.b.mp3" gives "/m/a.b", while "/a.b/c" comes
    // back whole because its dot belongs to the folder.
    const int nSlash = strPath.ReverseFind(u'/');
    const int nDot = strPath.ReverseFind(u'.');
    return nDot > nSlash ? strPath.Left(nDot) : strPath;
}

CWString FileNameOf(const CWString& strPath)
{
    // Without a slash ReverseFind gives -1, so the text is taken from 0 and comes back whole.
    return strPath.MidFrom(strPath.ReverseFind(u'/') + 1);
}

// Renames without ever replacing an existing file: false when the target exists.
bool RenameNoReplace(const CWString& strFrom, const CWString& strTo)
{
    const std::string strFromUtf8 = strFrom.ToUtf8();
    const std::string strToUtf8 = strTo.ToUtf8();
    // link fails when the target name exists, which makes the test and the creation one step;
    // rename would replace the target silently. The old name is removed only once the new one
    // stands, so the content keeps at least one name throughout. Any other link failure also
    // answers false and leaves the old file as it was.
    if (::link(strFromUtf8.c_str(), strToUtf8.c_str()) != 0)
        return false;
    (void)::unlink(strFromUtf8.c_str());
    return true;
}

void PumpWaitingMessages()
{
    MSG msg{};
    // Peeking first keeps AfxPumpMessage from blocking on an empty queue. WM_QUIT is left in the
    // queue for the outer message loop; taken here, it would be lost to the loop that has to end.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT)
        if (!AfxPumpMessage())
            break;
}

// Whether the encoder's name, lower-cased, holds "wave".
bool EncoderWritesWav(const CConversionEncoders& encoders)
{
    CWString strName = encoders.GetCurrentEncoderName();
    strName.MakeLower();
    return strName.Find(u"wave") >= 0;
}

// The record's file read again, keeping its "Name" when that was set.
void RefreshRecordKeepingName(CMediaFile* pRecord)
{
    // The name is fetched before the file is read, since that reading may put the file's own name
    // in its place. An empty name is not put back, so whatever the file supplies then stands.
    const CWString strName = pRecord->GetString(kFieldName);
    (void)pRecord->UpdateFromFile(true, false, false);
    if (strName.IsNotEmpty())
        (void)pRecord->SetString(kFieldName, strName, true);
}

} // namespace

SConvertOptions SConvertOptions::Load()
{
    SConvertOptions options;
    // Read only: opened to be created, the key would save the settings file on close.
    CSettingsKey key;
    // When the key does not open, the options keep the initial values of the struct; the defaults
    // below serve for single values missing from an opened key.
    if (!key.Open(kPreferencesKeyName))
        return options;
    options.bMoveFiles = ReadBool(key, u"Convert - Move Files", false);
    options.strLocation = key.ReadString(u"Convert - File Location", CWString());
    options.bCreateSubdirectories = ReadBool(key, u"Convert - Create Subdirectories", false);
    options.bUpdateLibrary = ReadBool(key, u"Convert - Update Library", true);
    options.bDeleteOriginal = ReadBool(key, u"Convert - Delete Original", false);
    options.bSkipDuplicates = ReadBool(key, u"Convert - Skip Duplicates", false);
    return options;
}

bool SConvertOptions::Save() const
{
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName, kSettingsCreate))
        return false;
    bool bWritten = key.WriteString(u"Convert - File Location", strLocation);
    // The write stands to the left of && so that it runs even when an earlier one failed. With the
    // operands swapped, the first failure would skip the remaining values.
    bWritten = key.WriteInt(u"Convert - Move Files", bMoveFiles ? 1 : 0) && bWritten;
    bWritten = key.WriteInt(u"Convert - Create Subdirectories", bCreateSubdirectories ? 1 : 0) && bWritten;
    bWritten = key.WriteInt(u"Convert - Update Library", bUpdateLibrary ? 1 : 0) && bWritten;
    bWritten = key.WriteInt(u"Convert - Delete Original", bDeleteOriginal ? 1 : 0) && bWritten;
    return key.WriteInt(u"Convert - Skip Duplicates", bSkipDuplicates ? 1 : 0) && bWritten;
}

CWString SConvertOptions::GetFolder(const CWString& strArtist, const CWString& strAlbum,
                                    const CWString& strAlbumArtist) const
{
    CWString strFolder = MakeSafePath(strLocation, eSafePath);
    // An empty result tells the caller that there is no target folder, and the new file then stays
    // beside its source. Any other result ends in "/", so a file name can be appended directly.
    if (strFolder.IsEmpty())
        return strFolder;
    if (strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    if (!bCreateSubdirectories)
        return strFolder;
    // Names from tags: one folder level each, whatever they hold; a name that cleans to
    // nothing (".." among them) adds no level.
    const auto fnLevel = [&strFolder](const CWString& strName) {
        const CWString strLevel = MakeSafePath(strName, eSafeName);
        if (strLevel.IsNotEmpty())
            strFolder += strLevel + u"/";
    };
    // The album artist goes before the artist, which keeps an album with varying track artists in
    // one folder. With location "/music", album artist "A" and album "B", names that need no
    // cleaning give "/music/A/B/"; without an album it is "/music/A/".
    fnLevel(strAlbumArtist.IsNotEmpty() ? strAlbumArtist : strArtist);
    fnLevel(strAlbum);
    return strFolder;
}

CConvertFilesDlg::CConvertFilesDlg() : CDialog(kConvertFilesDlgId), m_spAlive(std::make_shared<CConvertFilesDlg*>(this))
{
}

CConvertFilesDlg::~CConvertFilesDlg()
{
    // Set before DestroyWindow, because destroying the window leads to PostNcDestroy, which must
    // not ask the tools core to release an object already being destroyed.
    m_bDeleting = true;
    *m_spAlive = nullptr;
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// Copies what the run needs out of the record, so the entry does not hold the pointer; the record
// is looked up again by key later. A null record still adds an entry: its source is empty, so it
// appears in the list as not found.
void CConvertFilesDlg::AddFile(CMediaFile* pRecord)
{
    SConvertEntry entry;
    if (pRecord) {
        entry.nKey = pRecord->GetKey();
        entry.strFileType = pRecord->GetString(kFieldFileType);
        entry.strAlbumArtist = pRecord->GetString(kFieldAlbumArtist);
        entry.strArtist = pRecord->GetString(kFieldArtist);
        entry.strAlbum = pRecord->GetString(kFieldAlbum);
        entry.strName = pRecord->GetString(kFieldName);
        entry.strSource = pRecord->GetString(kFieldFilename);
    }
    entry.bIsWav = entry.strFileType.CompareNoCase(u"wav") == 0;
    // Opening the file tests that it exists and can be read, which a mere look at the name would
    // not show. An empty path is not tried at all.
    const int nFile = entry.strSource.IsEmpty() ? -1 : ::open(entry.strSource.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (nFile < 0) {
        entry.nStatus = eConvertNotFound;
    } else {
        // The offset of the file's end is its size in bytes.
        entry.nSize = ::lseek(nFile, 0, SEEK_END);
        ::close(nFile);
    }
    m_aEntries.push_back(entry);
}

bool CConvertFilesDlg::CreateModeless(CWnd* pParent)
{
    if (!Create(kConvertFilesDlgId, pParent))
        return false;
    ::ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

BOOL CConvertFilesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {IDOK, IDCANCEL, kConvertOptionsId, kConvertHelpId, kConvertChangeId})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    CWnd* pList = GetDlgItem(kConvertListId);
    if (pList) {
        RECT rcClient{};
        ::GetClientRect(pList->m_hWnd, &rcClient);
        // "55;45" of the width less a scroll bar; the last column takes the remainder.
        const int nWidth = rcClient.right - rcClient.left - GetSystemMetrics(SM_CXVSCROLL);
        // With 400 pixels left after the scroll bar, the first column gets 220 and the second 180.
        // Taking the second as the remainder keeps rounding from leaving a gap or an overlap.
        const int nFirst = static_cast<int>(std::lround(nWidth * 0.55));
        const CWString astrTitles[] = {Translate(u"Name"), Translate(u"Status")};
        const int anWidths[] = {nFirst, nWidth - nFirst};
        for (int i = 0; i < 2; ++i) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH | LVCF_TEXT;
            column.cx = anWidths[i];
            column.pszText = const_cast<LPWSTR>(astrTitles[i].GetString());
            pList->SendMessage(LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
        }
        pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    }
    m_bEncoderWritesWav = EncoderWritesWav(m_encoders);
    // Runs before the rows are filled, and needs m_bEncoderWritesWav to be set already.
    CheckEntries();
    for (size_t i = 0; pList && i < m_aEntries.size(); ++i) {
        const SConvertEntry& entry = m_aEntries[i];
        const CWString strText = entry.strName.IsNotEmpty() ? entry.strName
                                                            : PathWithoutExtension(FileNameOf(entry.strSource));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Rows go in by entry index. UpdateStatusColumn and the scrolling to m_nCurrent use the
        // same index for row and entry, so the list must keep this order.
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPWSTR>(strText.GetString());
        pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    UpdateStatusColumn();
    ShowEncoderName();
    LogLine(eLogGeneral, u"CConvertFilesDlg::OnInitDialog", u"Convert Files with %d files to %s",
            static_cast<int>(m_aEntries.size()), m_encoders.GetCurrentEncoderName());
    // The list has the focus: Enter is Start, the default button.
    if (pList) {
        GotoDlgCtrl(pList);
        return FALSE;
    }
    return TRUE;
}

// Runs when the dialog opens and again after the options changed. A wav entry marked as needing no
// conversion under a wave encoder returns to waiting when another encoder is chosen, and then goes
// through the type test below.
void CConvertFilesDlg::CheckEntries()
{
    for (SConvertEntry& entry : m_aEntries) {
        if (entry.bIsWav && m_bEncoderWritesWav)
            entry.nStatus = eConvertNotNeeded;
        else if (entry.nStatus == eConvertNotNeeded)
            entry.nStatus = eConvertWaiting;
        if (entry.nStatus != eConvertWaiting)
            continue;
        bool bSupported = IsPlayableFileType(entry.strFileType);
        if (!bSupported) {
            // A type the player does not know itself still counts as supported when an input
            // plugin is registered for it with a path that is not empty.
            CSettingsKey key;
            bSupported = OpenSettingsKey(u"Plugins\\Input\\" + entry.strFileType, key) &&
                         key.ReadString(u"Path", CWString()).IsNotEmpty();
        }
        if (!bSupported)
            entry.nStatus = eConvertUnsupported;
    }
}

CWString CConvertFilesDlg::GetStatusText(int nStatus)
{
    switch (nStatus) {
    case eConvertWaiting:
        return CWString();
    case eConvertNotNeeded:
        return Translate(u"No conversion needed");
    case eConvertConverting:
        return Translate(u"Converting");
    case eConvertFailed:
        return Translate(u"Failed converting");
    case eConvertComplete:
        return Translate(u"Complete");
    case eConvertNotFound:
        return Translate(u"File not found");
    case eConvertUnsupported:
        return Translate(u"Unsupported type");
    default:
        return CWString::FormatNew(Translate(u"Unknown status %d").GetString(), nStatus);
    }
}

void CConvertFilesDlg::UpdateStatusColumn()
{
    CWnd* pList = GetDlgItem(kConvertListId);
    if (!pList)
        return;
    for (size_t i = 0; i < m_aEntries.size(); ++i) {
        // The text lives in a local that outlasts the SendMessage call, which returns only after
        // the list has handled the item; a posted message would leave pszText dangling.
        const CWString strText = GetStatusText(m_aEntries[i].nStatus);
        LVITEMW item{};
        item.iSubItem = 1;
        item.pszText = const_cast<LPWSTR>(strText.GetString());
        pList->SendMessage(LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    // m_nCurrent is -1 between OnStart and the first file, when there is no row to scroll to.
    if (m_nCurrent >= 0)
        pList->SendMessage(LVM_ENSUREVISIBLE, WPARAM(m_nCurrent), FALSE);
}

void CConvertFilesDlg::ShowEncoderName()
{
    SetDlgItemText(kConvertEncoderTextId, m_encoders.GetCurrentEncoderName().GetString());
}

BOOL CConvertFilesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kConvertHelpId) {
        (void)OpenHelpTopic(kConvertHelpTopic);
        return TRUE;
    }
    if (nCode == BN_CLICKED && (nID == kConvertOptionsId || nID == kConvertChangeId)) {
        SOptionsRequest request;
        request.hParent = m_hWnd;
        request.nPageMask = kOptionsPageConverter;
        request.nStartPage = kOptionsPageConverter;
        // The window is tested again because the options dialog handles messages while it is open,
        // and this window may be gone when it returns.
        if (RunOptionsDialog(request) && ::IsWindow(m_hWnd)) {
            // Built anew to pick up the encoder stored in the settings. The wav flag, the statuses
            // and the shown name all depend on it, so they are renewed in this order.
            m_encoders = CConversionEncoders(kFileConversionSection, kDefaultConversionEncoder);
            m_bEncoderWritesWav = EncoderWritesWav(m_encoders);
            CheckEntries();
            UpdateStatusColumn();
            ShowEncoderName();
        }
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

LRESULT CConvertFilesDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Registration answers 0 on failure, and 0 is also WM_NULL. Without the second test a failed
    // registration would turn each WM_NULL into a conversion step.
    if (nMessage == NextFileMessage() && nMessage != 0) {
        ProcessNextFile();
        return 1;
    }
    return CDialog::WindowProc(nMessage, wParam, lParam);
}

void CConvertFilesDlg::OnStart()
{
    if (m_aEntries.empty()) {
        OnStop();
        return;
    }
    // The encoder and the options page stay out of reach during the run, and a second start is
    // prevented, as either would disturb m_encoders or m_nCurrent under a running conversion.
    for (int nId : {IDOK, kConvertOptionsId, kConvertChangeId})
        ::EnableWindow(::GetDlgItem(m_hWnd, nId), FALSE);
    SetDlgItemText(IDCANCEL, Translate(u"Stop").GetString());
    ::SendMessageW(::GetDlgItem(m_hWnd, kConvertProgressId), PBM_SETRANGE32, 0, 100);
    m_nStartTick = GetTickCount64();
    ShowEncoderName();
    // ProcessNextFile advances before it looks, so -1 makes it begin with entry 0.
    m_nCurrent = -1;
    PostNextFile();
}

void CConvertFilesDlg::PostNextFile()
{
    (void)::PostMessageW(m_hWnd, NextFileMessage(), 0, 0);
}

int CConvertFilesDlg::ConvertProgress(int nKind, int nPercent, void* pContext)
{
    // Pumping may stop or destroy the dialog, so nothing of it is used here and the answer is 1
    // regardless. The next percentage call looks the dialog up afresh and answers 0 if it is gone
    // or stopped.
    if (nKind == kConvertProgressPump) {
        PumpWaitingMessages();
        return 1;
    }
    CConvertFilesDlg* pDialog = static_cast<SConvertRun*>(pContext)->Get();
    if (!pDialog || pDialog->m_bStopped)
        return 0;
    // A negative percentage leaves the bar where it is, but the conversion goes on.
    if (nPercent >= 0)
        ::SendMessageW(::GetDlgItem(pDialog->m_hWnd, kConvertProgressId), PBM_SETPOS, WPARAM(nPercent), 0);
    return 1;
}

void CConvertFilesDlg::ProcessNextFile()
{
    UpdateStatusColumn();
    // Handles the file finished in the previous turn before the next one begins: its source may go
    // to the trash, or its failed output is deleted.
    PostProcess();
    ++m_nCurrent;
    // Entries whose status is not 0 are passed over. With statuses 0, nonzero, 0 the run converts
    // entry 0, then entry 2, and the turn after that reaches the end and finishes.
    while (m_nCurrent < static_cast<int>(m_aEntries.size()) && m_aEntries[size_t(m_nCurrent)].nStatus != 0)
        ++m_nCurrent;
    if (m_nCurrent >= static_cast<int>(m_aEntries.size())) {
        FinishRun();
        return;
    }
    // Loaded afresh for each file, so settings saved during the run apply from the next file on.
    const SConvertOptions options = SConvertOptions::Load();
    SConvertEntry& entry = m_aEntries[size_t(m_nCurrent)];
    if (m_bEncoderWritesWav && entry.bIsWav) {
        entry.nStatus = eConvertNotNeeded;
        PostNextFile();
        return;
    }
    entry.nStatus = eConvertConverting;
    ::SendMessageW(::GetDlgItem(m_hWnd, kConvertProgressId), PBM_SETPOS, 0, 0);
    UpdateStatusColumn();

    CWString strBase = PathWithoutExtension(entry.strSource);
    const CWString strFolder = options.bMoveFiles
                                   ? options.GetFolder(entry.strArtist, entry.strAlbum, entry.strAlbumArtist)
                                   : CWString();
    // Without a location the new file stays beside its source.
    if (strFolder.IsNotEmpty()) {
        std::error_code error;
        (void)std::filesystem::create_directories(strFolder.ToUtf8(), error);
        // "/m/a.mp3" with the folder "/out/" gives the base "/out/a"; without a folder it stays
        // "/m/a". The converter adds the extension and, if needed, the number.
        strBase = strFolder + PathWithoutExtension(FileNameOf(entry.strSource));
    }
    SConvertRequest request;
    request.strSource = entry.strSource;
    request.strOutputBase = strBase;
    request.strEncoderName = m_encoders.GetCurrentEncoderName();
    // Only with Skip Duplicates on is the file type compared with the encoder's output type. With
    // it off, a file already of that type is encoded again.
    request.bSameType = m_encoders.IsCurrentEncoder(entry.strFileType,
                                                    options.bSkipDuplicates ? kSameTypeCompare : kSameTypeNever);
    // The numbered name the source's own path would get, worked out before the conversion while
    // that name is still free. An output equal to it, such as "/m/a (1).flac" for "/m/a.flac", was
    // numbered only because the source held the plain name.
    CWString strNumbered = entry.strSource;
    MakeFileNameUnique(strNumbered);

    SConvertRun run{m_spAlive};
    CWString strOutput;
    CWString strError;
    const int nResult = ConvertAudioFile(request, &CConvertFilesDlg::ConvertProgress, &run, strOutput, strError);
    // Asked before any member is read, since the object may have been deleted while the conversion
    // dispatched messages. The run holds a weak pointer for this reason and does not keep the
    // dialog alive.
    CConvertFilesDlg* pAlive = run.Get();
    if (!pAlive || m_bStopped || !::IsWindow(m_hWnd)) {
        // Stopped or closed meanwhile: its post-processing ran already, so what was begun goes
        // here; a dialog object that is gone is not touched.
        if (strOutput.IsNotEmpty() && strOutput != request.strSource)
            (void)::unlink(strOutput.ToUtf8().c_str());
        if (pAlive && m_nCurrent < static_cast<int>(m_aEntries.size()))
            m_aEntries[size_t(m_nCurrent)].nStatus = eConvertStopped;
        return;
    }
    // Looked up again by index after the conversion, because messages were dispatched meanwhile
    // and a reference taken earlier would not survive a change of the array.
    SConvertEntry& done = m_aEntries[size_t(m_nCurrent)];
    done.strOutput = strOutput;
    done.strError = strError;
    done.nStatus = nResult == kConvertNothingToDo ? eConvertNotNeeded
                                                  : (nResult == kConvertSucceeded ? eConvertComplete : eConvertFailed);
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    CMediaFile* pRecord = pMap ? pMap->GetFile(done.nKey) : nullptr;
    if (done.nStatus == eConvertComplete && pRecord) {
        (void)pRecord->WriteTagsToFile(done.strOutput, 0, nullptr);
        // The new file is to take over the source's name, so the record keeps its filename for
        // now. PostProcess does the renaming once the source is in the trash, and rereads the
        // record then.
        if (options.bDeleteOriginal && done.strOutput == strNumbered) {
            done.bSourceNamePending = true;
        } else if (options.bUpdateLibrary) {
            // The record follows the file the conversion made: no tag write is to move a file there.
            (void)pRecord->SetString(kFieldFilename, done.strOutput, false);
            (void)pRecord->ClearField(kFieldPlaybackRange, true);
            RefreshRecordKeepingName(pRecord);
        }
    }
    UpdateStatusColumn();
    // Posting instead of looping lets waiting input, such as a click on Stop, be handled between
    // two files.
    PostNextFile();
}

// Goes over the whole list on each call, between files and at the end, so each step must bear
// repeating. The tests on the statuses, on the paths and on the source's existence keep finished
// entries from being handled twice.
void CConvertFilesDlg::PostProcess()
{
    const SConvertOptions options = SConvertOptions::Load();
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    for (SConvertEntry& entry : m_aEntries) {
        if (entry.nStatus == eConvertWaiting)
            continue;
        if (options.bDeleteOriginal && entry.nStatus == eConvertComplete && entry.strOutput.IsNotEmpty() &&
            entry.strOutput != entry.strSource && FileExists(entry.strSource)) {
            // Playback of the source is stopped first, so that no zone is still on the file when
            // it is moved away.
            if (CHVPlayerCore* pPlayer = GetPlayerCore())
                (void)pPlayer->StopZonesPlayingFile(entry.strSource);
            const auto trashed = MoveToTrash(entry.strSource);
            if (!trashed) {
                // The source stays, and so does the new file under its own name.
                LogLine(eLogGeneral, u"CConvertFilesDlg::PostProcess", u"The trash did not take '%s'", entry.strSource);
                entry.bSourceNamePending = false;
            } else if (entry.bSourceNamePending) {
                entry.bSourceNamePending = false;
                // Possible only after the trash took the source, because RenameNoReplace refuses a
                // name that is still in use.
                if (RenameNoReplace(entry.strOutput, entry.strSource)) {
                    // Output and source are now the same path, and this assignment guards the new
                    // file: the test above skips equal paths. Left at the numbered name, the next
                    // pass would find a file at the source path and put the converted file in the
                    // trash.
                    entry.strOutput = entry.strSource;
                    CMediaFile* pRecord = pMap ? pMap->GetFile(entry.nKey) : nullptr;
                    if (options.bUpdateLibrary && pRecord)
                        RefreshRecordKeepingName(pRecord);
                } else if (options.bUpdateLibrary) {
                    // The name is taken: the record follows the new file under its own name.
                    if (CMediaFile* pRecord = pMap ? pMap->GetFile(entry.nKey) : nullptr) {
                        (void)pRecord->SetString(kFieldFilename, entry.strOutput, false);
                        RefreshRecordKeepingName(pRecord);
                    }
                }
            }
        }
        if (entry.nStatus != eConvertComplete && entry.strOutput.IsNotEmpty() && entry.strOutput != entry.strSource) {
            (void)::unlink(entry.strOutput.ToUtf8().c_str());
            // Emptied so that later passes do not delete another file that has meanwhile been
            // given this name.
            entry.strOutput.Empty();
        }
    }
}

void CConvertFilesDlg::FinishRun()
{
    ::Sleep(kRunWaitMs);
    // After a stop this is the pass that settles a file completed since the last turn, trashing
    // its source if the options ask for it.
    PostProcess();
    if (!m_bStopped) {
        int nCompleted = 0;
        int nFailed = 0;
        for (const SConvertEntry& entry : m_aEntries) {
            nCompleted += entry.nStatus == eConvertComplete ? 1 : 0;
            // Whatever is neither complete nor unneeded counts as failed, including files not
            // found and unsupported types. Three complete, one unneeded and one not found give "3"
            // converted and "1" failed.
            nFailed += entry.nStatus != eConvertComplete && entry.nStatus != eConvertNotNeeded ? 1 : 0;
        }
        CHVToolsCore* pTools = GetToolsCore();
        const auto fnCount = [pTools](int nCount) {
            return pTools ? pTools->FormatFileCount(nCount, true) : CWString::FormatNew(u"%d", nCount);
        };
        CWStringArray astrLines;
        if (nCompleted > 0)
            astrLines.Add(
                CWString::FormatNew(Translate(u"Successfully converted %s.").GetString(), fnCount(nCompleted)));
        if (nFailed > 0)
            astrLines.Add(CWString::FormatNew(Translate(u"Failed to convert %s.").GetString(), fnCount(nFailed)) +
                          Translate(u"Please ensure that your files exist, and are of a supported audio format."));
        if (nCompleted > 0) {
            // Ticks are milliseconds, and the division drops the rest: 65400 ms are reported as 65
            // seconds.
            const int64_t nSeconds = static_cast<int64_t>((GetTickCount64() - m_nStartTick) / 1000);
            astrLines.Add(CWString::FormatNew(Translate(u"Total time spent converting: %s").GetString(),
                                              FormatDuration(nSeconds)));
        }
        const CWString strReport = astrLines.Join(u"\r\n\r\n");
        LogLine(eLogGeneral, u"CConvertFilesDlg::FinishRun", u"Report: %s", strReport);
        if (m_fnReport)
            m_fnReport(strReport);
        else
            ShowMessageBox(strReport, Translate(u"Information"));
        HVCommand update;
        update.code = HVC_UPDATE_VIEW;
        update.param = kUpdateViewMask;
        (void)SendHVCommand(update);
    }
    // Must stay last: it leads to PostNcDestroy, which hands the object back to the tools core.
    // The callers of FinishRun likewise return without using a member.
    DestroyWindow();
}

void CConvertFilesDlg::OnStop()
{
    // Set before anything else, because this can run inside ConvertAudioFile through the message
    // pump. The callback then answers 0, and ProcessNextFile deletes the begun output, whose path
    // has not yet reached the entry.
    m_bStopped = true;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
    // A current file that is already complete keeps its status, since PostProcess would otherwise
    // delete its output as unfinished.
    if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_aEntries.size()) &&
        m_aEntries[size_t(m_nCurrent)].nStatus != eConvertComplete)
        m_aEntries[size_t(m_nCurrent)].nStatus = eConvertStopped;
    FinishRun();
}

void CConvertFilesDlg::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    // Reached from the destructor, the object is already on its way out; releasing it here as well
    // would free it twice.
    if (m_bDeleting)
        return;
    if (CHVToolsCore* pTools = GetToolsCore())
        (void)pTools->ReleaseModelessTool(EHVTool::Converter, this);
}

// ---- Start-up

void InstallConvertFilesTool()
{
    InstallConverterOptionsPage();
    (void)NextFileMessage();
    // The creator makes the dialog object without a window; CreateModeless makes the window later,
    // after the files were added. The cast to CConvertFilesDlg in the opener relies on this type.
    CHVToolsCore::SetToolCreator(EHVTool::Converter,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CConvertFilesDlg(); });
    SetHandlerToolOpener(EHandlerTool::Converter, [](const std::vector<SHandlerFile>& aFiles) {
        CHVToolsCore* pTools = GetToolsCore();
        auto* pDialog = pTools ? static_cast<CConvertFilesDlg*>(pTools->GetConverter()) : nullptr;
        // Uses pDialog without a test, which the check before ShowModelessTool covers. It holds
        // aFiles by reference, so it must not run after the opener has returned.
        const auto fnCreate = [pDialog, &aFiles] {
            HVDB* pDatabase = GetHVDB();
            CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
            // The old entries are cleared first, so a dialog object used again does not convert
            // files from an earlier call. A file without a record still gets a row, shown as not
            // found.
            pDialog->ClearFiles();
            for (const SHandlerFile& file : aFiles)
                pDialog->AddFile(pMap ? pMap->GetFile(file.nKey) : nullptr);
            return pDialog->CreateModeless(nullptr);
        };
        return pDialog && pTools->ShowModelessTool(EHVTool::Converter, pDialog, fnCreate, u"CConvertFilesDlg",
                                                   u"The Convert Files window could not be made");
    });
}
