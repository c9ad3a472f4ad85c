#pragma once
// CFileChooserModel: what the open and save dialogs show and decide, without a window. It
// lists a folder (sub-folders first, then the files that match the chosen filter, each
// sorted without regard to case; hidden entries left out), and turns what the user typed into
// an outcome: a folder to open, a new pattern to list with, the chosen files, or a refusal
// with the message that explains it. The overwrite question is the caller's to ask.
// Thread: any (one object per thread).

#include <string>
#include <string_view>
#include <vector>

struct SFileFilter {
    std::u16string m_strDescription;
    std::vector<std::u16string> m_astrPatterns; // "*.mp3", "*.*"
};

// "Desc|*.x;*.y|Desc2|*.z||" or the same with '\0' between the parts (ending in two); a
// description without patterns is dropped.
std::vector<SFileFilter> ParseFileFilters(std::u16string_view svFilter);
// Whether a name matches a pattern with '*' and '?', ignoring case; "*.*" matches every name.
bool MatchFilePattern(std::u16string_view svPattern, std::u16string_view svName);

enum class EFileChooserMode { Open, Save };

struct SFileChooserEntry {
    std::u16string m_strName;
    bool m_bFolder = false;
};

enum class EFileChooserOutcome {
    None,       // nothing typed
    OpenFolder, // m_strPath is the folder to show
    NewPattern, // m_strPattern is the pattern to list with
    Chosen,     // m_astrPaths are the chosen files
    Refused,    // m_strMessage says why
};

struct SFileChooserResult {
    EFileChooserOutcome m_eOutcome = EFileChooserOutcome::None;
    std::u16string m_strPath;
    std::u16string m_strPattern;
    std::vector<std::u16string> m_astrPaths;
    std::u16string m_strMessage;
    bool m_bExists = false; // Chosen: the (single) file exists already
};

class CFileChooserModel {
public:
    CFileChooserModel(EFileChooserMode eMode, std::vector<SFileFilter> aFilters);

    // False (and the folder kept) when svFolder is not a readable folder.
    bool SetFolder(std::u16string_view svFolder);
    const std::u16string& GetFolder() const { return m_strFolder; }
    // The folder above, or empty at the root.
    std::u16string GetParentFolder() const;
    void SetFilterIndex(int nIndex); // 0-based; out of range takes the first
    int GetFilterIndex() const { return m_nFilterIndex; }
    const std::vector<SFileFilter>& GetFilters() const { return m_aFilters; }
    // A typed pattern replaces the filter's patterns until the filter is chosen again.
    void SetPattern(std::u16string_view svPattern);
    const std::vector<SFileChooserEntry>& GetEntries() const { return m_aEntries; }
    void Refresh();

    void SetDefaultExtension(std::u16string_view svExtension) { m_strDefaultExtension = svExtension; }
    void SetMustExist(bool bFile, bool bPath);
    void SetMultipleSelection(bool bMultiple) { m_bMultiple = bMultiple; }

    // What the typed text means: a folder, a pattern, or names (several in double quotes
    // when several may be chosen), relative to the shown folder.
    SFileChooserResult Resolve(std::u16string_view svTyped) const;

private:
    SFileChooserResult ResolveOne(const std::u16string& strPath) const;

    EFileChooserMode m_eMode;
    std::vector<SFileFilter> m_aFilters;
    int m_nFilterIndex = 0;
    std::vector<std::u16string> m_astrPatterns;
    std::u16string m_strFolder;
    std::vector<SFileChooserEntry> m_aEntries;
    std::u16string m_strDefaultExtension;
    bool m_bFileMustExist = false;
    bool m_bPathMustExist = false;
    bool m_bMultiple = false;
};
