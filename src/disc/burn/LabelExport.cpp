#include "disc/burn/LabelExport.h"

#include <fstream>
#include <iterator>

#include "library/storage/MediaFile.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr size_t kCompareBlock = 65536;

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
    m_bTitleGiven = m_bTitleGiven || strTitle.IsEmpty();
}

void CVOVozoverExport::SetArtist(const CWString& strArtist)
{
    m_strArtist = strArtist;
    m_bArtistGiven = m_bArtistGiven || strArtist.IsEmpty();
}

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
        if (a.gcount() != b.gcount() || !std::equal(aBlock.begin(), aBlock.begin() + a.gcount(), bBlock.begin()))
            return false;
        if (a.gcount() < static_cast<std::streamsize>(kCompareBlock))
            return true;
    }
}

CWString CVOVozoverExport::FindSameImage(const CWString& strImage, const CWStringArray& astrCollected)
{
    // A collected picture that cannot be read any more matches nothing: it would swallow every
    // later picture.
    for (const CWString& strCollected : astrCollected) {
        bool bMissing = false;
        if (CompareFiles(strImage, strCollected, bMissing))
            return strCollected;
    }
    return CWString();
}

bool CVOVozoverExport::WriteLabelerFile(const CWString& strPath)
{
    if (m_strArtist.IsEmpty() && !m_bArtistGiven)
        m_strArtist = GetCommonValue(true);
    if (m_strTitle.IsEmpty() && !m_bTitleGiven)
        m_strTitle = GetCommonValue(false);
    std::string strOut = "[Media Labeler]\r\n";
    WriteKey(strOut, "Title", m_strTitle);
    WriteKey(strOut, "Artist", m_strArtist);
    WriteKey(strOut, "RunWizard", u"No");
    WriteKey(strOut, "Style", m_bAudio ? u"Audio" : u"Data");
    WriteKey(strOut, "NumberOfTracks", CWString::FormatNew(u"%d", static_cast<int>(m_aTracks.size())));
    CWStringArray astrImages;
    for (size_t i = 0; i < m_aTracks.size(); ++i) {
        CMediaFile* pFile = m_aTracks[i].pFile;
        const CWString strValue = CWString::FormatNew(
            u"%s;%s;%s;%d;%d;%d;%d", m_aTracks[i].strPath, pFile ? pFile->GetString(u"Name") : CWString(),
            pFile ? pFile->GetString(u"Artist") : CWString(),
            pFile ? static_cast<int>(pFile->GetInt64(u"Duration")) : 0,
            pFile ? static_cast<int>(pFile->GetInt64(u"File Size")) : 0, 0, 0);
        WriteKey(strOut, CWString::FormatNew(u"Track%d", static_cast<int>(i + 1)).ToUtf8().c_str(), strValue);
        // A cover kept beside the file; pictures inside the files are not read for labels.
        const CWString strImage = pFile ? pFile->GetString(u"Image File") : CWString();
        if (strImage.IsNotEmpty() && strImage != u"INTERNAL" && FileExists(strImage) &&
            FindSameImage(strImage, astrImages).IsEmpty())
            astrImages.Add(strImage);
    }
    WriteKey(strOut, "NumberOfCoverArtFiles", CWString::FormatNew(u"%d", astrImages.GetCount()));
    for (int i = 0; i < astrImages.GetCount(); ++i)
        WriteKey(strOut, CWString::FormatNew(u"CoverArt%d", i + 1).ToUtf8().c_str(), astrImages[i]);
    std::ofstream file(strPath.ToUtf8(), std::ios::binary | std::ios::trunc);
    file << strOut;
    return static_cast<bool>(file.flush());
}

bool CVOVozoverExport::Run()
{
    CLogScope scope(eLogGeneral, u"CVOVozoverExport::Run");
    const CWString strPath = GetSharedDataFolder() + kLabelerFileName;
    if (!WriteLabelerFile(strPath)) {
        scope.Log(u"Could not write %s", strPath);
        return false;
    }
    const CWString strProgram = g_PreferencesKey.IsOpen() ? g_PreferencesKey.ReadString(kLabelProgramSetting)
                                                          : CWString();
    if (strProgram.IsEmpty()) {
        ShowMessageBox(
            Translate(u"No disc label program is installed. The disc's label information was saved in:\r\n") + strPath,
            Translate(u"Information"));
        return false;
    }
    SRunProgram run;
    run.m_strProgram = strProgram;
    run.m_strParameters = u"\"" + strPath + u"\"";
    const bool bStarted = RunProgram(run);
    scope.Log(u"%s %s", bStarted ? u"Started" : u"Could not start", strProgram);
    return bStarted;
}
