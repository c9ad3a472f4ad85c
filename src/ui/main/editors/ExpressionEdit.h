#pragma once
// CExpressionEdit: the edit control for expressions of the expression language. On top of
// the kit edit it offers presets, a list of recently used expressions kept in the settings
// ("Properties\Expression Edit", value "<name> - MRU", counted tokens: version 1, the count,
// the entries, most recent first), completes field and function names typed at the end of a
// line, explains the function under the pointer, and has a context menu that inserts fields
// and functions or opens the Expression Editor dialog.
// Thread: the UI thread.

#include <functional>

#include "core/WStringArray.h"
#include "ui/framework/controls/Edit.h"

class VXContainerWnd;
class VXMenuLevel;

// Codes of the context menu's own items.
inline constexpr int kExpressionMenuEntry = 1000; // a recent entry or a preset: replaces the text
inline constexpr int kExpressionMenuField = 1001;
inline constexpr int kExpressionMenuFunction = 1002;
inline constexpr int kExpressionMenuEditor = 1003;
inline constexpr int kExpressionMenuClearRecent = 2000;

inline constexpr const char16_t* kExpressionEditSettingsKey = u"Properties\\Expression Edit";

// Opens the Expression Editor for a control's text; true (and the text changed) when confirmed.
using FExpressionEditorOpener = std::function<bool(CWString& strExpression, const CWString& strPresets,
                                                   const CWString& strRecentName, const VXWndRef& refOwner)>;
// Tests: stands in for the dialog; empty: the dialog.
void SetExpressionEditorOpener(FExpressionEditorOpener fnOpener);

class CExpressionEdit : public VXEdit {
public:
    CExpressionEdit();
    ~CExpressionEdit() override;
    const char* GetTypeName() const override { return "CExpressionEdit"; }

    // Presets split at "|"; an empty recent-list name keeps no list.
    bool Create(const VXWndRef& refParent, UINT nId, const CWString& strPresets, const CWString& strRecentName);
    // Replaces the list by the stored one (empty when missing, of another version or damaged).
    int LoadRecent(const CWString& strName);
    // With bAddCurrent the text goes to the top (also an empty one with bAddEmpty), replacing
    // entries equal to it ignoring case; then the list is stored when it has a name.
    int SaveRecent(bool bAddCurrent, bool bAddEmpty);
    void ClearRecent();

    const CWStringArray& GetPresets() const { return m_aPresets; }
    const CWStringArray& GetRecent() const { return m_aRecent; }
    // Built when first asked for: a window of many expression edits (the Options dialog's
    // pages) sorts the library's fields only for the one the user types into.
    const CWStringArray& GetCandidates();
    void SetNoEditor(bool bNoEditor) { m_bNoEditor = bNoEditor; }

    // The context menu's items (before the edit's standard ones), as the user sees them.
    void BuildMenu(VXMenuLevel& root);
    // Carries out a chosen item of BuildMenu with its data text.
    void RunMenuChoice(int nCode, const CWString& strData);
    // The help of the first function whose first "name(" in the line spans the column.
    static CWString GetFunctionHelpAt(const CWString& strLine, int nColumn);

    // ---- Kit edit hooks
    int GetAutoCompleteList(std::vector<CWString>& aList) override;
    CWString GetWordSeparators() override { return CWString(u"\\/)] "); }
    CWString GetToolTipText(VXPoint pt) override;
    void ShowContextMenu(VXPoint ptScreen) override;
    int NotifyChanged() override;

private:
    void RebuildCandidates();
    void InsertAsTyped(const CWString& strText, bool bCaretInside);

    CWStringArray m_aPresets;
    CWStringArray m_aRecent;
    CWString m_strRecentName;
    CWStringArray m_aCandidates;
    bool m_bCandidatesBuilt = false;
    bool m_bNoEditor = false;
    UINT m_nId = 0;
};

// The Rename From Info dialog knows its rule boxes by this name.
using CExpressionEditCombo = CExpressionEdit;

// Makes an expression edit as the next child of the container; the creator places it.
VXWndRef CreateExpressionEdit(VXContainerWnd& container, const CWString& strPresets, const CWString& strRecentName);
