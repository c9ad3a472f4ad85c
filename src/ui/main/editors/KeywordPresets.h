#pragma once
// CKeywordPresets: the remembered naming templates of one preset set ("[Artist] - [Album]"
// and the like), most recent first, in the settings value of the set's name under
// "Properties\Keywords", joined with "|". A "|" inside a template is stored doubled ("||"),
// so such a template comes back whole (JoinPresets, SplitPresets). With the default flag the
// set offers "<DEFAULT>" for the default template (an empty one) and keeps a list of its own
// (the set's name + " Default").
// CKeywordWnd: the keyword and preset control that takes a dialog's placeholder edit: a
// button opening the menu of presets and keywords, and the template's edit. Keywords are
// inserted as they are written (the menu shows their translation but carries the text), so a
// translated interface never writes a translated keyword into a template.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"
#include "playback/dialogs/KeywordEdit.h"

class CTooltipButton;

inline constexpr char16_t kKeywordsKey[] = u"Properties\\Keywords";
inline constexpr char16_t kDefaultTemplate[] = u"<DEFAULT>";

class CKeywordPresets {
public:
    CKeywordPresets(const CWString& strSetName, const CWString& strDefaultPresets, bool bDefaultFlag);

    const CWString& GetSetName() const { return m_strSetName; }
    const CWStringArray& GetPresets() const { return m_aPresets; }
    bool HasDefault() const { return m_bDefault; }
    // The template as the edit shows it, and as it is read from a shown text.
    CWString ToShown(const CWString& strTemplate) const;
    CWString FromShown(const CWString& strShown) const;
    // The template becomes the most recent preset and the set is written.
    void Save(const CWString& strTemplate);
    // The stored value goes; the presets are the defaults again.
    void Revert();

private:
    CWString m_strSetName;
    CWString m_strDefaultPresets;
    bool m_bDefault;
    CWStringArray m_aPresets;
};

class CKeywordWnd {
public:
    static constexpr int c_nButtonId = 1;
    static constexpr int c_nEditId = 2;
    static constexpr int c_nPresetBase = 1000;
    static constexpr int c_nKeywordBase = 2000;
    static constexpr int c_nAdvancedBase = 3000;
    static constexpr int c_nRevert = 4000;

    CKeywordWnd();
    ~CKeywordWnd();
    CKeywordWnd(const CKeywordWnd&) = delete;
    CKeywordWnd& operator=(const CKeywordWnd&) = delete;

    // Takes the place of the parent's placeholder control; false (no window) without it.
    bool Initialize(HWND hParent, int nPlaceholderId, const CWString& strDefaultPresets, const CWString& strKeywords,
                    const CWString& strSetName, bool bAdvanced, bool bDefault);
    CWString GetText() const;
    void SetText(const CWString& strText);
    void SavePresets();
    // The most recent stored preset of a set, for code without a control.
    static CWString GetCurrentPreset(const CWString& strSetName, const CWString& strDefaultPresets);
    // A chosen menu item: a preset, a keyword or field (its text), or the revert.
    void Choose(int nId, const CWString& strItemText);
    void ShowMenu();
    HWND GetHwnd() const { return m_hWnd; }
    HWND GetEdit() const { return m_hEdit; }
    const CKeywordPresets* GetPresets() const { return m_pPresets; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    HWND m_hButton = nullptr;
    std::unique_ptr<CTooltipButton> m_spButton; // the button's tooltip
    HWND m_hEdit = nullptr;
    CKeywordPresets* m_pPresets = nullptr;
    CWStringArray m_aKeywords;
    bool m_bAdvanced = false;
};

// Makes the dialogs' keyword edits (IKeywordEdit, such as the player display's templates)
// keyword controls.
void InstallKeywordWndEdits();
