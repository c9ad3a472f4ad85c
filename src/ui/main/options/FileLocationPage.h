#pragma once
// CPropertiesFileLocationDlg: the "File Location" page and the program's one reader of where
// it puts what it creates: the audio base folder with its folder and file naming rules, the
// video base folder with its rules and the DVD folder rule, where cover art goes, and the
// temporary folder. Made without a window it only loads the settings, for the getters.
// Folders are handed out with exactly one trailing "/"; the rules are naming templates whose
// "\" separates folder levels, stored as text and never evaluated here.
//
// Rulings:
// - The older "DVDRip - Base Path" is taken when "File Location - Video Location" is empty and
//   removed only once the new value is written (on OK), so a cancelled dialog loses nothing.
// - A folder is absolute when it starts with "/" (or, as stored by older settings, a drive or
//   two backslashes).
// - Without a music (video) folder among the user's folders, the data folder's "Music/"
//   ("Video/") stands in, so the page always offers a folder.
// Thread: the UI thread.

#include "ui/main/options/OptionsPage.h"

inline constexpr char16_t kFileLocationSeparator[] = u"\x0001";
inline constexpr int kFileLocationHelpTopic = 12;

class CPropertiesFileLocationDlg : public CPropertiesBaseDlg {
public:
    CPropertiesFileLocationDlg();
    const char* GetTypeName() const override { return "CPropertiesFileLocationDlg"; }

    // The folders with one trailing "/"; with bCreate a rooted folder is made when missing.
    CWString GetRecordedLocation(int bCreate);
    CWString GetVideoLocation(int bCreate);
    CWString GetTempLocation();
    CWString GetAudioDirectoryRule() const { return m_strAudioDirectoryRule; }
    CWString GetAudioNameRule() const { return m_strAudioNameRule; }
    CWString GetVideoDirectoryRule() const { return m_strVideoDirectoryRule; }
    CWString GetVideoNameRule() const { return m_strVideoNameRule; }
    CWString GetDVDDirectoryRule() const { return m_strDVDDirectoryRule; }
    CWString GetImageFileLocation() const { return m_strImageFileLocation; }
    int GetImageLocationRule() const { return m_nImageLocationRule; }
    int GetSaveImageInsideFile() const { return m_bSaveImageInsideFile; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    // A row path: group, U+0001, row (both translated).
    static CWString RowPath(const char16_t* pszGroup, const char16_t* pszRow);

private:
    void LoadSettings();
    void FillRows();
    void ReadRows();
    void SaveSettings();
    void BrowseForRowFolder(CWString& strMember, const CWString& strPath, const CWString& strLabelPrefix);
    void ChooseRule(const CWString& strEntry, CWString& strRule, const CWString& strTitle, const CWString& strPrompt,
                    const CWString& strRowPath, const CWString& strLabelPrefix);

    CWString m_strRecordedLocation;
    CWString m_strAudioDirectoryRule;
    CWString m_strAudioNameRule;
    CWString m_strVideoLocation;
    CWString m_strVideoDirectoryRule;
    CWString m_strVideoNameRule;
    CWString m_strDVDDirectoryRule;
    CWString m_strTempLocation;
    CWString m_strImageFileLocation;
    int m_bSaveImageInsideFile = 1;
    int m_nImageLocationRule = 0;
    bool m_bMigratedVideoLocation = false;
};

// "CD - Online Database Clean Mode" of "Properties": 1 when the key cannot be opened.
int GetCDOnlineDatabaseCleanMode();
void SetCDOnlineDatabaseCleanMode(int nMode);
bool IsAbsolutePath(const CWString& strPath);
// The folder picker's choice made safe, with one trailing "/"; empty when cancelled or when
// the choice is no existing absolute folder (after telling the user).
CWString BrowseForValidFolder(HWND hOwner, const CWString& strTitle, const CWString& strFolder);
