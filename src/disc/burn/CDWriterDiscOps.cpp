// Closing and erasing the disc in a burner's drive, and the record of a burned audio CD.
#include "core/DynArray.h"
#include "disc/burn/BurnCommands.h"
#include "disc/burn/BurnManager.h"
#include "disc/burn/CDPlayerIni.h"
#include "disc/burn/CDWriterDlg.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

// Yields null while there is no library, so each caller below tests the pointer before it reads a
// volume name or marks the drive busy.
CRemovableDB* DiscOpsRemovable()
{
    HVDB* pLibrary = GetHVDB();
    return pLibrary ? pLibrary->GetRMDB() : nullptr;
}

} // namespace

// Compares the start of the path with the whole volume string. A volume of two characters or fewer
// matches nothing: "E:" is rejected, while "E:\" is accepted.
bool IsPathOnVolume(const CWString& strPath, const CWString& strVolume)
{
    if (strVolume.GetLength() <= 2 || strPath.Left(strVolume.GetLength()) != strVolume)
        return false;
    if (strPath.GetLength() == strVolume.GetLength())
        return true;
    // Both indexes are in range: the volume has at least three characters, and the path begins
    // with it and has a different length, so it is longer.
    const char16_t chLast = strVolume[strVolume.GetLength() - 1];
    const char16_t chNext = strPath[strVolume.GetLength()];
    // Whole components only: "E:\Backup" holds "E:\Backup\a.mp3", not "E:\Backup2\a.mp3".
    return chLast == u'/' || chLast == u'\\' || chLast == u':' || chNext == u'/' || chNext == u'\\';
}

// Returns true once the close has started, not when it is done; m_bBusy then stays set. It applies
// to data discs alone, as type 0 is audio.
bool CCDWriterDlg::CloseDisc()
{
    if (m_nCDType == 0 || !m_spControl)
        return false;
    if (AskMessageBox(Translate(u"The current disc will be immediately closed so no further data may be written to "
                                u"it.\r\n") +
                          Translate(u"Do you want to continue with the closing operation?"),
                      Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES)
        return false;
    SetStatusText(Translate(u"Closing disc, please wait..."));
    CRemovableDB* pRemovable = DiscOpsRemovable();
    const CWString strName = pRemovable ? pRemovable->GetVolumeNameOfDrive(m_strDrive) : CWString();
    // Compares just the first 12 characters, the length of "Unnamed Disc", so a placeholder name
    // with something after it, such as "Unnamed Disc (E:)", is not written as the label either.
    if (strName.Left(12).CompareNoCase(Translate(u"Unnamed Disc").Left(12)) != 0)
        m_spControl->SetVolumeLabel(strName.ToUtf8());
    m_spControl->SetTempFolder(CPropertiesFileLocationDlg().GetTempLocation().ToUtf8());
    // Emptying the layout keeps files of an earlier job out of this one. The calls after it
    // replace the close and test-write options that ApplyDriveSettings took from the drive's saved
    // settings.
    m_spControl->ClearLayout();
    m_spControl->SetDataMode(1);
    m_spControl->SetCloseDisc(1);
    m_spControl->SetTestWrite(0);
    AttachEvents();
    std::string strError;
    if (m_spControl->StartCloseDisc(strError)) {
        // Set only after a successful start. IsBusy and RefreshDrive later pass this flag on to
        // the removable database, so it has to agree with the mark set here.
        m_bBusy = true;
        if (pRemovable)
            pRemovable->SetDriveBusy(m_strDrive, kDriveBusyBurning, true);
        return true;
    }
    SetStatusText(CWString());
    ShowMessageBox(CWString::FromUtf8(strError.c_str()), Translate(u"Information"));
    EndBurn(false);
    return false;
}

// Starts the erase and returns while it runs; OnEraseFinished does the rest. Whether the disc can
// be erased at all is not tested here but answered by CanEraseDisc.
bool CCDWriterDlg::EraseDisc()
{
    if (!m_spControl ||
        AskMessageBox(Translate(u"Are you sure you want to erase the contents of your re-writable disc?"),
                      Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES)
        return false;
    AttachEvents();
    std::string strError;
    if (!m_spControl->StartEraseDisc(strError)) {
        ShowMessageBox(Translate(u"Error starting disc erase process."), Translate(u"Error"));
        return false;
    }
    m_bBusy = true;
    m_bErasing = true;
    if (CRemovableDB* pRemovable = DiscOpsRemovable())
        pRemovable->SetDriveBusy(m_strDrive, kDriveBusyBurning, true);
    SetStatusText(Translate(u"Erasing re-writable disc..."));
    return true;
}

// Drops the files that were on the erased disc from the library. The flags are cleared first, so
// the dialog no longer counts as busy while the closing message is open.
void CCDWriterDlg::OnEraseFinished()
{
    m_bErasing = false;
    m_bBusy = false;
    CRemovableDB* pRemovable = DiscOpsRemovable();
    HVDB* pLibrary = GetHVDB();
    const CWString strVolume = pRemovable ? pRemovable->GetDriveVolumeId(m_strDrive) : CWString();
    if (pLibrary && strVolume.GetLength() > 2) {
        CMediaFileMap* pFiles = pLibrary->GetFileMap();
        // The files are gathered into a separate array before the loop, so removing entries from
        // the map does not disturb the walk.
        CDynArray<CMediaFile*> apAll;
        pFiles->GetAllFiles(apAll, kSavedInLibrary);
        int nRemoved = 0;
        for (int i = 0; i < apAll.GetCount(); ++i) {
            CMediaFile* pFile = apAll[i];
            if (pFile && IsPathOnVolume(pFile->GetString(u"Filename"), strVolume) && pFiles->RemoveFile(pFile, false))
                ++nRemoved;
        }
        LogLine(eLogGeneral, u"CCDWriterDlg::OnEraseFinished", u"%d files of %s left the library", nRemoved, strVolume);
    }
    (void)PostHVCommandArgs(kBurnRefreshViews, 0);
    ShowMessageBox(Translate(u"Erase process complete."), Translate(u"Information"));
}

// Builds the section from the burn list, whose order becomes the order of the track names. The
// signed disc ID keeps its bit pattern in the cast, so -1 becomes 4294967295.
bool CCDWriterDlg::WriteCDPlayerIni(int nDiscId)
{
    SCDPlayerIniSection section;
    section.nDiscId = static_cast<uint32_t>(nDiscId);
    for (int i = 0; i < m_burnList.GetCount(); ++i)
        section.astrNames.Add(m_burnList.GetFieldByNameAt(i, u"Name"));
    GetCDText(section.strTitle, section.strArtist, section.strGenre, section.strYear);
    return WriteCDPlayerIniSection(CDPlayerIniPath(), section);
}
