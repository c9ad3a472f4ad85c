/*
 * Answers and runs the tools commands through the handler services, or through the portable device
 * engine. HandleCommand splits the traffic: a negative code is a query and goes to AnswerQuery, a
 * positive one goes to RunCommand once the block and withheld tests pass. DescribeDisabledCommand
 * builds on the same query answer to word the reason for a greyed command. Image rotation is the
 * one lasting job: RotateImages starts a thread that reports back through the three OnRotation
 * methods, and these share the busy display, the failure count and the finished flag with it.
 */
#include "ui/main/handlers/ToolsCommandHandler.h"

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/commands/GeneralCommandServices.h"
#include "ui/main/commands/OtherCommandHandler.h"

namespace {

// The location of the television section of the full-screen interface.
constexpr int kTelevisionLocation = 8;
// Rip compares this name with the current action page and also passes it to ShowActionPage, so
// both uses need the same untranslated text.
const char16_t kRipPage[] = u"Rip Disc";

// The block has two ranges, 23000 to 23023 and 31000 to 31005. Codes inside it without a command
// of their own, such as 23012, pass here and are declined in RunCommand.
bool IsToolsBlockCode(int nCode)
{
    return (nCode >= HVC_IMPORT && nCode <= HVC_WATCH_TV) || (nCode >= HVC_IMAGE_ACTION && nCode <= HVC_EDIT_IMAGE);
}

// The pattern is translated before the number goes in, so the lookup sees the fixed text with its
// %d. A translation must keep exactly one integer placeholder.
CWString Format(const char16_t* pszPattern, int nValue)
{
    return CWString::FormatNew(Translate(CWString(pszPattern)).GetString(), nValue);
}

} // namespace

bool IsToolsCommandWithheld(int nCode)
{
    // The photo tool, the downloadable licence manager and the WMA licence module are
    // Windows programs; updates come from the distribution.
    return nCode == HVC_RUN_PICTAVO || nCode == HVC_LICENSE_MANAGER || nCode == HVC_WMA_LICENSE_MANAGER;
}

CHVToolsCommandHandler::CHVToolsCommandHandler(IHVHandlerServices* pServices)
    : m_services(pServices ? *pServices : GetProgramHandlerServices())
{
}

CHVToolsCommandHandler::~CHVToolsCommandHandler()
{
    // The thread holds this object as its listener, and m_spBusy, declared after m_spRotation, is
    // destroyed before it. Stopping here happens while both members still exist.
    if (m_spRotation)
        m_spRotation->Stop();
}

LRESULT CHVToolsCommandHandler::HandleCommand(int nCode, intptr_t nParam)
{
    m_threadChecker.Check();
    // A query carries the negated command code: -23001 asks about HVC_RIP_CD. It skips the block
    // test below, because AnswerQuery gives 0 for codes it does not list.
    if (nCode < 0)
        return AnswerQuery(-nCode, nParam);
    if (!IsToolsBlockCode(nCode) || IsToolsCommandWithheld(nCode))
        return 0;
    return RunCommand(nCode, nParam);
}

LRESULT CHVToolsCommandHandler::AnswerQuery(int nCode, intptr_t nParam)
{
    if (IsToolsCommandWithheld(nCode))
        return kHVQueryDisabled;
    const auto Offer = [](bool bOn) -> LRESULT { return bOn ? kHVQueryEnabled : kHVQueryDisabled; };
    // Codes 23000 to 23005 share one rule: party mode or a remote library disables them before
    // their own drive, burner or tool is looked at. Import has no further condition and lands in
    // the default.
    if (nCode >= HVC_IMPORT && nCode <= HVC_ANALYZE_AUDIO) {
        if (m_services.IsPartyModeOn() || m_services.IsRemoteLibraryConnected())
            return kHVQueryDisabled;
        switch (nCode) {
        case HVC_RIP_CD:
            return Offer(m_services.HasRemovableVolumes());
        case HVC_BURN_CD:
            return Offer(m_services.GetBurnerCount() > 0);
        case HVC_SOUND_RECORDER:
            return Offer(m_services.HasTool(EHandlerTool::SoundRecorder));
        case HVC_CONVERT_FORMAT:
            return Offer(m_services.HasTool(EHandlerTool::Converter));
        case HVC_ANALYZE_AUDIO:
            return Offer(m_services.HasTool(EHandlerTool::AudioAnalyzer));
        default:
            return kHVQueryEnabled;
        }
    }
    switch (nCode) {
    case HVC_OPTIONS:
        // Options lies outside the range above, so party mode is tested again here. A remote
        // library does not grey it.
        return Offer(!m_services.IsPartyModeOn() && m_services.HasTool(EHandlerTool::Options));
    case HVC_LIBRARY_OPTIONS:
        return Offer(m_services.HasOptionsPages(kOptionsLibraryPage));
    case HVC_HANDHELD_UPLOAD:
    case HVC_HANDHELD_UPLOAD_DONE:
    case HVC_CLOSE_HANDHELD:
    case HVC_HANDHELD_OPTIONS:
    case HVC_HANDHELD_INFO_DUMP:
    case HVC_EJECT_HANDHELD: {
        // Both the tools core and the engine may be null, and either case greys the device
        // commands. Otherwise the engine decides, with nParam passed through unchanged.
        CHHManagerMap* pDevices = GetToolsCore() ? GetToolsCore()->GetHandheldEngine(false) : nullptr;
        return Offer(pDevices && pDevices->OffersDeviceCommand(nCode, nParam));
    }
    case HVC_VO_VOZOVER:
        return Offer(m_services.HasTool(EHandlerTool::CDLabelExport));
    case HVC_PLUGIN_MANAGER:
        return Offer(m_services.HasTool(EHandlerTool::PluginManager));
    case HVC_SKIN_MANAGER:
        return Offer(m_services.HasTool(EHandlerTool::SkinManager));
    case HVC_WATCH_TV:
        return Offer(m_services.HasTool(EHandlerTool::Television));
    case HVC_RESIZE_IMAGES:
        return Offer(m_services.HasTool(EHandlerTool::ResizeImages));
    case HVC_EDIT_IMAGE:
        return Offer(m_services.HasTool(EHandlerTool::ImageEditor));
    default:
        return 0;
    }
}

CWString CHVToolsCommandHandler::DescribeDisabledCommand(int nCode, intptr_t nParam)
{
    m_threadChecker.Check();
    // Empty means there is nothing to explain: a foreign code, a withheld command or one that is
    // enabled now. The tests below can therefore take it that the command is not offered.
    if (!IsToolsBlockCode(nCode) || IsToolsCommandWithheld(nCode) || (AnswerQuery(nCode, nParam) & kHVQueryEnabled))
        return CWString();
    const bool bPartyMode = m_services.IsPartyModeOn();
    // Party mode wins when both conditions hold, so the remote library is named only with party
    // mode off. These general reasons come before the switch, because a missing drive or burner
    // would not be the first obstacle.
    if (nCode >= HVC_IMPORT && nCode <= HVC_ANALYZE_AUDIO && !bPartyMode && m_services.IsRemoteLibraryConnected())
        return Translate(u"Not available while a library server's library is loaded.");
    if (bPartyMode && ((nCode >= HVC_IMPORT && nCode <= HVC_ANALYZE_AUDIO) || nCode == HVC_OPTIONS))
        return Translate(u"Not available in Party Mode.");
    switch (nCode) {
    case HVC_RIP_CD:
        return Translate(u"No CD or DVD drive was found.");
    case HVC_BURN_CD:
        return CWString::FormatNew(
            Translate(u"%s could not find a suitable burner installed on this machine.").GetString(),
            m_services.GetProductName());
    case HVC_HANDHELD_UPLOAD:
    case HVC_HANDHELD_UPLOAD_DONE:
    case HVC_CLOSE_HANDHELD:
    case HVC_HANDHELD_OPTIONS:
    case HVC_HANDHELD_INFO_DUMP:
    case HVC_EJECT_HANDHELD:
        return Translate(u"No portable device is connected.");
    default:
        return CWString::FormatNew(Translate(u"This build of %s does not include this tool.").GetString(),
                                   m_services.GetProductName());
    }
}

LRESULT CHVToolsCommandHandler::RunCommand(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_IMPORT:
        // Only the lowest bit of nParam counts: 3 gives true, 2 gives false.
        m_services.RunImport((nParam & 1) != 0);
        return 1;
    case HVC_RIP_CD:
        Rip();
        return 1;
    case HVC_BURN_CD:
        Burn();
        return 1;
    case HVC_SOUND_RECORDER:
        (void)m_services.OpenTool(EHandlerTool::SoundRecorder, {});
        return 1;
    case HVC_CONVERT_FORMAT:
        Convert();
        return 1;
    case HVC_ANALYZE_AUDIO:
        OpenWithFiles(EHandlerTool::AudioAnalyzer, u"Please select tracks you want to analyze.");
        return 1;
    case HVC_VO_VOZOVER:
        ExportLabels();
        return 1;
    case HVC_PLUGIN_MANAGER:
        (void)m_services.OpenTool(EHandlerTool::PluginManager, {});
        return 1;
    case HVC_SKIN_MANAGER:
        (void)m_services.OpenTool(EHandlerTool::SkinManager, {});
        return 1;
    case HVC_OPTIONS:
        m_services.ShowOptions(kOptionsAllPages, static_cast<int>(nParam));
        return 1;
    case HVC_SYNCHRONIZE_LIBRARY:
        m_services.RunAutoImport();
        return 1;
    case HVC_LIBRARY_OPTIONS:
        m_services.ShowOptions(kOptionsLibraryPage, kOptionsLibraryPage);
        return 1;
    case HVC_WATCH_TV:
        // The two recorders are tried in order and the first that answers true ends the command.
        // Only when both decline does the full-screen interface open at its television section,
        // and only if that tool exists.
        if (RunDivantaTelevisionRecord() || RunWatchTelevisionRecorder())
            return 1;
        if (m_services.HasTool(EHandlerTool::Television)) {
            HVCommand command;
            command.code = HVC_FULL_SCREEN;
            command.param = kTelevisionLocation;
            (void)m_services.SendCommand(command);
        }
        return 1;
    case HVC_IMAGE_ACTION:
        // The image module has no action to run on a loaded image.
        return 1;
    // Angles are clockwise, so a left turn is 270 degrees. The empty list makes RotateImages use
    // the current files, and its result is dropped: the command counts as handled even when no
    // rotation starts.
    case HVC_ROTATE_LEFT:
        (void)RotateImages(270, {});
        return 1;
    case HVC_ROTATE_RIGHT:
        (void)RotateImages(90, {});
        return 1;
    case HVC_ROTATE_UPSIDE_DOWN:
        (void)RotateImages(180, {});
        return 1;
    case HVC_RESIZE_IMAGES: {
        // The files are read before the question, so the tool gets the list as it stood when the
        // command came. Answering no still returns 1.
        std::vector<SHandlerFile> aFiles = m_services.GetCurrentFiles();
        if (m_services.AskYesNo(Translate(u"This operation will alter original images.\r\n\r\n") +
                                    Translate(u"Do you want to continue?"),
                                false, u"Resize Images"))
            (void)m_services.OpenTool(EHandlerTool::ResizeImages, aFiles);
        return 1;
    }
    case HVC_EDIT_IMAGE:
        EditImage();
        return 1;
    case 23012:
    case 23014:
        return 0;
    default:
        // The cases above and the withheld test in HandleCommand leave only the device commands
        // for this branch. With no engine, or when it declines, the attempt is logged and the
        // command still counts as handled.
        if (CHHManagerMap* pDevices = GetToolsCore() ? GetToolsCore()->GetHandheldEngine(false) : nullptr;
            pDevices && pDevices->RunDeviceCommand(nCode, nParam))
            return 1;
        LogLine(eLogGeneral, u"CHVToolsCommandHandler", u"Command %d: no portable device %d", nCode,
                static_cast<int>(nParam & 0xFFFF));
        return 1;
    }
}

void CHVToolsCommandHandler::Rip()
{
    HVCommand update;
    update.code = HVC_UPDATE_VIEW;
    // Ripping takes two steps. The first command only shows the rip page; a second one, given
    // while that page is up, starts the tool. The tracks are read before the page switches to
    // Progress, so they are the ones listed when the command came.
    if (m_services.GetActionPageName() == kRipPage) {
        std::vector<SHandlerFile> aTracks = m_services.GetCurrentFiles();
        (void)m_services.ShowActionPage(kRipPage, u"Progress");
        (void)m_services.SendCommand(update);
        (void)m_services.OpenTool(EHandlerTool::RipDisc, aTracks);
        return;
    }
    (void)m_services.ShowActionPage(kRipPage, CWString());
    (void)m_services.SendCommand(update);
}

void CHVToolsCommandHandler::Burn()
{
    if (m_services.GetBurnerCount() > 0) {
        (void)m_services.ShowActionPage(u"Burner", CWString());
        return;
    }
    m_services.ShowInformation(
        CWString::FormatNew(Translate(u"%s could not find a suitable burner installed on this machine.").GetString(),
                            m_services.GetProductName()));
}

void CHVToolsCommandHandler::Convert()
{
    // With a disc view current, converting means ripping, so the two-step behaviour of Rip applies
    // and no selection is required here.
    if (m_services.IsDiscViewCurrent()) {
        Rip();
        return;
    }
    OpenWithFiles(EHandlerTool::Converter, u"Please select tracks you want to convert.");
}

void CHVToolsCommandHandler::OpenWithFiles(EHandlerTool eTool, const char16_t* pszNoFiles)
{
    const std::vector<SHandlerFile> aFiles = m_services.GetCurrentFiles();
    if (aFiles.empty()) {
        m_services.ShowInformation(Translate(pszNoFiles));
        return;
    }
    (void)m_services.OpenTool(eTool, aFiles);
}

void CHVToolsCommandHandler::ExportLabels()
{
    const std::vector<SHandlerFile> aFiles = m_services.GetCurrentFiles();
    if (aFiles.empty()) {
        m_services.ShowInformation(Translate(u"Please select tracks you want to create a CD label for."));
        return;
    }
    const int nCount = static_cast<int>(aFiles.size());
    // The limit itself passes without a question: 250 files open the tool at once, 251 ask first.
    // Answering no leaves without opening it.
    if (nCount > kLabelExportAskAbove) {
        const CWString strQuestion =
            Format(u"You have %d tracks selected for labeling, are you sure you want to continue?\r\n", nCount) +
            Translate(u"If not, click No. Then select the tracks you want to create a label for\r\n") +
            Translate(u"before selecting the VO Vozover tool.");
        if (!m_services.AskYesNo(strQuestion, true, CWString()))
            return;
    }
    (void)m_services.OpenTool(EHandlerTool::CDLabelExport, aFiles);
}

void CHVToolsCommandHandler::EditImage()
{
    const std::vector<SHandlerFile> aFiles = m_services.GetCurrentFiles();
    if (aFiles.empty())
        return;
    // Only the first file is edited. OpenTool can fail because the editor is absent or because the
    // file did not load; the HasTool test keeps the message for the second case.
    if (!m_services.OpenTool(EHandlerTool::ImageEditor, {aFiles.front()}) &&
        m_services.HasTool(EHandlerTool::ImageEditor))
        m_services.ShowInformation(Translate(u"The image editor could not load the selected file.\r\n\r\n"
                                             u"Please ensure that the file is valid and try again."));
}

bool CHVToolsCommandHandler::RotateImages(int nAngle, std::vector<SHandlerFile> aFiles)
{
    m_threadChecker.Check();
    // One rotation at a time: the thread, the display and the counters exist once. A finished
    // thread object may still be held here, and it is released below before the new one is made.
    if (IsRotating())
        return false;
    if (aFiles.empty())
        aFiles = m_services.GetCurrentFiles();
    if (aFiles.empty())
        return false;
    m_spRotation.reset();
    LogLine(eLogGeneral, u"CHVToolsCommandHandler::RotateImages", u"Rotating %d image(s) by %d degrees",
            static_cast<int>(aFiles.size()), nAngle);
    // The count and the flag are cleared before the thread starts, because its listener calls
    // change them.
    m_nRotationFailures = 0;
    m_bRotationFinished = false;
    m_spBusy = m_services.OpenBusyDisplay(Translate(u"Rotating image(s)..."));
    // The file list moves into the thread, so aFiles must not be read after this; the log line
    // above takes its size first. OnRotationDone gets the files back through GetFiles.
    m_spRotation = std::make_unique<CImageRotationThread>(nAngle, std::move(aFiles),
                                                          static_cast<IImageRotationListener*>(this));
    if (!m_spRotation->Start(THREAD_PRIORITY_BELOW_NORMAL)) {
        // Dropping the thread object makes IsRotating false again, so a failed start does not
        // block the next attempt.
        m_spRotation.reset();
        m_spBusy.reset();
        return false;
    }
    return true;
}

void CHVToolsCommandHandler::OnRotationStarting(int nIndex, int nCount)
{
    // Without a busy display the rotation goes on, with no progress text and no way to cancel from
    // here. A cancel only raises the stop flag. The index counts from 0, so index 0 of 5 reads as
    // image 1 of 5.
    if (!m_spBusy)
        return;
    if (m_spBusy->IsCancelled())
        m_spRotation->SetStopFlag();
    else
        m_spBusy->SetText(
            CWString::FormatNew(Translate(u"Rotating image %d of %d").GetString(), nIndex + 1, nCount).View());
}

void CHVToolsCommandHandler::OnRotationDone(int nIndex, bool bTurned)
{
    // A file that was not turned is only counted: its record stays as it is and no notice goes
    // out.
    if (!bTurned) {
        ++m_nRotationFailures;
        return;
    }
    // The index refers to the thread's own list, not to the current selection, which may have
    // changed since the start. The record is updated before the notice is posted.
    const int nKey = m_spRotation->GetFiles()[static_cast<size_t>(nIndex)].nKey;
    m_services.UpdateRecordFromFile(nKey);
    HVCommand notice;
    notice.code = HVC_NOTIFY_IMAGE_ROTATED;
    notice.param = nKey;
    (void)m_services.PostCommand(notice);
}

void CHVToolsCommandHandler::OnRotationFinished()
{
    // This flag alone ends the rotation for IsRotating. The thread object stays until the next
    // RotateImages or the destructor, since this call comes from its listener interface.
    m_bRotationFinished = true;
    LogLine(eLogGeneral, u"CHVToolsCommandHandler::RotateImages", u"Rotation finished; failed: %d",
            m_nRotationFailures);
    HVCommand update;
    update.code = HVC_UPDATE_VIEW;
    update.param = 1;
    (void)m_services.SendCommand(update);
    if (m_nRotationFailures > 0)
        m_services.ShowInformation(Format(u"Failed to rotate %d image(s).", m_nRotationFailures));
    if (m_spBusy)
        m_spBusy->Destroy();
    m_spBusy.reset();
}
