// The burn queue's disc assignment, list-order number prefixes and folder schemes.
#include <algorithm>

#include "disc/burn/BurnManager.h"
#include "disc/burn/BurnQueue.h"
#include "disc/burn/CDWriterDlg.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int64_t kSectorBytes = 2048;
constexpr int kSplitOverlapSeconds = 5;
constexpr const char16_t* kSchemeTag = u"MFIA";
constexpr int kSchemeVersion = 2;
constexpr const char16_t* kSchemeFilter = u"Folder Scheme (*.znf)|*.znf||";

// A settings key that is not open counts as the option being off.
bool IsPrefixListOrderOn()
{
    return g_PreferencesKey.IsOpen() && g_PreferencesKey.ReadInt(u"Burning - Prefix List Order", 0) != 0;
}

// The length of a leading "<digits>-" of the name; 0 without one.
int NumberPrefixLength(const CWString& strName)
{
    // Digits count only when a dash follows them: "07-Song" gives 3, while "2001", "-Song" and an
    // empty name give 0.
    int nDigits = 0;
    while (nDigits < strName.GetLength() && strName[nDigits] >= u'0' && strName[nDigits] <= u'9')
        ++nDigits;
    return nDigits > 0 && nDigits < strName.GetLength() && strName[nDigits] == u'-' ? nDigits + 1 : 0;
}

} // namespace

// Fills the discs in list order, going on to the next one when a file does not fit and never
// returning to an earlier one. A data disc is measured in bytes, the other kind in seconds, and
// only the latter splits a file over several discs. The result is the number of discs, or 0 when
// the capacity is unusable.
int CBurnQueue::AssignDiscs(CMediaInfoArray& files, int64_t nCapacityBytes, int nCapacitySeconds,
                            const std::vector<CBurnQueueData*>* pResolved)
{
    // The caller's resolved entry is preferred; a missing vector, a shorter one or a null entry
    // falls back to a lookup by index.
    const auto Data = [&](int i) {
        return pResolved && size_t(i) < pResolved->size() && (*pResolved)[size_t(i)] ? (*pResolved)[size_t(i)]
                                                                                     : DataOf(files, i, true);
    };
    const bool bData = m_burner.GetCDType() != 0;
    const bool bCapacity = bData ? nCapacityBytes > 0 : nCapacitySeconds > 0;
    // A split advances by the capacity less the overlap: a capacity that small never advances.
    if (!bCapacity || (!bData && nCapacitySeconds <= kSplitOverlapSeconds)) {
        // Without a usable capacity the numbers and ranges of an earlier assignment are cleared,
        // so that no stale ones stay in the queue.
        for (int i = 0; i < files.GetCount(); ++i) {
            if (CBurnQueueData* pData = DataOf(files, i, false)) {
                pData->strDiscNumbers.Empty();
                pData->strSplitRanges.Empty();
            }
        }
        return 0;
    }
    thread_local const CFieldRef s_duration(u"Duration");
    thread_local const CFieldRef s_fileSize(u"File Size");
    int nDiscs = 1;
    int64_t nUsed = 0;
    // The disc's number as text, made once per disc rather than once per file.
    CWString strDisc = u"1";
    int nDiscOfText = 1;
    // The text is remade only when nDiscs has moved on since the last call. The callers below
    // compare before they assign, so an unchanged number is not written again.
    const auto DiscText = [&]() -> const CWString& {
        if (nDiscOfText != nDiscs) {
            strDisc = CWString::FormatNew(u"%d", nDiscs);
            nDiscOfText = nDiscs;
        }
        return strDisc;
    };
    for (int i = 0; i < files.GetCount(); ++i) {
        CBurnQueueData* pData = Data(i);
        if (!pData)
            continue;
        CMediaFile* pFile = files.GetFileAt(i);
        const int64_t nDuration = pFile && !bData ? pFile->GetInt64(s_duration) : 0;
        // A known burn size takes precedence over the library's file size; with neither, the file
        // counts as 0 bytes.
        int64_t nSize = pData->nBurnBytes > 0 ? pData->nBurnBytes : (pFile ? pFile->GetInt64(s_fileSize) : 0);
        pData->strSplitRanges.Empty();
        if (bData) {
            // Files occupy whole sectors: 1 byte becomes 2048, 2049 bytes become 4096, and 0 stays
            // 0.
            nSize = (nSize + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
            if (nUsed + nSize > nCapacityBytes) {
                ++nDiscs;
                nUsed = 0;
            }
            nUsed += nSize;
            if (pData->strDiscNumbers != DiscText())
                pData->strDiscNumbers = DiscText();
        } else if (nDuration <= nCapacitySeconds) {
            // A sum equal to the capacity still fits. The file alone is no longer than a disc
            // here, so a fresh disc has room for it.
            if (nUsed + nDuration > nCapacitySeconds) {
                ++nDiscs;
                nUsed = 0;
            }
            nUsed += nDuration;
            if (pData->strDiscNumbers != DiscText())
                pData->strDiscNumbers = DiscText();
        } else {
            // A split file starts on an empty disc; a current disc that holds nothing yet is used
            // as it is.
            if (nUsed > 0)
                ++nDiscs;
            CWStringArray astrRanges;
            int64_t t = 0;
            // Each part begins 5 seconds before the previous one ends. With 200 seconds on discs
            // of 100 the ranges are 0-100, 95-195 and 190-200.
            while (t < nDuration) {
                astrRanges.Add(
                    CWString::FormatNew(u"%d-%d", static_cast<int>(t),
                                        static_cast<int>(std::min<int64_t>(nDuration, t + nCapacitySeconds))));
                // Stop at the part that reaches the end. For 195 seconds on discs of 100, going on
                // after 95-195 would add 190-195, which is already covered.
                if (t + nCapacitySeconds >= nDuration)
                    break;
                t += nCapacitySeconds - kSplitOverlapSeconds;
            }
            const int nParts = astrRanges.GetCount();
            pData->strSplitRanges = astrRanges.Join(u" ");
            // The ranges and the discs run in parallel: three parts starting on disc 2 give "2-4",
            // the first range belonging to disc 2.
            pData->strDiscNumbers = CWString::FormatNew(u"%d-%d", nDiscs, nDiscs + nParts - 1);
            nDiscs += nParts - 1;
            // No later file shares the disc of the last part. The count moves on only when another
            // entry follows, so a split at the end of the list adds no empty disc. With nUsed at
            // 0, a following split does not skip a disc either.
            if (i + 1 < files.GetCount())
                ++nDiscs;
            nUsed = 0;
        }
    }
    return nDiscs;
}

// Prefixes are written only for disc type 1 with the custom file name template and the option on;
// the list is renumbered in every case.
void CBurnQueue::ApplyNumberPrefixes(CMediaInfoArray& files)
{
    if (m_burner.GetCDType() == 1 && m_burner.GetFileTemplate() == u"$CUSTOM_FILENAME$" && IsPrefixListOrderOn()) {
        // The width follows the file count, so that names sort in list order: 120 files give the
        // format "%03d-", and the seventh file gets "007-".
        const int nWidth = static_cast<int>(CWString::FormatNew(u"%d", files.GetCount()).GetLength());
        const CWString strFormat = CWString::FormatNew(u"%%0%dd-", nWidth);
        for (int i = 0; i < files.GetCount(); ++i) {
            CBurnQueueData* pData = DataOf(files, i, false);
            if (!pData)
                continue;
            const CWString strPrefix = CWString::FormatNew(strFormat.GetString(), i + 1);
            // The old prefix is cut off first, so repeated calls do not pile up numbers: "03-Song"
            // in fifth place of 12 becomes "05-Song".
            pData->strDiscName = strPrefix + pData->strDiscName.MidFrom(NumberPrefixLength(pData->strDiscName));
        }
    }
    files.Renumber();
}

bool CBurnQueue::SaveFolderScheme()
{
    if (IsFolderEmpty(GetRootFolder(), true)) {
        ShowMessageBox(Translate(u"There are no folders or files queued to this device."), Translate(u"Information"));
        return false;
    }
    CWString strPath = u"New Folder Scheme.znf";
    if (!ShowFileDialog(static_cast<int>(EFileDialogMode::Save), strPath, CWString(), CWString(), kSchemeFilter,
                        nullptr, u"New Folder Scheme.znf"))
        return false;
    return SaveFolderSchemeTo(strPath);
}

// Cancelling the file dialog leaves the queue as it is; it is emptied only once a path has been
// chosen.
bool CBurnQueue::LoadFolderScheme()
{
    CWString strPath;
    if (!ShowFileDialog(static_cast<int>(EFileDialogMode::Open), strPath, CWString(), CWString(), kSchemeFilter))
        return false;
    return LoadFolderSchemeFrom(strPath);
}

// Writes tag, version, file count and current index, then key, folder and disc name for each file.
// LoadFolderSchemeFrom reads the same fields in the same order, so a change here needs one there
// and a new version.
bool CBurnQueue::SaveFolderSchemeTo(const CWString& strPath)
{
    CMediaInfoArray files(GetHVDB());
    (void)GetFiles(files, GetRootFolder(), true, true);
    try {
        CMediaFileIOSave stream;
        stream.Load(strPath);
        stream.WriteString(kSchemeTag);
        stream.WriteInt(kSchemeVersion);
        stream.WriteInt(files.GetCount());
        stream.WriteInt(files.GetCurrent());
        for (int i = 0; i < files.GetCount(); ++i) {
            const CBurnQueueData* pData = DataOf(files, i, false);
            stream.WriteInt(files.GetKeyAt(i));
            // A file without queue data still gets both strings, which keeps the records aligned;
            // its empty folder is refused on loading.
            stream.WriteString(pData ? pData->strFolder.GetString() : u"");
            stream.WriteString(pData ? pData->strDiscName.GetString() : u"");
        }
        return stream.Commit();
    } catch (const CFileException&) {
        return false;
    }
}

// Moves a stored folder to this queue's root by replacing everything up to the first backslash:
// "X:\Music\Rock" keeps "Music\Rock". An empty result means the folder is refused, as happens
// without a backslash.
CWString CBurnQueue::RebaseFolder(const CWString& strStored) const
{
    const int nRoot = strStored.Find(u'\\');
    if (nRoot < 0)
        return CWString();
    const CWString strBelow = strStored.MidFrom(nRoot + 1);
    CWStringArray astrParts;
    (void)astrParts.Split(strBelow, u"\\", false, ESplitEmpty::DropAll);
    // One "." or ".." part refuses the whole path, since a stored folder must stay below the root.
    for (const CWString& strPart : astrParts) {
        if (strPart == u".." || strPart == u".")
            return CWString();
    }
    return BurnFolderPath(GetRootFolder() + strBelow);
}

bool CBurnQueue::LoadFolderSchemeFrom(const CWString& strPath)
{
    CLogScope scope(eLogGeneral, u"CBurnQueue::LoadFolderScheme");
    // The scheme replaces the queue. It is emptied before the file is opened, so a file that
    // cannot be read also leaves it empty, as the message below says.
    RemoveFolder(m_strDrive, true);
    HVDB* pLibrary = GetHVDB();
    bool bRead = false;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        // The version is read only after the tag has matched; a mismatch in either leaves bRead
        // false.
        if (stream.ReadString() == kSchemeTag && stream.ReadInt() == kSchemeVersion) {
            // The current index after the count is not used, but must be read to reach the first
            // record.
            const int nCount = stream.ReadInt();
            (void)stream.ReadInt();
            for (int i = 0; i < nCount; ++i) {
                // All three fields are read before a record can be skipped, or the next one would
                // start in the wrong place.
                const int nKey = stream.ReadInt();
                const CWString strFolder = RebaseFolder(stream.ReadString());
                const CWString strName = stream.ReadString();
                CMediaFile* pFile = pLibrary && nKey != -1 ? pLibrary->GetFileMap()->GetFile(nKey) : nullptr;
                if (!pFile)
                    continue;
                // A refused folder costs only its own file; the load goes on and can still
                // succeed.
                if (strFolder.IsEmpty()) {
                    scope.Log(u"Folder refused for %s", strName);
                    continue;
                }
                (void)AddFile(strFolder, pFile, true, strName, nullptr);
            }
            bRead = true;
        }
    } catch (const CFileException&) {
        bRead = false;
    }
    if (!bRead) {
        // An exception can come after some records were added, so the partial queue is removed
        // too.
        RemoveFolder(m_strDrive, true);
        ShowMessageBox(Translate(u"The file is not a folder scheme. The burn queue has been emptied."),
                       Translate(u"Information"));
    }
    Update(true, 1);
    return bRead;
}
