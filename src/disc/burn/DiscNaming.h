#pragma once
// CDiscNamingRulesDlg: the rules by which queued files get their folders and names on a data
// disc (a folder rule such as "[Artist]\[Album]", a file-name rule such as "[Artist] - [Name]")
// and two options, kept as the keyword presets "Burning - Template Directory" and "Burning -
// Template Filename" and the settings "Burning - Smart Multi-Artist Handling" and "Burning -
// Prefix List Order". Shown, it edits the folder rule (folders mode) or the file-name rule;
// never shown, it is the holder through which the burner applies the saved rules to a file.
// CFileRenameForBurningDlg lists the names too long for the disc's file system before a burn.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/afx/Dialog.h"

class CKeywordWnd;
class CMediaFile;

inline constexpr UINT kDiscNamingRulesDlgId = 652;
inline constexpr int kDiscNamingTextId = 1657;
inline constexpr int kDiscNamingFolderBoxId = 1029;
inline constexpr int kDiscNamingAssortedId = 1640;
inline constexpr int kDiscNamingFileBoxId = 1548;
inline constexpr int kDiscNamingPrefixId = 1641;
inline constexpr char16_t kBurnDirectoryPresets[] = u"[Artist]\\[Album]|[Artist] - [Album]|[Genre]\\[Artist]\\[Album]";
inline constexpr char16_t kBurnFilenamePresets[] =
    u"[Artist] - [Name]|[Artist] - [Album] - [Name]|[Artist] - [Album] - [Track #] - [Name]|[Artist] - [Track #] - "
    u"[Name]";

class CDiscNamingRulesDlg : public CDialog {
public:
    explicit CDiscNamingRulesDlg(bool bFoldersMode, CWnd* pParent = nullptr);
    ~CDiscNamingRulesDlg() override;

    void LoadRules();
    void SetBaseFolder(const CWString& strFolder) { m_strBaseFolder = strFolder; }
    void SetFileRule(const CWString& strRule) { m_strFileRule = strRule; }
    void SetFolderRule(const CWString& strRule) { m_strFolderRule = strRule; }
    const CWString& GetFileRule() const { return m_strFileRule; }
    const CWString& GetFolderRule() const { return m_strFolderRule; }
    bool GetSmartMultiArtist() const { return m_bSmartMultiArtist; }
    bool GetPrefixListOrder() const { return m_bPrefixListOrder; }
    // The file's path under the base folder by the two rules ("/" separates the levels).
    CWString BuildPath(CMediaFile* pFile) const;

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void ArrangeControls();
    void SaveRules();

    bool m_bFoldersMode;
    bool m_bSmartMultiArtist = true;
    bool m_bPrefixListOrder = false;
    CWString m_strBaseFolder;
    CWString m_strFileRule;
    CWString m_strFolderRule;
    std::unique_ptr<CKeywordWnd> m_spFolderBox;
    std::unique_ptr<CKeywordWnd> m_spFileBox;
};

inline constexpr UINT kFileRenameForBurningDlgId = 685;
inline constexpr int kFileRenameTextId = 1889;
inline constexpr int kFileRenameListId = 1639;
inline constexpr int kFileRenameExtentMargin = 5;

class CFileRenameForBurningDlg : public CDialog {
public:
    CFileRenameForBurningDlg(const CWStringArray& astrNames, int nLimit, CWnd* pParent = nullptr)
        : CDialog(kFileRenameForBurningDlgId, pParent), m_astrNames(astrNames), m_nLimit(nLimit)
    {
    }
    BOOL OnInitDialog() override;

private:
    CWStringArray m_astrNames;
    int m_nLimit;
};
