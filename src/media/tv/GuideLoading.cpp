/*
 * Loads the programme guide by the stored method or by the one chosen in the wizard.
 * LoadProgramGuide first deals with a running scan, then builds a wizard object, which reads the
 * settings as it is constructed. The XMLTV data must be acquired into that object before the
 * switch on its load mode imports it: a silent load does this directly, otherwise the settings
 * page does it while the dialog is open. An over-the-air load needs no document and hands over to
 * the guide scanner.
 */
#include "media/tv/GuideLoading.h"

#include <filesystem>

#include "core/DateTime.h"
#include "media/tv/GuideLoadingPages.h"
#include "media/tv/GuideScanner.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/XMLTV.h"
#include "platform/base/Wait.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// 600000 ms is 600 s, or ten minutes. RunProducer applies it to silent runs, where nobody is there
// to close a program that hangs.
constexpr int kSilentProducerTimeoutMs = 600000;

// The static inside the function is built on first use, so the owner does not depend on the order
// in which globals are initialised.
VXWndRef& WizardOwner()
{
    static VXWndRef refOwner;
    return refOwner;
}

// Inner quotes are dropped, not escaped: ab"c becomes "abc". Empty text becomes a pair of quotes,
// so the option in front of it still has a value.
CWString Quoted(const CWString& strText)
{
    CWString strClean = strText;
    strClean.Remove(u'"');
    return u"\"" + strClean + u"\"";
}

void ShowGuideInformation(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

// The guide of the document goes in after the 14-day purge; the number of programmes added.
int ImportAcquiredGuide(CLoadProgramGuideWizard& settings)
{
    CTVDeviceManager* pManager = GetTVDeviceManager(true);
    if (!pManager)
        return 0;
    return pManager->GetRecordingManager().ImportGuide(settings.document, kGuideKeepDays, settings.sourceFile);
}

// Purges old programmes and starts the scan. The change notification goes out even when the scan
// fails to start, because the purge may already have changed the guide.
void StartOverTheAirScan(bool bSilent)
{
    std::unique_ptr<CBusyDisplay> spBusy;
    if (!bSilent)
        spBusy = CreateBusyDisplay(nullptr, Translate(u"Starting over the air scan..."));
    CTVGuideScanner* pScanner = GetTVGuideScanner(true);
    if (CTVDeviceManager* pManager = GetTVDeviceManager(true))
        (void)pManager->GetRecordingManager().PurgeGuide(14);
    if (!pScanner || !pScanner->StartScan(0, bSilent)) {
        LogLine(eLogTV, u"LoadProgramGuide", u"The over the air scan could not be started");
        // The busy display is taken down first, so it does not stay up while the message box waits
        // for the user.
        spBusy.reset();
        if (!bSilent)
            ShowGuideInformation(u"Over the air scan could not be started.\r\n\r\nPlease ensure that you have a "
                                 u"valid television tuner and that it is not in use.");
    }
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
}

} // namespace

// The pages are built for silent loads too, since the settings and the wizard are one object.
CLoadProgramGuideWizard::CLoadProgramGuideWizard()
{
    LoadSettings();
    AddGuideLoadingPages(*this);
}

CLoadProgramGuideWizard::~CLoadProgramGuideWizard() = default;

void CLoadProgramGuideWizard::LoadSettings()
{
    CSettingsKey key;
    (void)key.Open(u"Properties");
    loadMode = key.ReadInt(u"EPG - Load Mode", eGuideLoadOverTheAir);
    recurring = key.ReadInt(u"EPG - Load Recurring", 0);
    runExecutable = key.ReadInt(u"EPG - XMLTV Run Executable", 0);
    executable = key.ReadString(u"EPG - XMLTV Executable");
    arguments = key.ReadString(u"EPG - XMLTV Arguments");
    xmltvFile = key.ReadString(u"EPG - XMLTV File");
    mc2xmlExecutable = key.ReadString(u"EPG - MC2XML Executable");
    country = key.ReadString(u"EPG - MC2XML Country", u"US");
    postalCode = key.ReadString(u"EPG - MC2XML Zip Code");
    dataSource = key.ReadInt(u"EPG - MC2XML Data Source", 0);
    // The reset is not stored: each new object starts with it off, so a reset asked for once is
    // not repeated by later silent loads.
    resetMc2xml = 0;
}

void CLoadProgramGuideWizard::SaveSettings()
{
    CSettingsKey key;
    if (!key.Open(u"Properties", kSettingsCreate))
        return;
    // Reset is not written as the load mode. The method stored before stays, and only the
    // recurring flag goes to 0, so a later silent load does not repeat the reset.
    if (loadMode == eGuideLoadReset)
        recurring = 0;
    else
        (void)key.WriteInt(u"EPG - Load Mode", loadMode);
    (void)key.WriteInt(u"EPG - Load Recurring", recurring);
    // Only the chosen method's values are written; what is stored for the other method stays for
    // the next time it is picked.
    if (loadMode == eGuideLoadXMLTV) {
        (void)key.WriteInt(u"EPG - XMLTV Run Executable", runExecutable);
        (void)key.WriteString(u"EPG - XMLTV Executable", executable);
        (void)key.WriteString(u"EPG - XMLTV Arguments", arguments);
        (void)key.WriteString(u"EPG - XMLTV File", xmltvFile);
    } else if (loadMode == eGuideLoadMc2xml) {
        (void)key.WriteString(u"EPG - MC2XML Executable", mc2xmlExecutable);
        (void)key.WriteString(u"EPG - MC2XML Country", country);
        (void)key.WriteString(u"EPG - MC2XML Zip Code", postalCode);
        (void)key.WriteInt(u"EPG - MC2XML Data Source", dataSource);
    }
    (void)key.Flush();
}

CWString CLoadProgramGuideWizard::GetMc2xmlDataFile()
{
    return CombinePath(GetSharedDataFolder(), u"Settings/mc2xml/mc2xml.dat");
}

// With country US, postal code 10001, output a.xml and settings file b.dat the result is -c "US"
// -g "10001" -o "a.xml" -D "b.dat" -U. Data source 1 adds -t at the end.
CWString CLoadProgramGuideWizard::GetMc2xmlParameters(const CWString& strOutputFile, const CWString& strDataFile) const
{
    CWString strParameters = u"-c " + Quoted(country) + u" -g " + Quoted(postalCode) + u" -o " + Quoted(strOutputFile) +
                             u" -D " + Quoted(strDataFile) + u" -U";
    if (dataSource == 1)
        strParameters += u" -t";
    return strParameters;
}

// Blocks until the program ends, the time limit passes or the cancel event is set. The result and
// the exit code go to the log; AcquireXMLTVData ignores them and goes by the cancel event and by
// whether the file can be read.
bool CLoadProgramGuideWizard::RunProducer(const CWString& strProgram, const CWString& strParameters, bool bSilent,
                                          HANDLE hCancel)
{
    SRunProgram run;
    run.m_strProgram = strProgram;
    run.m_strParameters = strParameters;
    run.m_bWait = true;
    run.m_nTimeoutMs = bSilent ? kSilentProducerTimeoutMs : -1;
    run.m_nPriorityClass = NORMAL_PRIORITY_CLASS;
    run.m_bHidden = bSilent;
    run.m_hCancelEvent = hCancel;
    const bool bRan = RunProgram(run);
    LogLine(eLogTV, u"CLoadProgramGuideWizard::RunProducer", u"%s ended: %d (%d)", strProgram, bRan ? 1 : 0,
            run.m_nExitCode);
    return bRan;
}

int CLoadProgramGuideWizard::AcquireXMLTVData(bool bSilent, HANDLE hCancel)
{
    CLogScope scope(eLogTV, u"CLoadProgramGuideWizard::AcquireXMLTVData");
    CWString strFile;
    if (loadMode == eGuideLoadXMLTV) {
        if (runExecutable)
            (void)RunProducer(executable, arguments, bSilent, hCancel);
        strFile = xmltvFile;
    } else if (loadMode == eGuideLoadMc2xml) {
        // mc2xml writes to a temporary file with a unique name, which is deleted again once it has
        // been read.
        MakeUniqueFileName(strFile, u"XMLTV", u"xml", false, true, GetTempFolder());
        const CWString strDataFile = GetMc2xmlDataFile();
        std::error_code error;
        // The error_code forms report a failure through the variable instead of throwing, so a
        // folder that cannot be made does not end the load here.
        std::filesystem::create_directories(std::filesystem::path(strDataFile.ToUtf8()).parent_path(), error);
        if (resetMc2xml)
            std::filesystem::remove(strDataFile.ToUtf8(), error);
        (void)RunProducer(mc2xmlExecutable, GetMc2xmlParameters(strFile, strDataFile), bSilent, hCancel);
    } else {
        // The other modes have no file to read. That counts as success, so a silent over-the-air
        // load goes on to the switch in LoadProgramGuide.
        return 1;
    }
    // A wait of 0 ms only polls the event. The check stands before the read because a killed
    // producer may have left half a file.
    if (hCancel && WaitForSingleObject(hCancel, 0) == WAIT_OBJECT_0) {
        LogLine(eLogTV, u"CLoadProgramGuideWizard::AcquireXMLTVData", u"Cancelled");
        return 0;
    }
    std::unique_ptr<CBusyDisplay> spBusy;
    if (!bSilent)
        spBusy = CreateBusyDisplay(nullptr, Translate(u"Loading XMLTV data..."));
    // The user can go back and acquire again, so channels of an earlier file must not stay in the
    // map.
    channelMap.clear();
    // The name is kept for ImportGuide, which gets it with the document. For mc2xml it outlives
    // the file itself, which is removed below.
    sourceFile = strFile;
    const bool bRead = ReadXMLTVChannels(strFile, document, channelMap);
    if (loadMode == eGuideLoadMc2xml) {
        std::error_code error;
        std::filesystem::remove(strFile.ToUtf8(), error);
    }
    LogLine(eLogTV, u"CLoadProgramGuideWizard::AcquireXMLTVData", u"%s: %d channels", strFile,
            static_cast<int>(channelMap.size()));
    return bRead ? 1 : 0;
}

// Saves once more, because the finish page only sets the recurring flag, and because an
// over-the-air load or a reset skips the settings page, the other place that saves.
void CLoadProgramGuideWizard::OnFinish()
{
    SaveSettings();
    CTVWizard::OnFinish();
}

void SetProgramGuideWizardOwner(const VXWndRef& refOwner)
{
    WizardOwner() = refOwner;
}

int LoadProgramGuide(bool bStopIfRunning, bool bSilent)
{
    CLogScope scope(eLogTV, u"LoadProgramGuide");
    // A running scan ends the call here in each case: it is stopped, reported to the user or, for
    // a silent call without the stop flag, left alone. No second load starts beside it.
    if (CTVGuideScanner* pScanner = GetTVGuideScanner(false); pScanner && pScanner->IsRunning()) {
        if (bStopIfRunning) {
            (void)pScanner->StopScan();
            (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
        } else if (!bSilent) {
            ShowGuideInformation(u"There is an over the air scan already in progress.");
        }
        return 1;
    }
    CLoadProgramGuideWizard wizard;
    if (bSilent) {
        if (!wizard.AcquireXMLTVData(true))
            return 1;
    } else {
        // The time is stored before the dialog opens, so a wizard that is then cancelled counts as
        // shown too.
        CSettingsKey key;
        if (key.Open(u"Properties", kSettingsCreate))
            (void)key.WriteString(u"EPG - Last User Dialog", FormatDateText(GetCurrentTimeAsDate()));
        if (wizard.DoModal(WizardOwner()) != IDOK)
            return 1;
    }
    // In the XMLTV modes the document is already in the wizard object at this point, so the cases
    // below only import it.
    switch (wizard.loadMode) {
    case eGuideLoadOverTheAir:
        StartOverTheAirScan(bSilent);
        break;
    case eGuideLoadXMLTV:
    case eGuideLoadMc2xml: {
        std::unique_ptr<CBusyDisplay> spBusy;
        if (!bSilent)
            spBusy = CreateBusyDisplay(nullptr, Translate(u"Loading XMLTV data..."));
        const int nAdded = ImportAcquiredGuide(wizard);
        spBusy.reset();
        // A file can be readable and still add nothing, for example when none of its channels
        // match the user's list, so the count is checked as well.
        if (nAdded < 1 && !bSilent)
            ShowGuideInformation(u"The XMLTV file is not valid, or does not contain any program information for "
                                 u"channels in your channel list.");
        break;
    }
    case eGuideLoadReset:
        if (CTVDeviceManager* pManager = GetTVDeviceManager(true))
            (void)pManager->GetRecordingManager().PurgeGuide(-1);
        (void)PostHVCommandArgs(HVC_NOTIFY_TV_GUIDE_CHANGED, 0);
        break;
    default:
        break;
    }
    return 1;
}
