/*
 * Builds the file names and destination paths of recorded tracks from the user's directory and
 * name rules. The rules are expanded against a media file record, so each request creates a
 * temporary record in the library, fills in artist, album, name and track number, expands the rule
 * and removes the record again. Folders and rules are read once, at construction. Track indexes
 * are zero-based, while the numbers written into names start at 1.
 */
#include "dialogs/recorder/TrackNaming.h"

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/PathText.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

constexpr int kMaxRecordedPath = 1024;

} // namespace

// Later changes to the options do not reach an existing object; a new one has to be created to
// pick them up.
CRecorderNaming::CRecorderNaming()
{
    CPropertiesFileLocationDlg locations;
    m_strTempFolder = locations.GetTempLocation();
    m_strRecordedFolder = locations.GetRecordedLocation(1);
    m_strDirectoryRule = locations.GetAudioDirectoryRule();
    m_strNameRule = locations.GetAudioNameRule();
}

// fnExpand is called exactly once, with null when there is no library or no record could be made,
// so it must handle null. It must not keep the record, which is removed right after the call.
CWString CRecorderNaming::Expand(const CWString& strArtist, const CWString& strAlbum, const CWString& strName,
                                 int nTrack, const std::function<CWString(CMediaFile*)>& fnExpand) const
{
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return fnExpand(nullptr);
    CMediaFile* pRecord = nullptr;
    {
        // The library lock covers only the creation here and the removal below; fnExpand runs
        // without this function holding it.
        CScopedLock lock(pLibrary->GetLock());
        pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedTemporary);
    }
    if (!pRecord)
        return fnExpand(nullptr);
    (void)pRecord->SetString(u"Artist", strArtist, false);
    (void)pRecord->SetString(u"Album", strAlbum, false);
    (void)pRecord->SetString(u"Name", strName, false);
    // 0 means no track number, as DestinationFolder passes it; the field is then not set.
    if (nTrack > 0)
        (void)pRecord->SetString(u"Track #", CWString::FormatNew(u"%d", nTrack), false);
    CWString strResult = fnExpand(pRecord);
    CScopedLock lock(pLibrary->GetLock());
    (void)pLibrary->GetFileMap()->RemoveFile(pRecord, true);
    return strResult;
}

CWString CRecorderNaming::BuildTrackFileName(const CWString& strArtist, const CWString& strAlbum, int nTrack,
                                             const CWString& strName) const
{
    CWString strResult = Expand(strArtist, strAlbum, strName, nTrack, [this](CMediaFile* pRecord) {
        CWString strText;
        if (pRecord)
            (void)ExpandFileRule(pRecord, strText, m_strNameRule, true, true, eFileRuleName);
        return strText;
    });
    // Separators at the start are dropped, however many there are, so "/Song" becomes "Song".
    while (strResult.GetLength() > 0 && (strResult[0] == u'\\' || strResult[0] == u'/'))
        strResult = strResult.MidFrom(1);
    // A name is one component: what the values hold never makes a folder.
    return MakeSafePath(strResult, eSafeName);
}

// Names the tracks from nPresetCount on and leaves the earlier ones alone. A trial expansion first
// shows what the name rule already supplies, so that number and album are added only where it
// leaves them out.
void CRecorderNaming::AssignTrackFileNames(const CWString& strArtist, const CWString& strAlbum,
                                           const CWString& strSource, int nPresetCount,
                                           const std::function<void(int, const CWString&)>& fnSet) const
{
    // Artist and name stay empty, so the text comes from the rule, the album and the track number.
    // If kTrackNumberProbe does not turn up in it, the rule writes no number and each name gets a
    // prefix.
    const CWString strProbe = BuildTrackFileName(CWString(), strAlbum, 19432, CWString());
    const bool bPrefix = strProbe.IsEmpty() || strProbe.Find(kTrackNumberProbe) < 0;
    CWString strNameText;
    // The album stands in for the unknown song name unless the rule already writes it; without an
    // album the source's name is used.
    if (!strAlbum.IsEmpty())
        strNameText = strProbe.Find(strAlbum) >= 0 ? CWString() : strAlbum;
    else
        strNameText = strSource;
    // With nPresetCount 2 the first name set is index 2, track number 3, with "03 - " as its
    // prefix when one is needed.
    for (int nIndex = nPresetCount; nIndex < kRecorderNamedTracks; ++nIndex) {
        CWString strFile = bPrefix ? CWString::FormatNew(u"%02d - ", nIndex + 1) : CWString();
        strFile += BuildTrackFileName(strArtist, strAlbum, nIndex + 1, strNameText);
        fnSet(nIndex, strFile);
    }
}

// Uses no rule: index 4 with the album "Live" gives "05 - Live".
CWString CRecorderNaming::GeneratedTrackName(int nIndex, const CWString& strAlbum, const CWString& strSource)
{
    return CWString::FormatNew(u"%02d - %s", nIndex + 1, strAlbum.IsEmpty() ? strSource : strAlbum);
}

// Expands the directory rule for a made-up file, x.wav, and keeps only the folder of the result.
// The folder and file name are joined without a separator, so m_strRecordedFolder has to end with
// one. An empty result falls back to that folder.
CWString CRecorderNaming::DestinationFolder(const CWString& strArtist, const CWString& strAlbum) const
{
    CWString strFolder = Expand(strArtist, strAlbum, CWString(), 0, [this](CMediaFile* pRecord) {
        CWString strPath;
        if (pRecord)
            (void)BuildFilePathFromRules(m_strRecordedFolder, strPath, m_strRecordedFolder + u"x.wav", pRecord,
                                         m_strDirectoryRule, CWString(), CWString(), false, true, kMaxRecordedPath,
                                         true);
        return strPath.IsEmpty() ? m_strRecordedFolder : GetPathFolder(strPath);
    });
    return strFolder;
}

// Like DestinationFolder, but with the track's own name and number, and it returns the whole path.
// If the rules give nothing, the engine's file name is placed directly in the recorded folder.
CWString CRecorderNaming::DestinationFile(const CWString& strArtist, const CWString& strAlbum, const CWString& strName,
                                          int nIndex, const CWString& strEngineFile) const
{
    return Expand(strArtist, strAlbum, strName, nIndex + 1, [&](CMediaFile* pRecord) {
        CWString strPath;
        if (pRecord)
            (void)BuildFilePathFromRules(m_strRecordedFolder, strPath, m_strRecordedFolder + strEngineFile, pRecord,
                                         m_strDirectoryRule, CWString(), CWString(), false, true, kMaxRecordedPath,
                                         true);
        return strPath.IsEmpty() ? m_strRecordedFolder + strEngineFile : strPath;
    });
}
