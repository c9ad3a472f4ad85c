// The folders and names of queued files on a data disc, by the burner's templates and the
// naming rules.
#include "disc/burn/BurnManager.h"
#include "disc/burn/BurnQueue.h"
#include "disc/burn/CDWriterDlg.h"
#include "disc/burn/DiscNaming.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"

namespace {

// These markers stand for a whole template and are compared as such; they are not placeholders
// inside a longer one.
constexpr char16_t kOriginalFileName[] = u"$ORIGINAL_FILENAME$";
constexpr char16_t kCustomFileName[] = u"$CUSTOM_FILENAME$";
constexpr char16_t kNoFolders[] = u"$NO_FOLDERS$";
constexpr char16_t kOriginalFolderName[] = u"$ORIGINAL_FOLDERNAME$";
constexpr char16_t kCustomFolderName[] = u"$CUSTOM_FOLDERNAME$";
constexpr char16_t kRuleBase[] = u"/disc/";
// Renaming more files than this shows its progress, every fifth file and the last.
constexpr int kQuietRenameCount = 100;
constexpr int kProgressEvery = 5;
constexpr int kProgressDelayMs = 250;

// A path with "/" levels as a queue folder below the root ("Music/A/" -> "<root>Music\A\").
CWString QueueFolder(const CWString& strRoot, const CWString& strRelative)
{
    CWString strFolder = strRelative;
    strFolder.Replace(u"/", u"\\");
    // Leading separators are dropped so that the folder continues the root, which is put in front.
    // An empty relative path gives the root itself.
    while (strFolder.Left(1) == u"\\")
        strFolder = strFolder.MidFrom(1);
    return BurnFolderPath(strRoot + strFolder);
}

} // namespace

void CCDWriterDlg::GetDiscPath(CMediaFile* pFile, CWString& strFolder, CWString& strName, const CWString& strSubfolder)
{
    const CWString strRoot = BurnFolderPath(m_strDrive);
    strFolder = strRoot;
    strName.Empty();
    // For CD type 0, or without a file, the answer is the root folder and an empty name.
    if (m_nCDType == 0 || !pFile)
        return;
    CDiscNamingRulesDlg rules(false);
    // The rules work under a base folder; the disc's folders are what follows it.
    rules.SetBaseFolder(kRuleBase);
    // The original-name marker becomes an empty rule and other text becomes the rule itself. With
    // the custom marker no rule is set, so the one the rules object was built with applies.
    if (m_strFileTemplate == kOriginalFileName)
        rules.SetFileRule(CWString());
    else if (m_strFileTemplate != kCustomFileName)
        rules.SetFileRule(m_strFileTemplate);
    if (m_strFolderTemplate != kCustomFolderName && m_strFolderTemplate != kOriginalFolderName &&
        m_strFolderTemplate != kNoFolders)
        rules.SetFolderRule(m_strFolderTemplate);
    CWString strPath = rules.BuildPath(pFile);
    // Without the base, "/disc/Music/A/x.mp3" becomes "Music/A/x.mp3", which splits into the
    // folder "Music/A" and the name "x.mp3".
    if (strPath.Left(CWString(kRuleBase).GetLength()) == kRuleBase)
        strPath = strPath.MidFrom(CWString(kRuleBase).GetLength());
    strFolder = QueueFolder(strRoot, GetPathFolder(strPath));
    strName = GetPathFileName(strPath);
    // These two markers replace just the folder; the name built by the rules stays. The first
    // rebuilds the file's own folder path below the root, the second puts the file in
    // strSubfolder, which has no effect with other templates.
    if (m_strFolderTemplate == kOriginalFolderName)
        strFolder = QueueFolder(strRoot, GetPathFolder(pFile->GetString(u"Filename")));
    else if (m_strFolderTemplate == kNoFolders)
        strFolder = QueueFolder(strRoot, strSubfolder);
    if (m_strFileTemplate == kCustomFileName && rules.GetPrefixListOrder())
        strName = u"1-" + strName;
}

bool CCDWriterDlg::UpdateDiscFileName(CBurnQueueData* pData, CMediaFile* pFile, const CWString& strSubfolder)
{
    if (!pData)
        return false;
    CWString strFolder;
    CWString strName;
    GetDiscPath(pFile, strFolder, strName, strSubfolder);
    // The name is set before the move, so MoveFile gets the entry with its new name. A folder that
    // differs only in case counts as the same and causes no move.
    pData->strDiscName = strName;
    if (strFolder.CompareNoCase(pData->strFolder) != 0)
        GetBurnQueue(true)->MoveFile(*pData, strFolder, true);
    return true;
}

void CCDWriterDlg::BuildDiscFileNames(CMediaInfoArray& files, CBusyDisplay* pProgress, const CWString& strSubfolder)
{
    const int nCount = files.GetCount();
    for (int i = 0; i < nCount; ++i) {
        // With 12 files the text is set at i = 0, 5, 10 and 11.
        if (pProgress && (i % kProgressEvery == 0 || i == nCount - 1))
            pProgress->SetText(
                CWString::FormatNew(Translate(u"Building CD filenames... (%d of %d)").GetString(), i, nCount).View());
        (void)UpdateDiscFileName(m_manager.GetBurnQueueDataAt(files, i, false), files.GetFileAt(i), strSubfolder);
    }
    // The queue is updated once after the loop instead of after each file.
    GetBurnQueue(true)->Update(true, 0);
}

bool CCDWriterDlg::RenameDiscFiles(bool bFoldersMode, bool bShowDialog)
{
    // CD type 0 has no file names to build, so this counts as success.
    if (m_nCDType == 0)
        return true;
    CBurnQueue* pQueue = GetBurnQueue(true);
    CMediaInfoArray files(GetHVDB());
    (void)pQueue->GetFiles(files, pQueue->GetRootFolder(), true, true);
    if (bShowDialog) {
        CDiscNamingRulesDlg rules(bFoldersMode);
        rules.SetBaseFolder(m_strDrive);
        // Cancelling returns before any name or folder has changed. The rules object is not handed
        // on; GetDiscPath builds its own for each file.
        if (rules.DoModal() != IDOK)
            return false;
    }
    std::unique_ptr<CBusyDisplay> spProgress;
    // With 100 files or fewer the pointer stays null, which BuildDiscFileNames accepts.
    if (files.GetCount() > kQuietRenameCount)
        spProgress = CreateBusyDisplay(GetCommandFrameWindow(), CWString(), kProgressDelayMs);
    BuildDiscFileNames(files, spProgress.get(), CWString());
    if (spProgress)
        spProgress->Destroy();
    return true;
}
