/*
 * Lets tests drive the job pages without real drives, devices or encoders. The fixture points
 * JobServices() at its fakes, so a page opened with Show reads their public members as the state
 * of the jobs, and its calls leave counts, lists or words there for the test to check. Commands
 * posted to the hidden frame window and timers on the test clock take effect when the queue is
 * pumped, which Show, Notify and Advance do before they return. Message boxes are answered at once
 * from m_nAnswer. A derived fixture calls this SetUp before its own steps and this TearDown after
 * them.
 */
#pragma once
// Shared by the job pages' tests: the action window of the action window's tests with the job
// pages registered, stand-in jobs whose state a test sets, the answers of the message boxes,
// and a look at the pages the host shows.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../actionwindow/ActionWindowTestSupport.h"
#include "app/core/Router.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/commands/HVCommand.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/SkinItem.h"
#include "ui/main/jobpages/JobPagesInstall.h"
#include "ui/main/jobpages/JobServices.h"

namespace job_test {

// The command frame: posted commands run through the router, as the main frame runs them.
inline LRESULT JobTestFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Hands a posted command record to the router. Without this branch it would end in
    // DefWindowProcW, and Notify would reach no page.
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}
inline constexpr const char16_t* kJobTestFrameClass = u"Halvora Job Pages Test Frame";

// The queries ignore the drive they are asked about, so one state answers for all drives. Two
// queues exist side by side without a link: m_nQueued only counts the files added, while m_anQueue
// holds the entry numbers that are looked up, removed and reordered.
class CFakeBurns final : public IBurnJobs {
public:
    CWString GetProgressText(const CWString&) override { return m_strProgress; }
    CWString GetStatusText(const CWString&) override { return m_strStatus; }
    void CancelBurn(const CWString& strDrive) override { m_astrCancelled.push_back(strDrive.ToUtf8()); }
    // A text can be taken once. The entry is erased on the way out, so a second call with the same
    // id gives an empty string, as an unknown id does.
    CWString TakeText(int nId) override
    {
        const auto it = m_mapTexts.find(nId);
        if (it == m_mapTexts.end())
            return CWString();
        CWString strText = it->second;
        m_mapTexts.erase(it);
        return strText;
    }
    bool GetQueueStatus(const CWString&, CWString& strStatus) override
    {
        // With m_nQueued at 3 the text is "3 files queued" and the result true; at 0 the text is
        // emptied and the result false.
        strStatus = m_nQueued > 0 ? CWString::FormatNew(u"%d files queued", m_nQueued) : CWString();
        return m_nQueued > 0;
    }
    bool IsTestMode() override { return m_bTestMode; }
    bool CheckQueueBeforeBurn(const CWString&, bool& bShowDrive) override
    {
        bShowDrive = false;
        // A burn may go ahead only with files queued and no download pending. An empty queue and a
        // pending download both give false, and IsWaitingForDownloads tells them apart.
        return m_nQueued > 0 && !m_bDownloading;
    }
    bool IsWaitingForDownloads(const CWString&) override { return m_bDownloading; }
    bool AddToQueue(const CWString&, const CMediaInfoArray& files) override
    {
        // Only the number of files is kept, so a test can see how many were added but not which.
        m_nQueued += files.GetCount();
        return true;
    }
    void ConfirmClearQueue(const CWString&) override { ++m_nClearQuestions; }
    CWString GetFirstUsableDrive() override { return m_strFirstDrive; }
    std::vector<std::pair<CWString, CWString>> GetBurners() override { return m_aBurners; }
    bool HasChosenDiscType() override { return m_bTypeChosen; }
    int SelectBurnMode(const CMediaInfoArray&) override { return m_nBurnMode; }
    bool HasEncoder(const CWString& strEncoder) override
    {
        // Any name other than "MP3 Encoder" is answered with the WMA flag, a misspelt one
        // included.
        return strEncoder == u"MP3 Encoder" ? m_bHasMP3 : m_bHasWMA;
    }
    int GetTranscodeFormat() override { return m_nFormat; }
    void SaveTranscoding(const CWString& strEncoder, int nFormat) override
    {
        m_strEncoder = strEncoder;
        // GetTranscodeFormat reads this same member, so a saved format is what the page gets back
        // next time.
        m_nFormat = nFormat;
    }
    bool ShowTranscodingOptions(HWND) override { return true; }
    bool GetCloseDisc() override { return m_bCloseDisc; }
    void SetCloseDisc(bool bClose) override { m_bCloseDisc = bClose; }
    bool IsWriterBusy(const CWString&, bool& bQueueState) override
    {
        bQueueState = false;
        // Entries in m_anQueue make the writer busy even when nothing burns. Files counted in
        // m_nQueued do not.
        return m_bBurning || !m_anQueue.empty();
    }
    bool IsBurning(const CWString&) override { return m_bBurning; }
    bool HasQueueEntry(const CWString&, int nEntry) override
    {
        return std::find(m_anQueue.begin(), m_anQueue.end(), nEntry) != m_anQueue.end();
    }
    // Removes each occurrence of the number; an unknown one leaves the queue as it is.
    void RemoveQueueEntry(const CWString&, int nEntry) override { std::erase(m_anQueue, nEntry); }
    // The given list replaces the queue outright, so an entry left out of it is dropped.
    void SetQueueOrder(const CWString&, const std::vector<int>& anEntries) override { m_anQueue = anEntries; }
    void SaveQueue(const CWString&) override { ++m_nQueueSaves; }
    CWString GetQueueStatusOf(CMediaFile*) override { return m_strQueueStatus; }
    CWString GetBurnStatusOf(CMediaFile*, int nIndex) override
    {
        // Row 2 of a running burn reads "Burning row 2". A negative index stands for no row and
        // gives an empty text, as does an idle writer.
        return m_bBurning && nIndex >= 0 ? CWString::FormatNew(u"Burning row %d", nIndex) : CWString();
    }
    bool PrepareWriter(const CWString& strDrive, int nDiscType, const CWString& strDiscName) override
    {
        // Drive, disc type and disc name are joined by spaces, so /dev/sr0 with type 1 and the
        // name Mix is recorded as "/dev/sr0 1 Mix".
        m_astrPrepared.push_back(strDrive.ToUtf8() + " " + std::to_string(nDiscType) + " " + strDiscName.ToUtf8());
        return true;
    }

    // The id under which the next notification names the text.
    int PutText(const CWString& strText)
    {
        // The counter is raised before use, so the first id is 1 and 0 never names a text. Pass
        // the returned id on in the notification, from which the page fetches the text with
        // TakeText.
        m_mapTexts[++m_nLastId] = strText;
        return m_nLastId;
    }

    CWString m_strProgress = u"Writing track 1";
    CWString m_strStatus = u"Writing";
    std::vector<std::string> m_astrCancelled;
    int m_nQueued = 0;
    bool m_bTestMode = false;
    bool m_bDownloading = false;
    int m_nClearQuestions = 0;
    // This is the second drive of m_aBurners, so a page that simply took the first one listed
    // would give a different result.
    CWString m_strFirstDrive = u"/dev/sr1";
    std::vector<std::pair<CWString, CWString>> m_aBurners{{u"/dev/sr0", u"Drive sr0"}, {u"/dev/sr1", u"Drive sr1"}};
    bool m_bTypeChosen = true;
    int m_nBurnMode = -1;
    bool m_bHasMP3 = true;
    bool m_bHasWMA = true;
    int m_nFormat = 0;
    CWString m_strEncoder;
    bool m_bCloseDisc = false;
    std::vector<std::string> m_astrPrepared;
    bool m_bBurning = false;
    std::vector<int> m_anQueue;
    int m_nQueueSaves = 0;
    CWString m_strQueueStatus;
    std::map<int, CWString> m_mapTexts;
    int m_nLastId = 0;
};

// Plays a single device with the key phone-1 and the number 1. m_bExists rules DeviceExists,
// IsConnected and FindDeviceKey together, so clearing it makes the device vanish for all three.
class CFakeDevices final : public IDeviceJobs {
public:
    bool DeviceExists(const CWString& strKey) override { return m_bExists && strKey == u"phone-1"; }
    CWString GetDisplayName(const CWString&) override { return u"Phone (E:)"; }
    bool GetTransfer(const CWString&, SDeviceTransfer& transfer) override
    {
        // The transfer is copied out even when the result is false, so a caller has to go by the
        // result and not by the data.
        transfer = m_transfer;
        return m_bTransfer;
    }
    bool CanEject(const CWString&) override { return m_bCanEject; }
    void Eject(const CWString&) override { ++m_nEjects; }
    void ConfirmCancel(const CWString&) override { ++m_nCancels; }
    bool IsConnected(const CWString&) override { return m_bExists; }
    bool IsBusy(const CWString&) override { return m_bBusy; }
    bool CanTransfer(const CWString&) override { return true; }
    bool HasSyncSettings(const CWString&) override { return m_bSync; }
    bool HasSizeAnalysis(const CWString&) override { return true; }
    CWString GetSyncStatusText(const CWString&) override { return u"12 files to transfer"; }
    CWString GetDeviceUID(const CWString&) override { return u"phone-1"; }
    int GetDeviceNumber(const CWString&) override { return 1; }
    CWString FindDeviceKey(int nDeviceNumber) override
    {
        return nDeviceNumber == 1 && m_bExists ? CWString(u"phone-1") : CWString();
    }
    void PrepareTransfer(const CWString&) override { ++m_nPrepared; }
    bool Upload(const CWString&) override
    {
        // Counted before the outcome is known: an upload that fails because m_bUploadWorks is off
        // still raises the number.
        ++m_nUploads;
        return m_bUploadWorks;
    }
    int HandleDrop(const CWString&, const CMediaInfoArray& files) override { return files.GetCount() > 0 ? 1 : 0; }
    void ResetQueues(const CWString&) override { ++m_nResets; }
    void RecheckSync(const CWString&) override { ++m_nRechecks; }
    void ShowOptions(const CWString&) override {}
    bool IsDrive(const CWString&) override { return m_bIsDrive; }
    bool MayShowMenu(const CWString&) override { return true; }
    CWString GetFileStateText(const CWString&, int nFileKey) override
    {
        return m_setQueued.count(nFileKey) ? CWString(u"Delete On Sync") : CWString();
    }
    bool RemoveFromQueue(const CWString&, int nFileKey, bool& bSyncQueued) override
    {
        // Reports membership of m_setSyncQueued but leaves that set alone. The result tells
        // whether the key was in m_setQueued, so removing the same file twice gives true and then
        // false.
        bSyncQueued = m_setSyncQueued.count(nFileKey) != 0;
        return m_setQueued.erase(nFileKey) != 0;
    }
    void DeleteFilesFromDevice(const CWString&, const std::vector<int>& anFileKeys) override
    {
        // Keys pile up over several calls, in the order in which they were deleted.
        m_anDeleted.insert(m_anDeleted.end(), anFileKeys.begin(), anFileKeys.end());
    }
    void RestartQueue(const CWString&) override {}
    void CopyToComputer(const CWString&, const CMediaInfoArray&) override {}
    bool EditDVDRipInfo(const CWString&, CMediaInfoArray&) override { return false; }

    bool m_bExists = true;
    bool m_bTransfer = true;
    bool m_bCanEject = true;
    SDeviceTransfer m_transfer;
    int m_nEjects = 0;
    int m_nRechecks = 0;
    int m_nCancels = 0;
    bool m_bBusy = false;
    bool m_bSync = false;
    bool m_bUploadWorks = true;
    int m_nPrepared = 0;
    int m_nUploads = 0;
    int m_nResets = 0;
    bool m_bIsDrive = true;
    std::set<int> m_setQueued;
    std::set<int> m_setSyncQueued;
    std::vector<int> m_anDeleted;
};

// The flags move only as far as the calls below take them. StartRip ends the idle state and
// CancelRip only marks the rip as cancelled, so a cancelled rip is not idle until SetIdle is
// called or the test sets m_bIdle.
class CFakeCDRips final : public ICDRipJobs {
public:
    bool IsIdle() override { return m_bIdle; }
    void SetIdle() override { m_bIdle = true; }
    bool IsCancelled() override { return m_bCancelled; }
    int GetRetryRequest() override { return m_nRetry; }
    bool IsAutoRip() override { return m_bAutoRip; }
    CWString GetLastError() override { return m_strError; }
    int GetProgress() override { return m_nProgress; }
    bool HasQueue() override { return m_bQueue; }
    bool IsQueueIdle() override { return m_bQueueIdle; }
    double GetSpeed() override { return m_dSpeed; }
    void GetStatusText(CWString& strFirst, CWString& strSecond) override
    {
        strFirst = u"Ripping 3 tracks";
        strSecond = u"1 of 3 tracks processed";
    }
    // HasQueue answers false from now on, and no other method brings the queue back; a test sets
    // m_bQueue itself.
    void ReleaseQueue() override { m_bQueue = false; }
    void StartRip(bool bRestart) override
    {
        m_astrCalls.push_back(bRestart ? "restart" : "start");
        // m_bCancelled is left as it was, so a test that restarts after a cancel has to clear it.
        m_bIdle = false;
    }
    void CancelRip() override
    {
        m_astrCalls.push_back("cancel");
        m_bCancelled = true;
    }
    void ClearRipList() override
    {
        m_astrCalls.push_back("clear");
        m_anRipList.clear();
    }
    void FillRipList() override
    {
        m_astrCalls.push_back("fill");
        // Replaces the list with the keys a test put into m_anFill. That is empty by default, and
        // filling then leaves no tracks.
        m_anRipList = m_anFill;
    }
    void GetRipList(CMediaInfoArray& files) override
    {
        // Appends to whatever the array already holds. The keys are those of files in the library,
        // such as AddTrack returns.
        for (const int nKey : m_anRipList)
            files.Append(nKey);
    }
    void GetDiscTracks(CMediaInfoArray& files) override
    {
        for (const int nKey : m_anDiscTracks)
            files.Append(nKey);
    }
    bool IsRipping(const CWString&) override { return m_bRipping; }
    void OnRipSelectionChanged() override { ++m_nSelectionChanges; }
    CWString GetTrackStatus(int) override { return m_strTrackStatus; }

    CWString m_strTrackStatus;
    bool m_bIdle = true;
    bool m_bCancelled = false;
    int m_nRetry = 0;
    bool m_bAutoRip = false;
    CWString m_strError = u"Read error on track 2";
    int m_nProgress = 0;
    bool m_bQueue = true;
    bool m_bQueueIdle = false;
    double m_dSpeed = 0;
    std::vector<std::string> m_astrCalls;
    std::vector<int> m_anRipList;
    std::vector<int> m_anFill;
    std::vector<int> m_anDiscTracks;
    bool m_bRipping = false;
    int m_nSelectionChanges = 0;
};

class CFakeDVDRips final : public IDVDRipJobs {
public:
    bool IsRunning() override { return m_bRunning; }
    // The refusal text decides the outcome. Left empty, the rip runs and the result is true; with
    // a text, that becomes the reason, the result is false and m_bRunning is cleared. m_nStarts
    // counts both kinds of attempt.
    bool Start(CWString& strReason) override
    {
        ++m_nStarts;
        strReason = m_strRefusal;
        m_bRunning = m_strRefusal.IsEmpty();
        return m_bRunning;
    }
    // Only counts. IsRunning stays true until the test clears m_bRunning, which leaves room to
    // look at the page between the request and the end.
    void Cancel() override { ++m_nCancels; }
    int FindTitles() override { return m_nTitles; }
    CWString GetDrive() override { return u"/media/dvd"; }
    void GetProgressText(CWString& strFirst, CWString& strSecond) override
    {
        strFirst = u"Title 1";
        strSecond = m_strSecond;
    }

    bool m_bRunning = false;
    CWString m_strRefusal;
    CWString m_strSecond = u"Encoding";
    int m_nStarts = 0;
    int m_nCancels = 0;
    int m_nTitles = 0;
};

// Start and Stop are not symmetric: Start only logs the call, so a test sets m_bRunning itself to
// show a running conversion, while Stop clears it.
class CFakeConversions final : public IConvertJobs {
public:
    bool IsRunning() override { return m_bRunning; }
    int GetFileCount() override { return m_nFiles; }
    CWString GetStatusText() override { return CWString::FormatNew(u"%d files to convert", m_nFiles); }
    void AddFiles(const CMediaInfoArray& files) override { m_nFiles += files.GetCount(); }
    void Start() override { m_astrCalls.push_back("start"); }
    void Stop() override
    {
        m_astrCalls.push_back("stop");
        m_bRunning = false;
    }
    void ClearFiles() override { m_nFiles = 0; }
    void ChooseFormat(HWND) override { m_astrCalls.push_back("format"); }
    void ShowOutputOptions(HWND) override { m_astrCalls.push_back("output"); }

    bool m_bRunning = false;
    int m_nFiles = 0;
    std::vector<std::string> m_astrCalls;
};

class CJobPagesTest : public action_test::CActionWindowTest {
protected:
    void SetUp() override
    {
        CActionWindowTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = JobTestFrameProc;
        wc.lpszClassName = kJobTestFrameClass;
        RegisterClassW(&wc);
        m_hFrame = CreateWindowExW(0, kJobTestFrameClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
        // The frame has to exist by now, since commands are posted to this window.
        SetCommandFrameWindow(m_hFrame);
        InstallJobPages();
        // Begins with an empty set, so no service from an earlier test remains. The pointers lead
        // to members of this fixture, which is why TearDown empties the set again.
        JobServices() = SJobServices{};
        JobServices().pBurns = &m_burns;
        JobServices().pDevices = &m_devices;
        JobServices().pCDRips = &m_cdRips;
        JobServices().pDVDRips = &m_dvdRips;
        JobServices().pConversions = &m_conversions;
        // Keeps a message box from waiting for a user and records its text in m_astrAsked.
        // m_nAnswer is read at each question, so a test can change the answer between two of them.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrAsked.push_back(CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        // Takes the page makers out by name. A page newly added to InstallJobPages needs its name
        // here too, or its maker would remain for later tests.
        for (const char16_t* pszName : {u"Burner", u"Handheld", u"Rip Disc", u"Converter", u"Camera"})
            SetActionWindowPageMaker(pszName, nullptr);
        SetTransferDeviceResolver(nullptr);
        // Runs while the frame and the job services are still in place, because pages that close
        // during it may yet use them.
        CActionWindowTest::TearDown();
        // The router lets go of the frame before the window is destroyed, so no command is posted
        // to a dead handle. The class comes last, as it cannot be unregistered while a window of
        // it exists.
        SetCommandFrameWindow(nullptr);
        DestroyWindow(m_hFrame);
        UnregisterClassW(kJobTestFrameClass, nullptr);
        JobServices() = SJobServices{};
    }

    // The pane's page as the class, after the host showed it expanded.
    template <typename TPage>
    TPage* Show(const CWString& strName, const CWString& strParameter)
    {
        // The action window is made on the first call and then reused, so a test can show several
        // pages one after another.
        if (!m_spActions)
            MakeActions();
        CActionWindowPane* pPane = m_spActions->ShowPage(strName, strParameter, true, true, nullptr, true);
        Pump();
        // The pane may have closed itself meanwhile.
        if (!pPane || m_spActions->IndexOf(pPane) < 0)
            return nullptr;
        // Null means that the pane is gone or that its page is of another class, so tests assert
        // the result before using it.
        return dynamic_cast<TPage*>(pPane->GetPageWindow());
    }
    // A notification of the command bus, as a job posts it.
    void Notify(int nCode, intptr_t nParam = 0)
    {
        // Posting only queues the command. The pump after it delivers it, so the page has reacted
        // by the time Notify returns.
        PostHVCommandArgs(nCode, nParam);
        Pump();
    }
    // A track of the current library: its album, length in seconds and file type.
    static int AddTrack(const char16_t* pszAlbum, int nSeconds, const char16_t* pszType = u"cda")
    {
        HVDB* pLibrary = GetHVDB();
        // Held until the return, so the file is created and its fields are set under one lock.
        CScopedLock lock(pLibrary->GetLock());
        CMediaFile* pFile = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetFieldValue(pLibrary->GetFieldArray()->FindField(u"Album"), pszAlbum, false);
        // The length is stored as a text of whole seconds, so 180 becomes "180".
        pFile->SetFieldValue(pLibrary->GetFieldArray()->FindField(u"Duration"), CWString::FormatNew(u"%d", nSeconds),
                             false);
        pFile->SetFieldValue(pLibrary->GetFieldArray()->FindField(u"Filename"), u"/media/cd/Track01.cda", false);
        pFile->SetFieldValue(pLibrary->GetFieldArray()->FindField(u"File Type"), pszType, false);
        return pFile->GetKey();
    }
    // Files of the current library with the media type; one per name.
    static CMediaInfoArray MediaFiles(std::initializer_list<const char16_t*> apszTypes)
    {
        HVDB* pLibrary = GetHVDB();
        CMediaInfoArray files(pLibrary);
        CScopedLock lock(pLibrary->GetLock());
        for (const char16_t* pszType : apszTypes) {
            CMediaFile* pFile = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pLibrary->GetFieldArray()->FindField(u"Media Type"), pszType, false);
            // The keys follow the order of the given names, so a test can tell the files apart by
            // their place.
            files.Append(pFile->GetKey());
        }
        return files;
    }
    // The clock moves by the step, and due timers run.
    void Advance(uint64_t nMs)
    {
        // Moving the clock runs nothing by itself; the timers that have come due fire in the pump
        // that follows.
        Clock().Advance(nMs);
        Pump();
    }
    static std::string Text(VXSkinItem* pItem) { return pItem ? pItem->GetString(u"Text").ToUtf8() : "<none>"; }
    static std::string Title(IActionWindowPage& page)
    {
        CWString strTitle;
        page.GetTitle(strTitle);
        return strTitle.ToUtf8();
    }

    HWND m_hFrame = nullptr;
    CFakeBurns m_burns;
    CFakeDevices m_devices;
    CFakeCDRips m_cdRips;
    CFakeDVDRips m_dvdRips;
    CFakeConversions m_conversions;
    std::vector<std::string> m_astrAsked;
    // Questions are answered with Yes unless a test sets another button before the box appears.
    int m_nAnswer = IDYES;
};

} // namespace job_test
