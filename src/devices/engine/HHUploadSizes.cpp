// The device files an upload deletes or finds already there, and the bytes the transfer takes.

#include <algorithm>
#include <unordered_set>

#include "core/NumberText.h"
#include "core/StringMaps.h"
#include "devices/engine/HHImageConversion.h"
#include "devices/engine/HHUploadHelper.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int64_t kMinReserve = 8388608;
constexpr int64_t kMaxReserve = 1073741824;
// Taken as 1000 bits per second, so a video is counted at 106,250 bytes a second; the 600 seconds
// assumed for an unknown length come to 63,750,000 bytes.
constexpr int64_t kVideoKbps = 850;
constexpr int64_t kDefaultVideoSeconds = 600;
constexpr int64_t kDefaultDVDSeconds = 5400;
// Below this many device files per thread their keys are looked up on the calling thread alone.
constexpr int kLookupsPerThread = 4096;

// Shared by all helpers and not reset here, so the message appears at most once per program run,
// whichever device triggers it first.
bool g_bAlreadyOnDeviceShown = false;

bool SupportsType(const CWStringArray& astrTypes, const CWString& strType)
{
    // An entry "*" in the device's list accepts every file type.
    return astrTypes.ContainsNoCase(u"*") || astrTypes.ContainsNoCase(strType.View());
}

CWString WithBackslashes(CWString strPath)
{
    strPath.Replace(u"/", u"\\");
    return strPath;
}

// The base folder of a media type for deletes: empty when it is the device's root alone, so that
// a device without base folders never loses files it was not synchronised with.
CWString DeleteBaseFolder(const CHHDeviceDescription& description, const CWString& strMediaType)
{
    const CWString strBase = WithBackslashes(GetMediaBasePath(description, strMediaType));
    CWString strRoot = WithBackslashes(description.GetDrivePath());
    strRoot.TrimRightSet(u"\\");
    strRoot += u"\\";
    // GetMediaBasePath drops a drive letter, so the root of "E:" arrives as "\"; the second
    // comparison catches roots without a letter, such as a network share. The empty result makes
    // IsInBasePath refuse every path.
    if (strBase == u"\\" || strBase.CompareNoCase(strRoot.View()) == 0)
        return CWString();
    return strBase;
}

} // namespace

// Turns the configured path pattern into a fixed folder. With drive "E:", "ROOT\Music\[x]" becomes
// "Music\[x]", then "E:\Music\[x]", is cut to "E:\Music\" and ends as "\Music\".
CWString GetMediaBasePath(const CHHDeviceDescription& description, const CWString& strMediaType)
{
    // A media type other than the four below is itself used as the description key.
    CWString strKey = strMediaType;
    if (strMediaType == u"Audio")
        strKey = u"AudioBasePath";
    else if (strMediaType == u"Image")
        strKey = u"ImageBasePath";
    else if (strMediaType == u"Video")
        strKey = u"VideoBasePath";
    else if (strMediaType == u"Playlist")
        strKey = u"PlaylistBasePath";
    CWString strPath = description.GetString(strKey);
    if (strKey == u"PlaylistBasePath" && strPath.View().starts_with(u"NO_PLAYLISTS"))
        return CWString();
    CWStringArray astrParts;
    astrParts.Split(strPath.View(), u"\\", false, ESplitEmpty::Keep);
    for (int i = 0; i < astrParts.GetCount(); ++i) {
        // Only the first such component goes; the loop stops there because the removal shifts the
        // later indexes.
        if (astrParts[i].CompareNoCase(u"ROOT") == 0) {
            astrParts.RemoveAt(i);
            break;
        }
    }
    strPath = astrParts.Join(u"\\");
    const CWString strDrive = description.GetDrivePath();
    // The drive is put in front only if the path doesn't already begin with the same two
    // characters, so a configured full path isn't prefixed twice.
    if (description.GetDeviceType() != kHHDeviceWMDM && strDrive.IsNotEmpty() && strPath.Left(2) != strDrive.Left(2))
        strPath = strDrive + u"\\" + strPath;
    // From the first bracket on the path varies from file to file, so only the part before it can
    // serve as a folder.
    if (const int nBracket = strPath.Find(u'['); nBracket >= 0)
        strPath = strPath.Left(nBracket);
    // Noted before doubled backslashes are folded into one, since the folding also shortens the
    // leading pair of a network path; one backslash is put back afterwards.
    const bool bNetwork = strPath.View().starts_with(u"\\\\");
    CWString strSingle;
    for (int i = 0; i < strPath.GetLength(); ++i) {
        strSingle += strPath[i];
        if (strPath[i] == u'\\' && i + 1 < strPath.GetLength() && strPath[i + 1] == u'\\')
            ++i;
    }
    strPath = bNetwork ? CWString(u"\\") + strSingle : strSingle;
    strPath.TrimRightSet(u"\\");
    if (strPath.IsNotEmpty() || bNetwork)
        strPath += u"\\";
    if (strPath.GetLength() > 1 && strPath[1] == u':')
        strPath = strPath.MidFrom(2);
    return strPath;
}

bool IsInBasePath(const CWString& strDevicePath, const CWString& strBasePath)
{
    CWString strBase = WithBackslashes(strBasePath);
    strBase.TrimRightSet(u"\\");
    // An empty base, or one made of backslashes alone, matches nothing. CreateDeleteArray depends
    // on this to spare devices whose base folder is their root.
    if (strBase.IsEmpty())
        return false;
    // The closing backslash makes the prefix comparison end at a component boundary: "\Music\"
    // takes "\Music\a.mp3" but not "\Music2\a.mp3". The folder itself doesn't match either, as the
    // path has to be longer.
    strBase += u"\\";
    const CWString strPath = WithBackslashes(strDevicePath);
    return strPath.GetLength() > strBase.GetLength() &&
           strPath.Left(strBase.GetLength()).CompareNoCase(strBase.View()) == 0;
}

int64_t ReserveBytesFor(int64_t nTotalBytes)
{
    // 4,000,000,000 bytes give 10,000,000, which lies between the limits; 1,000,000,000 give
    // 2,500,000, which is raised to the 8 MiB minimum.
    const auto nQuarterPercent = static_cast<int64_t>(static_cast<double>(nTotalBytes) * 0.0025);
    return std::clamp(nQuarterPercent, kMinReserve, kMaxReserve);
}

int64_t CHHUploadHelper::GetReserveBytes() const
{
    // Without a manager the size counts as 0, which yields the minimum reserve.
    return ReserveBytesFor(m_pManager ? m_pManager->GetTotalBytes() : 0);
}

// The last index is inclusive and may lie past the end: sizes 10, 20 and 30 with index 1 give 30,
// with index 9 they give 60, and a negative index gives 0.
int64_t CHHUploadHelper::SumSizes(const std::vector<int64_t>& anSizes, int nLastIndex)
{
    if (nLastIndex < 0 || anSizes.empty())
        return 0;
    const size_t nEnd = std::min(anSizes.size(), static_cast<size_t>(nLastIndex) + 1);
    int64_t nSum = 0;
    for (size_t i = 0; i < nEnd; ++i)
        nSum += anSizes[i];
    return nSum;
}

// Sorts each device file into one of three outcomes: it already holds a listed file, which then
// leaves the list; it is to be deleted, its size added to nDeleteBytes; or it stays untouched.
// AnalyzeSizes needs both the shortened list and the byte count, so it has to come afterwards.
int CHHUploadHelper::CreateDeleteArray(int64_t& nDeleteBytes, CMediaInfoArray& list, const CHHKeyMap& keyMap,
                                       const CMediaInfoArray& deviceFiles, bool bAnnounceAlreadyOnDevice)
{
    CLogScope scope(eLogHandheld, u"CHHUploadHelper::CreateDeleteArray");
    const CHHDeviceDescription& description = m_pManager->GetDescription();
    const bool bDeleteNotInSync = m_pManager->HasSyncSettings() && description.GetInt(u"DeleteFilesNotInSync", 0) != 0;
    m_deleteFiles.Clear();
    nDeleteBytes = 0;
    int nAlreadyOnDevice = 0;
    CStringToStringMapNoCase mapBasePaths;
    CMediaFileMap* pFiles = GetCurrentFileMap();
    // Only media types present in the list get an entry, and a device file of a type without one
    // is never deleted as out of sync. This has to read the list before matched files are taken
    // out of it at the end.
    if (bDeleteNotInSync) {
        for (int i = 0; i < list.GetCount(); ++i) {
            const CWString strType = list.GetFieldByNameAt(i, u"Media Type");
            if (!mapBasePaths.Find(strType))
                mapBasePaths.SetAt(strType, DeleteBaseFolder(description, strType));
        }
    }
    CWStringArray astrSupported;
    (void)description.GetSupportedFileTypeList(astrSupported);
    // Every key at once: device files first, then the change keys of the pairs they form with
    // the list. The map is only read: a queue file that a device file was found to hold is
    // marked taken instead of leaving the map, so a later device file with its key pairs with
    // nothing, as if the key had gone.
    const bool bResync = description.GetInt(u"ResyncIfDateModified", 0) != 0;
    const std::vector<CWString> astrMatch = m_pManager->GetMatchKeys(deviceFiles);
    const size_t nDevice = astrMatch.size();
    // Holds the media file key found for each device file, or -1 for no match; its indexes are
    // those of deviceFiles.
    std::vector<int> anQueue(nDevice, -1);
    std::vector<CMediaFile*> apQueued(nDevice, nullptr);
    std::vector<int> anPair(nDevice, -1);
    CMediaInfoArray pairedDevice(deviceFiles.GetDatabase());
    CMediaInfoArray pairedQueue(deviceFiles.GetDatabase());
    // The map is only read here: long lists look their keys up on several threads.
    const int nThreads = std::clamp(static_cast<int>(nDevice) / kLookupsPerThread, 1, GetUsableCoreCount());
    // Each chunk writes only its own range of the presized anQueue, so no lock is needed. The last
    // argument is the last chunk's index: 2500 device files make three chunks, 0 to 2.
    const size_t nChunk = 1024;
    CSimpleWorker(nThreads).Run(
        [&](int nIndex) {
            const size_t nEnd = std::min(nDevice, (static_cast<size_t>(nIndex) + 1) * nChunk);
            for (size_t i = static_cast<size_t>(nIndex) * nChunk; i < nEnd; ++i) {
                if (const auto* pNode = keyMap.Find(astrMatch[i]))
                    anQueue[i] = pNode->m_value;
            }
        },
        static_cast<int>((nDevice + nChunk - 1) / nChunk) - 1);
    for (size_t i = 0; i < nDevice; ++i) {
        if (anQueue[i] < 0)
            continue;
        apQueued[i] = pFiles ? pFiles->GetFile(anQueue[i]) : nullptr;
        if (!apQueued[i] || deviceFiles.GetKeyAt(static_cast<int>(i)) < 0)
            continue;
        // The two paired lists grow in step, so this one index finds both sides' change keys.
        // Device files left at -1 have nothing to compare and count as unchanged below.
        anPair[i] = pairedDevice.GetCount();
        pairedDevice.Append(deviceFiles.GetKeyAt(static_cast<int>(i)));
        pairedQueue.Append(anQueue[i]);
    }
    const std::vector<CWString> astrDeviceChange = m_pManager->GetChangeKeys(pairedDevice);
    const std::vector<CWString> astrQueueChange = m_pManager->GetChangeKeys(pairedQueue);
    std::unordered_set<int> setOnDevice;
    for (int i = 0; i < deviceFiles.GetCount(); ++i) {
        CMediaFile* pDevice = deviceFiles.GetFileAt(i);
        if (!pDevice)
            continue;
        const size_t nIndex = static_cast<size_t>(i);
        // A listed file is taken by the first unchanged device file with its key. A second copy on
        // the device falls through to the out-of-sync checks and may be deleted there.
        if (anQueue[nIndex] >= 0 && !setOnDevice.contains(anQueue[nIndex])) {
            CMediaFile* pQueued = apQueued[nIndex];
            bool bChanged = false;
            if (pQueued && anPair[nIndex] >= 0) {
                const size_t nPair = static_cast<size_t>(anPair[nIndex]);
                const CWString& strDeviceKey = astrDeviceChange[nPair];
                const CWString& strQueueKey = astrQueueChange[nPair];
                if (strDeviceKey != strQueueKey) {
                    scope.Log(u"File has changed: device=%s, queue=%s", strDeviceKey, strQueueKey);
                    bChanged = true;
                } else if (bResync && pQueued->GetString(u"Media Type") != u"Image" &&
                           m_pManager->CompareDateModified(pDevice, pQueued) != 0) {
                    scope.Log(u"File has changed: device DM=%s, queue DM=%s", pDevice->GetString(u"Date Modified"),
                              pQueued->GetString(u"Date Modified"));
                    bChanged = true;
                }
            }
            // The outdated device copy is deleted while the listed file stays in the list and is
            // sent again. This doesn't depend on the setting for files not in sync.
            if (bChanged) {
                if (pDevice->GetKey() != -1)
                    m_deleteFiles.Append(pDevice->GetKey());
                nDeleteBytes += GetFileNumber(pDevice, u"File Size");
                continue;
            }
            setOnDevice.insert(anQueue[nIndex]);
            ++nAlreadyOnDevice;
            continue;
        }
        if (!bDeleteNotInSync)
            continue;
        const CWString strType = pDevice->GetString(u"Media Type");
        const CWString strFileType = pDevice->GetString(u"File Type");
        const CWString strPath = pDevice->GetString(u"Filename");
        const auto* pBase = mapBasePaths.Find(strType);
        // A file unknown to the list may go only if its media type is in the list, the device
        // supports its file type and it lies below the type's base folder; failing one of these
        // keeps it.
        if (!pBase || !SupportsType(astrSupported, strFileType)) {
            scope.Log(u"Not deleting '%s' because it's media type (%s) or file type (%s) isn't getting synced", strPath,
                      strType, strFileType);
            continue;
        }
        if (!IsInBasePath(strPath, pBase->m_value)) {
            scope.Log(u"Not deleting '%s' because it isn't located in the base path '%s'", strPath, pBase->m_value);
            continue;
        }
        if (pDevice->GetKey() != -1)
            m_deleteFiles.Append(pDevice->GetKey());
        nDeleteBytes += GetFileNumber(pDevice, u"File Size");
    }
    // Rebuilds the list in its old order without the files found on the device. The entries are
    // copied whole rather than added again by key.
    if (!setOnDevice.empty()) {
        CMediaInfoArray kept(list.GetDatabase());
        kept.Reserve(list.GetCount());
        for (int i = 0; i < list.GetCount(); ++i) {
            if (!setOnDevice.contains(list.GetKeyAt(i)))
                kept.CopyEntry(list, i);
        }
        list = kept;
    }
    if (bAnnounceAlreadyOnDevice && nAlreadyOnDevice > 0 && !g_bAlreadyOnDeviceShown) {
        g_bAlreadyOnDeviceShown = true;
        ShowMessageBox(
            Translate(
                u"Tracks that are already on your device are automatically removed from the transfer queue.\r\n") +
                Translate(u"Some of your queued tracks are already on your device and will be removed."),
            Translate(u"Tracks Already On Device"), u"Handheld Files Already On Device Warning");
    }
    return 1;
}

// Fills two arrays that run parallel to the list, one conversion flag and one byte count per
// index, and derives the totals from them. Sizes of converted files are estimates.
int CHHUploadHelper::AnalyzeSizes(const CMediaInfoArray& list, int64_t nDeleteBytes)
{
    CLogScope scope(eLogHandheld, u"CHHUploadHelper::AnalyzeSizes");
    m_anNeedsConversion.clear();
    m_anFileSizes.clear();
    const SHHAudioConversion audio = m_pManager->GetAudioConversion();
    const int nVideoMode = m_pManager->GetVideoConversionMode();
    const CHHImageConversionSettings image = m_pManager->CreateImageConversion();
    CWStringArray astrSupported;
    (void)m_pManager->GetDescription().GetSupportedFileTypeList(astrSupported);
    // The fields every file is read for, resolved once; the texts reuse their buffers.
    const CFieldRef mediaTypeField(u"Media Type");
    const CFieldRef fileTypeField(u"File Type");
    const CFieldRef durationField(u"Duration");
    const CFieldRef fileSizeField(u"File Size");
    CWString strMediaType;
    CWString strFileType;
    CWString strNumber;
    // The text buffer is shared between calls and is turned into a number before the next read
    // overwrites it; fractions are cut off.
    const auto ReadNumber = [&strNumber](CMediaFile* pFile, const CFieldRef& field) {
        pFile->GetStringInto(field, kValueStored, strNumber);
        return static_cast<int64_t>(TextToDouble(strNumber));
    };
    m_anNeedsConversion.reserve(static_cast<size_t>(list.GetCount()));
    m_anFileSizes.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pFile = list.GetFileAt(i);
        if (!pFile) {
            // A missing file still gets an entry in both arrays, so later indexes keep matching
            // the list.
            m_anNeedsConversion.push_back(0);
            m_anFileSizes.push_back(0);
            continue;
        }
        pFile->GetStringInto(mediaTypeField, kValueStored, strMediaType);
        pFile->GetStringInto(fileTypeField, kValueStored, strFileType);
        const int64_t nDuration = ReadNumber(pFile, durationField);
        bool bConvert = false;
        int64_t nEstimate = 0;
        // Without an encoder no audio is converted, and it is counted at its stored size.
        if (strMediaType == u"Audio" && audio.bHasEncoder) {
            // Mode 1 converts everything. Modes 2 and 3 convert lossless wma files and types the
            // device doesn't support; mode 3 also converts bitrates more than 20 per cent above
            // the target. For 128 kbps, a file of 160 is converted and one of 150 is not; with a
            // target of 0, mode 3 converts all.
            if (audio.nMode == 1) {
                bConvert = true;
            } else if (audio.nMode == 2 || audio.nMode == 3) {
                bConvert = (strFileType == u"wma" && pFile->GetString(u"Compression").FindNoCase(u"lossless") >= 0) ||
                           !SupportsType(astrSupported, strFileType) ||
                           (audio.nMode == 3 && (audio.nEstimatedKbps == 0 ||
                                                 GetFileNumber(pFile, u"Bitrate") > audio.nEstimatedKbps * 120 / 100));
            }
            // A track inside a larger file goes as its range alone, which takes a conversion:
            // sent as it is, the device would get the whole file.
            bConvert = bConvert || pFile->GetString(u"Playback Range").IsNotEmpty();
            // Seconds times kilobits gives the estimate: 240 seconds at 128 kbps are 3,840,000
            // bytes. With no known bitrate the source's own size stands in.
            if (bConvert)
                nEstimate = audio.nEstimatedKbps != 0 ? nDuration * audio.nEstimatedKbps * 1000 / 8
                                                      : ReadNumber(pFile, fileSizeField);
        } else if (strMediaType == u"Image") {
            int64_t nImageBytes = -1;
            (void)image.NeedsConversion(pFile->GetString(u"Filename"), bConvert, nImageBytes);
            // A picture whose size cannot be read is counted at its own size.
            nEstimate = nImageBytes >= 0 ? nImageBytes : ReadNumber(pFile, fileSizeField);
        } else if (strMediaType == u"Video" && nVideoMode != 0) {
            int64_t nSeconds = nDuration;
            // An unknown length would otherwise count as no bytes at all and make the upload look
            // smaller than it is.
            if (nSeconds == 0)
                nSeconds = IsDVDFilename(pFile->GetString(u"Filename")) ? kDefaultDVDSeconds : kDefaultVideoSeconds;
            // A negative length gives no usable estimate, so such a video is left unconverted and
            // counted at its stored size.
            if (nSeconds > 0) {
                bConvert = true;
                nEstimate = nSeconds * kVideoKbps * 1000 / 8;
            }
        }
        m_anNeedsConversion.push_back(bConvert ? 1 : 0);
        m_anFileSizes.push_back(bConvert ? nEstimate : ReadNumber(pFile, fileSizeField));
    }
    m_nTotalTransferBytes = SumSizes(m_anFileSizes, static_cast<int>(m_anFileSizes.size()) - 1);
    // Space freed by the deletes counts as available. With 500 MB free, 100 MB deleted, 550 MB to
    // send and a 10 MB reserve, 40 MB remain; a negative result is the amount by which the list
    // doesn't fit.
    m_nAvailableAfterUpload = m_pManager->GetFreeBytes() + nDeleteBytes - m_nTotalTransferBytes - GetReserveBytes();
    return 1;
}
