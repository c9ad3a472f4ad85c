/*
 * Replaces a dialog's edit control with a "..." button and an edit box, and keeps a list of
 * presets for it in the settings. CKeywordPresets loads and saves the list, last saved first;
 * CKeywordWnd owns one, builds the windows and shows the menu. A click goes from WindowProc
 * through ShowMenu to Choose, which changes the text or the list. SetText passes text through
 * ToShown and GetText through FromShown, so a flagged set can show a placeholder for the empty
 * template. Initialize must come first, as it creates both the list and the windows.
 */
#include "ui/main/editors/KeywordPresets.h"

#include <algorithm>
#include <memory>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "core/CoreHooks.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/afx/Dialog.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/TooltipButton.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

constexpr char16_t kClassName[] = u"ZNKeywordEdit";
// Keeps a flagged set apart from a plain one: the set "Rename" is stored under "Rename Default",
// so saving one leaves the other alone.
constexpr char16_t kDefaultSuffix[] = u" Default";

CWString ReadSet(const CWString& strSetName, const CWString& strDefault)
{
    CSettingsKey key;
    if (!OpenSettingsKey(kKeywordsKey, key))
        return strDefault;
    return key.ReadString(strSetName, strDefault);
}

// Texts in square brackets show translated: "[Artist] - [Album]" in the user's language.
CWString ShownCaption(const CWString& strText)
{
    CWString strShown;
    int nPos = 0;
    // For "[Artist] - [Album]" the first round finds brackets at 0 and 7 and goes on at 8; the
    // second copies " - ", finds 11 and 17, and ends at 18, the length.
    while (nPos < strText.GetLength()) {
        const int nOpen = strText.Find(u'[', nPos);
        const int nClose = nOpen < 0 ? -1 : strText.Find(u']', nOpen);
        // Without a complete pair of brackets the rest is copied as it stands, untranslated.
        if (nClose < 0) {
            strShown += strText.MidFrom(nPos);
            break;
        }
        strShown += strText.Mid(nPos, nOpen - nPos) + u"[" + Translate(strText.Mid(nOpen + 1, nClose - nOpen - 1)) +
                    u"]";
        nPos = nClose + 1;
    }
    // The pair goes first: replacing "\n" alone would turn "a\r\nb" into "a\r|b" and leave a stray
    // "\r" in the caption.
    strShown.Replace(u"\r\n", u"|");
    strShown.Replace(u"\n", u"|");
    return strShown;
}

void RegisterKeywordClass()
{
    WNDCLASSEXW windowClass{};
    // Windows refuses to register the same class name twice, so later controls use the class they
    // find here.
    if (GetClassInfoExW(nullptr, kClassName, &windowClass))
        return;
    windowClass.cbSize = sizeof(windowClass);
    // Windows of this class start with the default procedure; Initialize puts WindowProc in once
    // the object pointer is stored.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
}

} // namespace

// ---- The presets

CKeywordPresets::CKeywordPresets(const CWString& strSetName, const CWString& strDefaultPresets, bool bDefaultFlag)
    : m_strSetName(bDefaultFlag ? strSetName + kDefaultSuffix : strSetName),
      m_strDefaultPresets(bDefaultFlag ? CWString(kDefaultTemplate) + u"|" + strDefaultPresets : strDefaultPresets),
      m_bDefault(bDefaultFlag),
      m_aPresets(SplitPresets(ReadSet(m_strSetName, m_strDefaultPresets)))
{
}

CWString CKeywordPresets::ToShown(const CWString& strTemplate) const
{
    return m_bDefault && strTemplate.IsEmpty() ? CWString(kDefaultTemplate) : strTemplate;
}

CWString CKeywordPresets::FromShown(const CWString& strShown) const
{
    // In a flagged set a text that contains the placeholder anywhere counts as the empty template,
    // whatever stands around it.
    return m_bDefault && strShown.Find(kDefaultTemplate) >= 0 ? CWString() : strShown;
}

void CKeywordPresets::Save(const CWString& strTemplate)
{
    // GetText gives an empty text for the placeholder, and ToShown turns it back, so the default
    // choice can head a flagged list. In a plain set an empty text is not stored.
    const CWString strEntry = ToShown(strTemplate);
    if (strEntry.IsEmpty())
        return;
    // Old entries are dropped only when the exact text is already listed, and then its case
    // variants go too. With "Abc", "x", "abc", saving "abc" gives "abc", "x"; saving "ABC" finds
    // no exact match and gives "ABC", "Abc", "x", "abc".
    const bool bExact = std::any_of(m_aPresets.begin(), m_aPresets.end(),
                                    [&](const CWString& strPreset) { return strPreset == strEntry; });
    CWStringArray aPresets;
    aPresets.Add(strEntry);
    for (const CWString& strPreset : m_aPresets) {
        if (!(bExact && strPreset.CompareNoCase(strEntry.View()) == 0))
            aPresets.Add(strPreset);
    }
    m_aPresets = aPresets;
    CSettingsKey key;
    // The list in memory has changed by now; if the key cannot be opened, the new order lasts only
    // as long as this object.
    if (OpenSettingsKey(kKeywordsKey, key, kSettingsCreate))
        (void)key.WriteString(m_strSetName, JoinPresets(m_aPresets));
}

void CKeywordPresets::Revert()
{
    CSettingsKey key;
    // The stored value is deleted rather than overwritten, so the next reader falls back to the
    // defaults it passes in.
    if (OpenSettingsKey(kKeywordsKey, key))
        (void)key.DeleteValue(m_strSetName);
    m_aPresets = SplitPresets(m_strDefaultPresets);
}

CWString CKeywordWnd::GetCurrentPreset(const CWString& strSetName, const CWString& strDefaultPresets)
{
    // The edition may give the set other defaults; the standard one keeps the caller's.
    CHVFlavor* pFlavor = GetFlavor();
    const CWString strDefault = pFlavor ? pFlavor->GetKeywordsKey(0, strDefaultPresets) : strDefaultPresets;
    // The set name is used as given, without the suffix the constructor adds for a flagged set.
    const CWStringArray aPresets = SplitPresets(ReadSet(strSetName, strDefault));
    return aPresets.IsEmpty() ? CWString() : aPresets[0];
}

// ---- The control

CKeywordWnd::CKeywordWnd() = default;

CKeywordWnd::~CKeywordWnd()
{
    // The window holds a pointer to this object in its user data, so it must go before the object
    // does. The parent may have destroyed it already, hence the IsWindow check.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    delete m_pPresets;
}

bool CKeywordWnd::Initialize(HWND hParent, int nPlaceholderId, const CWString& strDefaultPresets,
                             const CWString& strKeywords, const CWString& strSetName, bool bAdvanced, bool bDefault)
{
    delete m_pPresets;
    m_pPresets = new CKeywordPresets(strSetName, strDefaultPresets, bDefault);
    m_bAdvanced = bAdvanced;
    m_aKeywords.RemoveAll();
    // Empty parts are kept because ShowMenu draws them as separators: "[Artist]||[Album]" gives
    // two items with a line between them.
    m_aKeywords.Split(strKeywords.View(), u"|", false, ESplitEmpty::Keep);
    const HWND hPlaceholder = hParent ? ::GetDlgItem(hParent, nPlaceholderId) : nullptr;
    if (!hPlaceholder)
        return false;
    RECT rc{};
    ::GetWindowRect(hPlaceholder, &rc);
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    POINT aCorners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::MapWindowPoints(nullptr, hParent, aCorners, 2);
    // The neighbour and the font have to be read before the placeholder is destroyed. Tab order
    // follows window order, so the new control is later put right behind hBefore to keep the old
    // place.
    const HWND hBefore = ::GetNextWindow(hPlaceholder, GW_HWNDPREV);
    const auto hFont = static_cast<WPARAM>(::SendMessageW(hPlaceholder, WM_GETFONT, 0, 0));
    ::DestroyWindow(hPlaceholder);

    RegisterKeywordClass();
    const int cx = aCorners[1].x - aCorners[0].x;
    const int cy = aCorners[1].y - aCorners[0].y;
    // The new window takes over the placeholder's id, so GetDlgItem on the parent still finds a
    // control under it.
    m_hWnd = ::CreateWindowExW(0, kClassName, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, aCorners[0].x,
                               aCorners[0].y, cx, cy, hParent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(nPlaceholderId)), nullptr, nullptr);
    if (!m_hWnd)
        return false;
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CKeywordWnd::WindowProc));
    m_hButton = MakeRowControl(m_hWnd, u"Button", u"...", WS_TABSTOP, c_nButtonId);
    m_spButton = std::make_unique<CTooltipButton>();
    if (m_hButton && m_spButton->SubclassWindow(m_hButton))
        m_spButton->SetTooltipText(Translate(u"Keywords & Presets"));
    m_hEdit = MakeRowControl(m_hWnd, u"Edit", CWString(), WS_TABSTOP | ES_AUTOHSCROLL, c_nEditId);
    if (m_hEdit)
        ::SetWindowLongPtrW(m_hEdit, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hEdit, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    PlaceControl(m_hButton, 0, 0, cy, cy);
    // The button is a square of the control's height and the edit takes the rest after a gap of
    // one pixel: at 200 x 21 it starts at 22 and is 178 wide. The maximum keeps the width from
    // going negative in a very narrow control.
    PlaceControl(m_hEdit, cy + 1, 0, std::max(cx - cy - 1, 0), cy);
    if (hFont) {
        ::SendMessageW(m_hButton, WM_SETFONT, hFont, 0);
        ::SendMessageW(m_hEdit, WM_SETFONT, hFont, 0);
    }
    ::SetWindowPos(m_hWnd, hBefore ? hBefore : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The first preset, the last one saved, becomes the starting text. Setting it raises
    // EN_CHANGE, which WindowProc passes on, so the parent can hear from the control before
    // Initialize returns.
    const CWStringArray& aPresets = m_pPresets->GetPresets();
    SetText(aPresets.IsEmpty() ? CWString() : m_pPresets->FromShown(aPresets[0]));
    return true;
}

CWString CKeywordWnd::GetText() const
{
    return m_pPresets ? m_pPresets->FromShown(GetControlText(m_hEdit)) : GetControlText(m_hEdit);
}

void CKeywordWnd::SetText(const CWString& strText)
{
    if (m_hEdit)
        ::SetWindowTextW(m_hEdit, (m_pPresets ? m_pPresets->ToShown(strText) : strText).GetString());
}

void CKeywordWnd::SavePresets()
{
    if (m_pPresets)
        m_pPresets->Save(GetText());
}

void CKeywordWnd::Choose(int nId, const CWString& strItemText)
{
    if (!m_pPresets)
        return;
    // Reverting changes the list only; the text in the edit stays.
    if (nId == c_nRevert) {
        m_pPresets->Revert();
    } else if (nId >= c_nPresetBase && nId < c_nKeywordBase) {
        // A preset replaces the whole text, while a keyword below replaces just the selection, or
        // goes in at the caret when nothing is selected.
        SetText(m_pPresets->FromShown(strItemText));
    } else if (nId >= c_nKeywordBase && nId < c_nRevert) {
        // The placeholder is not inserted among other text in a flagged set, because FromShown
        // would then read the whole edit as the empty template.
        if (!(m_pPresets->HasDefault() && strItemText.Find(kDefaultTemplate) >= 0))
            ::SendMessageW(m_hEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(strItemText.GetString()));
    }
    ::SetFocus(m_hEdit);
}

void CKeywordWnd::ShowMenu()
{
    if (!m_pPresets)
        return;
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(m_hWnd), nullptr);
    VXMenuLevel* pPresets = pRoot->AddSubmenu(Translate(u"Presets"));
    const CWStringArray& aPresets = m_pPresets->GetPresets();
    // Choose tells presets from keywords by the id range alone, so these ids must stay below
    // c_nKeywordBase. The untranslated preset travels as the item's data, since the caption may be
    // translated and have its line breaks replaced.
    for (int i = 0; i < aPresets.GetCount(); ++i)
        pPresets->AddItem(c_nPresetBase + i, ShownCaption(aPresets[i]), 0, 0, aPresets[i]);
    pPresets->AddSeparator();
    pPresets->AddItem(c_nRevert, Translate(u"Revert To Default Presets"));
    pRoot->AddSeparator();
    for (int i = 0; i < m_aKeywords.GetCount(); ++i) {
        // A separator uses up its index too, so the id of a keyword is its position in m_aKeywords
        // plus the base.
        if (m_aKeywords[i].IsEmpty())
            pRoot->AddSeparator();
        else
            pRoot->AddItem(c_nKeywordBase + i, ShownCaption(m_aKeywords[i]), 0, 0, m_aKeywords[i]);
    }
    HVDB* pLibrary = GetHVDB();
    if (m_bAdvanced && pLibrary) {
        pRoot->AddSeparator();
        VXMenuLevel* pAdvanced = pRoot->AddSubmenu(Translate(u"Advanced"));
        // Sorted by what the user reads: the captions, with the field names translated.
        std::vector<std::pair<CWString, CWString>> aFields; // caption, keyword
        CFieldArray* pFields = pLibrary->GetFieldArray();
        for (int i = 0; i < pFields->GetCount(); ++i) {
            const CWString strKeyword = u"[" + pFields->GetAt(i)->m_strName + u"]";
            // Fields the main menu already offers are not repeated here.
            if (!m_aKeywords.ContainsNoCase(strKeyword.View()))
                aFields.emplace_back(ShownCaption(strKeyword), strKeyword);
        }
        const auto pfnCompare = GetCoreHooks().pfnCompareTyped;
        // The stable sort keeps fields with equal captions in the order of the field array.
        std::stable_sort(aFields.begin(), aFields.end(), [pfnCompare](const auto& a, const auto& b) {
            return pfnCompare(a.first, b.first, kNoValueKind, kDefaultSortMode) < 0;
        });
        for (size_t i = 0; i < aFields.size(); ++i)
            pAdvanced->AddItem(c_nAdvancedBase + static_cast<int>(i), aFields[i].first, 0, 0, aFields[i].second);
    }
    RECT rcButton{};
    ::GetWindowRect(m_hButton, &rcButton);
    VXMenuResult result;
    bool bDestroyed = false;
    menu.Track(result, VXRect(rcButton.left, rcButton.bottom, rcButton.left, rcButton.bottom), &bDestroyed);
    // Choose works on the members and the edit, so it must not run when Track reports through
    // bDestroyed that the window went away under the menu. An id of 0 stands for no choice.
    if (!bDestroyed && result.m_nId != 0)
        Choose(result.m_nId, result.m_strDataText);
}

LRESULT CALLBACK CKeywordWnd::WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    auto* pThis = reinterpret_cast<CKeywordWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pThis && nMessage == WM_COMMAND) {
        const int nId = LOWORD(wParam);
        if (nId == c_nButtonId && HIWORD(wParam) == BN_CLICKED) {
            pThis->ShowMenu();
            return 0;
        }
        if (nId == c_nEditId && HIWORD(wParam) == EN_CHANGE) {
            // To the parent the change appears to come from this control: the message carries its
            // id, which is the placeholder's. The lParam is still the handle of the inner edit.
            const int nOwnId = static_cast<int>(::GetWindowLongPtrW(hWnd, GWLP_ID));
            ::SendMessageW(::GetParent(hWnd), WM_COMMAND, MAKEWPARAM(nOwnId, EN_CHANGE),
                           reinterpret_cast<LPARAM>(lParam));
            return 0;
        }
        if (nId == c_nEditId && HIWORD(wParam) == 1) {
            // Reading the text and setting it again tidies a flagged set: a text with the
            // placeholder inside becomes empty in GetText and the bare placeholder in SetText.
            pThis->SetText(pThis->GetText());
            return 0;
        }
    }
    // The outer window has nothing to type into, so focus given to it moves on to the button.
    if (pThis && nMessage == WM_SETFOCUS) {
        ::SetFocus(pThis->m_hButton);
        return 0;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

namespace {

// A dialog's keyword edit as a keyword control in place of its edit.
class CKeywordWndEdit : public IKeywordEdit {
public:
    bool Initialize(int nId, CDialog* pDialog, const CWString& strDefaultPresets, const CWString& strKeywords,
                    const CWString& strPresetSetName, int nOption, bool bMarkDefault) override
    {
        // Stored before the window is built, so GetKeywords answers even when Initialize fails.
        m_strKeywords = strKeywords;
        return pDialog && m_wnd.Initialize(pDialog->m_hWnd, nId, strDefaultPresets, strKeywords, strPresetSetName,
                                           nOption != 0, bMarkDefault);
    }
    void SavePresets() override { m_wnd.SavePresets(); }
    CWString GetKeywords() const override { return m_strKeywords; }

private:
    CKeywordWnd m_wnd;
    CWString m_strKeywords;
};

} // namespace

// The factory makes a new control object on each call, so two keyword edits share no text or list
// in memory. Edits with the same set name do share the stored value, and the last to save decides
// it.
void InstallKeywordWndEdits()
{
    (void)SetKeywordEditFactory([] { return std::make_unique<CKeywordWndEdit>(); });
}
