#pragma once
// The full-screen interface's on-screen keyboards. CDivantaKeyboard shows the keys of the current
// page of "Keyboards.xml" as a grid, with a Backspace key last and a strip of the top-level
// keyboards' names (CDivantaKeyboardChooser) above it; the arrows move between the keys, Enter
// types the key, real letters, digits, the space bar and Backspace type too. What it edits comes
// from a derived keyboard. CDivantaSearchKeyboard turns its text into the search of the current
// search level, with a field and a media type set by the navigation roller's sub-rollers.
//
// Rulings:
// - Until the screen object list exists the keyboard is its own screen and draws its keys with
//   the 2D drawing layer in the skin's list pictures.
// - A missing or unreadable "Keyboards.xml" gives an empty set: only Backspace is shown and
//   switches do nothing.
// - The search text "[field]="value"" escapes the typed value for the search language, so that
//   a quote or a bracket typed is searched for, not read as the language's own.
// - The keyboard chooser's message box comes with the choice screens: the chooser key only
//   shows the strip of keyboards.
// Thread: the UI thread.

#include <vector>

#include "platform/gdi/WinGdi.h"
#include "ui/framework/OnScreenKeyboard.h"
#include "ui/fullscreen/DivantaRoller.h"

class CDivantaKeyboard;
struct CDivantaStyle;

class CDivantaKeyboardChooser final : public CDivantaRoller {
public:
    CDivantaKeyboardChooser(CDivantaTheme* pTheme, CDivantaKeyboard* pKeyboard);

protected:
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override;
    void OnEntryFocused(CDivantaRollerItem& entry) override;

private:
    CDivantaKeyboard* m_pKeyboard;
};

struct CDivantaKeyItem {
    // The character typed: 8 Backspace, 32 keys that type no one character, -1000 clear.
    int nCode = 32;
    CWString strLabel;
    int nSpan = 1;
    const VXKeyboardKey* pKey = nullptr;
    VXRect rect;

    // The key as a list item of the style, its label centred inside the list's margins.
    void Draw(HDC hdc, const CDivantaStyle& style, bool bSelected) const;
};

class CDivantaKeyboard : public CDivantaScreen {
public:
    CDivantaKeyboard(CDivantaTheme* pTheme, int nMode);
    ~CDivantaKeyboard() override;

    virtual CWString GetText() const = 0;
    virtual void SetText(const CWString& strText) = 0;

    // Shows the keyboard in the rectangle (an empty one hides it).
    int Layout(int bAutoSwitch, const VXRect& rc);
    int GetPreferredHeight() const;
    int HandleAction(int nAction, int nParam) override;
    // 1 when the page changed after the text.
    int ApplyAutoSwitch();
    void Draw(HDC hdc);
    void OnFrame() { m_chooser.OnFrame(); }

    CKeyboardNode& GetKeyboardSet() { return m_set; }
    // The page whose keys show; null for an empty set.
    VXKeyboard* GetPage() const;
    const std::vector<CDivantaKeyItem>& GetKeys() const { return m_aKeys; }
    int GetColumns() const { return m_nColumns; }
    // The keyboard's whole rectangle, the chooser's strip with the keys below it.
    const VXRect& GetLayoutRect() const { return m_rcKeyboard; }
    int GetSelection() const { return m_nSelection; }
    int SetSelection(int nIndex);
    CDivantaKeyboardChooser& GetChooser() { return m_chooser; }
    // Loads the set from the file again (tests).
    bool LoadKeyboards(const CWString& strPath);

protected:
    int OnActiveChanged() override;

private:
    int PressKey(const CDivantaKeyItem& key);
    // The keyboards offered in a message box; the one chosen is laid out.
    void ChooseKeyboard();
    int TypeRealKey(int nVirtualKey);
    void PlaceKeys(const VXRect& rcKeys);
    int MoveVertically(int nRows);

protected:
    void Invalidate() const;

private:
    int m_nMode;
    int m_nColumns = 1;
    int m_nColumnWidth = 0;
    VXRect m_rcKeyboard;
    CKeyboardNode m_set;
    CDivantaKeyboardChooser m_chooser;
    std::vector<CDivantaKeyItem> m_aKeys;
    int m_nSelection = -1;
};

class CDivantaSearchKeyboard final : public CDivantaKeyboard {
public:
    explicit CDivantaSearchKeyboard(CDivantaTheme* pTheme) : CDivantaKeyboard(pTheme, 0) {}

    CWString GetText() const override { return m_strValue; }
    void SetText(const CWString& strText) override;
    // Runs the level's search with the text, field and media type; bNavigation places the
    // navigation roller again.
    int ApplySearch(int bNavigation);
    // The search text for a typed value, a field and a media type.
    static CWString MakeSearchText(const CWString& strValue, const CWString& strField, const CWString& strMediaType);
    void Clear();

    CWString m_strMediaType;
    CWString m_strField;

private:
    CWString m_strValue;
};
