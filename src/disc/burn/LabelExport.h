#pragma once
// CVOVozoverExport: a disc's tracks for a disc label program. It works out the disc's title and
// artist ("Various" when the tracks differ), collects one picture per distinct cover (pictures
// compared by their bytes; one that cannot be read matches nothing) and writes "VOVozover.inf",
// an ini file with the section "Media Labeler", into the shared data folder. No label program
// ships for Linux: Run starts the program the setting "Burning - Label Program" names, with the
// file's path as its one argument, and otherwise tells the user that none is installed.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CMediaFile;
struct SHandlerFile;

inline constexpr const char16_t* kLabelerFileName = u"VOVozover.inf";
inline constexpr const char16_t* kLabelProgramSetting = u"Burning - Label Program";

// What the label program is handed: the disc's title, artist and style, its tracks and the
// cover pictures, written as the "Media Labeler" section.
struct CCDLabelTrack {
    CWString strArtist;
    CWString strPath;
    CWString strName;
    int nDuration = 0;
    int nFileSize = 0;
    int nExtra1 = 0;
    int nExtra2 = 0;
};

struct CCDLabelInfo {
    CWString strTitle;
    CWString strArtist;
    bool bAudioStyle = true;
    // The export never asks the label program for its wizard.
    bool bRunWizard = false;
    std::vector<CCDLabelTrack> aTracks;
    CWStringArray astrCoverArtFiles;

    // Replaces the file; false when it could not be written.
    bool WriteTo(const CWString& strPath) const;
};

class CVOVozoverExport {
public:
    CVOVozoverExport() = default;
    virtual ~CVOVozoverExport() = default;

    void AddTrack(const CWString& strPath, CMediaFile* pFile);
    void SetTitle(const CWString& strTitle);
    void SetArtist(const CWString& strArtist);
    void SetAudio(bool bAudio) { m_bAudio = bAudio; }
    // Writes the file and starts the label program; false when nothing was started.
    bool Run();
    bool WriteLabelerFile(const CWString& strPath);
    CWString GetCommonValue(bool bByArtist) const;
    // The collected picture with the same bytes; empty when none has them.
    static CWString FindSameImage(const CWString& strImage, const CWStringArray& astrCollected);
    // Both files read and equal; bSecondMissing when B could not be opened.
    static bool CompareFiles(const CWString& strA, const CWString& strB, bool& bSecondMissing);

private:
    struct STrack {
        CWString strPath;
        CMediaFile* pFile = nullptr;
    };
    CWString m_strTitle;
    CWString m_strArtist;
    bool m_bAudio = true;
    std::vector<STrack> m_aTracks;
    bool m_bArtistGiven = false;
    bool m_bTitleGiven = false;
};

// Tools > VO Vozover: the files, in their order (each its library record and its file name),
// for the label program; Run's answer.
bool ExportDiscLabels(const std::vector<SHandlerFile>& aFiles);
