/*
 * Writes a disc's tracks, title, artist and covers to an ini file and starts a label program on
 * it. ExportDiscLabels pairs each file with its library record and calls Run, which writes the
 * file first and launches the program only if that worked. WriteLabelerFile derives a missing
 * title or artist from the tracks and fills a CCDLabelInfo, whose WriteTo builds the whole text
 * before it opens the file. The record pointers are not owned here and must stay valid until the
 * file is written; a null one leaves a track with only its path.
 */
#include "disc/burn/LabelExport.h"

#include <fstream>
#include <iterator>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/handlers/HandlerServices.h"

namespace {

// Pictures are compared in blocks of this size, so they need not be held in memory whole.
constexpr size_t kCompareBlock = 65536;

// Appends one "key=value" line in UTF-8, ended by a carriage return and line feed.
void WriteKey(std::string& strOut, const char* pszKey, const CWString& strValue)
{
    strOut += pszKey;
    strOut += '=';
    strOut += strValue.ToUtf8();
    strOut += "\r\n";
}

} // namespace

void CVOVozoverExport::AddTrack(const CWString& strPath, CMediaFile* pFile)
{
    m_aTracks.push_back(STrack{strPath, pFile});
}

void CVOVozoverExport::SetTitle(const CWString& strTitle)
{
    m_strTitle = strTitle;
    // Only an empty title raises the flag: it marks the title as deliberately blank, so that
    // WriteLabelerFile does not derive one. A title with text needs no flag, and once raised it
    // stays.
    m_bTitleGiven = m_bTitleGiven || strTitle.IsEmpty();
}

void CVOVozoverExport::SetArtist(const CWString& strArtist)
{
    m_strArtist = strArtist;
    // The same rule as for the title: a blank artist that was set on purpose is kept.
    m_bArtistGiven = m_bArtistGiven || strArtist.IsEmpty();
}

// Compares each track with the first: albums A, A, B give "Various", and a single track gives its
// own album. A later track without a record also gives "Various"; no tracks, or a first one
// without a record, give an empty string.
CWString CVOVozoverExport::GetCommonValue(bool bByArtist) const
{
    if (m_aTracks.empty() || !m_aTracks.front().pFile)
        return CWString();
    const char16_t* pszField = bByArtist ? u"Artist" : u"Album";
    const CWString strFirst = m_aTracks.front().pFile->GetString(pszField);
    for (const STrack& track : m_aTracks) {
        if (!track.pFile || track.pFile->GetString(pszField) != strFirst)
            return u"Various";
    }
    return strFirst;
}

bool CVOVozoverExport::CompareFiles(const CWString& strA, const CWString& strB, bool& bSecondMissing)
{
    bSecondMissing = false;
    std::ifstream a(strA.ToUtf8(), std::ios::binary);
    std::ifstream b(strB.ToUtf8(), std::ios::binary);
    // The second file is tested first, so bSecondMissing is set even when neither file opens.
    if (!b) {
        bSecondMissing = true;
        return false;
    }
    if (!a)
        return false;
    std::vector<char> aBlock(kCompareBlock), bBlock(kCompareBlock);
    for (;;) {
        a.read(aBlock.data(), kCompareBlock);
        b.read(bBlock.data(), kCompareBlock);
        // The lengths are compared before the bytes, and only the bytes just read are looked at,
        // since the rest of a block may be left from the round before.
        if (a.gcount() != b.gcount() || !std::equal(aBlock.begin(), aBlock.begin() + a.gcount(), bBlock.begin()))
            return false;
        // A short block is the last one: 70000 bytes take a block of 65536 and one of 4464. A file
        // of exactly 65536 bytes ends with an empty second block.
        if (a.gcount() < static_cast<std::streamsize>(kCompareBlock))
            return true;
    }
}

CWString CVOVozoverExport::FindSameImage(const CWString& strImage, const CWStringArray& astrCollected)
{
    // A collected picture that cannot be read any more matches nothing: it would swallow every
    // later picture.
    for (const CWString& strCollected : astrCollected) {
        // The flag needs no check here, because CompareFiles already answers false for a missing
        // picture.
        bool bMissing = false;
        if (CompareFiles(strImage, strCollected, bMissing))
            return strCollected;
    }
    return CWString();
}

bool CCDLabelInfo::WriteTo(const CWString& strPath) const
{
    std::string strOut = "[Media Labeler]\r\n";
    WriteKey(strOut, "Title", strTitle);
    WriteKey(strOut, "Artist", strArtist);
    WriteKey(strOut, "RunWizard", bRunWizard ? u"Yes" : u"No");
    WriteKey(strOut, "Style", bAudioStyle ? u"Audio" : u"Data");
    // The count must match the entries that follow, which are numbered from 1.
    WriteKey(strOut, "NumberOfTracks", CWString::FormatNew(u"%d", static_cast<int>(aTracks.size())));
    for (size_t i = 0; i < aTracks.size(); ++i) {
        const CCDLabelTrack& track = aTracks[i];
        // Seven fields joined by semicolons, for example "/music/a.mp3;Song;Band;215;5000000;0;0".
        WriteKey(strOut, CWString::FormatNew(u"Track%d", static_cast<int>(i + 1)).ToUtf8().c_str(),
                 CWString::FormatNew(u"%s;%s;%s;%d;%d;%d;%d", track.strPath, track.strName, track.strArtist,
                                     track.nDuration, track.nFileSize, track.nExtra1, track.nExtra2));
    }
    WriteKey(strOut, "NumberOfCoverArtFiles", CWString::FormatNew(u"%d", astrCoverArtFiles.GetCount()));
    for (int i = 0; i < astrCoverArtFiles.GetCount(); ++i)
        WriteKey(strOut, CWString::FormatNew(u"CoverArt%d", i + 1).ToUtf8().c_str(), astrCoverArtFiles[i]);
    std::ofstream file(strPath.ToUtf8(), std::ios::binary | std::ios::trunc);
    file << strOut;
    // Flushing before the answer brings out write errors still held back by the buffer; a file
    // that could not be opened fails here too.
    return static_cast<bool>(file.flush());
}

bool CVOVozoverExport::WriteLabelerFile(const CWString& strPath)
{
    // Derived values are stored in the members, so a later call reuses them unless they came out
    // empty, even if tracks were added in between.
    if (m_strArtist.IsEmpty() && !m_bArtistGiven)
        m_strArtist = GetCommonValue(true);
    if (m_strTitle.IsEmpty() && !m_bTitleGiven)
        m_strTitle = GetCommonValue(false);
    CCDLabelInfo info;
    info.strTitle = m_strTitle;
    info.strArtist = m_strArtist;
    info.bAudioStyle = m_bAudio;
    for (const STrack& track : m_aTracks) {
        CMediaFile* pFile = track.pFile;
        // The entry is added before the record is checked, so a track without one keeps its place
        // and number.
        CCDLabelTrack& label = info.aTracks.emplace_back();
        label.strPath = track.strPath;
        if (!pFile)
            continue;
        label.strName = pFile->GetString(u"Name");
        label.strArtist = pFile->GetString(u"Artist");
        label.nDuration = static_cast<int>(pFile->GetInt64(u"Duration"));
        label.nFileSize = static_cast<int>(pFile->GetInt64(u"File Size"));
        // A cover kept beside the file; pictures inside the files are not read for labels.
        const CWString strImage = pFile->GetString(u"Image File");
        // Twelve tracks whose covers have the same bytes add one picture, even if each has its own
        // copy.
        if (strImage.IsNotEmpty() && strImage != u"INTERNAL" && FileExists(strImage) &&
            FindSameImage(strImage, info.astrCoverArtFiles).IsEmpty())
            info.astrCoverArtFiles.Add(strImage);
    }
    return info.WriteTo(strPath);
}

bool CVOVozoverExport::Run()
{
    CLogScope scope(eLogGeneral, u"CVOVozoverExport::Run");
    const CWString strPath = GetSharedDataFolder() + kLabelerFileName;
    // A failed write is only logged; the user gets no message and no program is started.
    if (!WriteLabelerFile(strPath)) {
        scope.Log(u"Could not write %s", strPath);
        return false;
    }
    const CWString strProgram = g_PreferencesKey.IsOpen() ? g_PreferencesKey.ReadString(kLabelProgramSetting)
                                                          : CWString();
    // The label file stays in place for use by hand, yet the answer is false because nothing was
    // started.
    if (strProgram.IsEmpty()) {
        ShowMessageBox(
            Translate(u"No disc label program is installed. The disc's label information was saved in:\r\n") + strPath,
            Translate(u"Information"));
        return false;
    }
    SRunProgram run;
    run.m_strProgram = strProgram;
    // The quotes keep a path with spaces together as one argument.
    run.m_strParameters = u"\"" + strPath + u"\"";
    const bool bStarted = RunProgram(run);
    scope.Log(u"%s %s", bStarted ? u"Started" : u"Could not start", strProgram);
    return bStarted;
}

bool ExportDiscLabels(const std::vector<SHandlerFile>& aFiles)
{
    HVDB* pLibrary = GetHVDB();
    CMediaFileMap* pMap = pLibrary ? pLibrary->GetFileMap() : nullptr;
    CVOVozoverExport labels;
    // Without a library each record is null, so the label file has the paths but an empty title
    // and artist.
    for (const SHandlerFile& file : aFiles)
        labels.AddTrack(file.strPath, pMap ? pMap->GetFile(file.nKey) : nullptr);
    return labels.Run();
}
