#pragma once
// CRulesImportExportDlg: the whole search of the smartlist and search editor as one editable
// text, saved to or loaded from a text file ("<name> Rules.txt"), copied or pasted. On OK the
// editor rebuilds its rows from the text.
//
// Rulings:
// - The file holds the text in UTF-8 without a line end. Reading takes its first line (a
//   trailing "\r" dropped), as UTF-8, or as Windows-1252 when it is not valid UTF-8.
// - A text longer than kMaxRulesTextLength (from a file or the clipboard) is refused with a
//   message and the text stays as it was.
// - A "/" in the name becomes "_" in the proposed file name.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kRulesImportExportDlgId = 728;
inline constexpr int kRulesTextId = 2079;
inline constexpr int kRulesLoadId = 2092;
inline constexpr int kRulesSaveId = 2093;
inline constexpr int kRulesCopyId = 1144;
inline constexpr int kRulesPasteId = 2080;
inline constexpr int kMaxRulesTextLength = 65536;

inline constexpr char16_t kLastExportSmartlistSetting[] = u"Directory - Last Export Smartlist";
inline constexpr char16_t kLastExportPlaylistSetting[] = u"Directory - Last Export Playlist";

// The proposed file of a save: the folder joined with the name and " Rules.txt".
CWString ProposeRulesFile(const CWString& strFolder, const CWString& strName);
// A file chosen to save without an extension gets ".txt".
CWString WithDefaultRulesExtension(const CWString& strPath, bool bSave);
// The first line of the file; false (and the text unchanged) when it cannot be read or is
// too long.
bool LoadRulesFile(const CWString& strPath, CWString& strText);
// Writes the text; false with the message to show when it could not.
bool SaveRulesFile(const CWString& strPath, const CWString& strText, CWString& strError);

class CRulesImportExportDlg : public CDialog {
public:
    CRulesImportExportDlg(CWnd* pParentWnd, int nMode, const CWString& strName, const CWString& strRulesText);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

    const CWString& GetRulesText() const { return m_strRulesText; }

    void OnCopy();
    void OnPaste();
    void SaveOrLoad(bool bSave);

private:
    void TakeEditText();
    void ShowText();

    int m_nMode;
    CWString m_strName;
    CWString m_strRulesText;
    CWString m_strLastFolder;
};
