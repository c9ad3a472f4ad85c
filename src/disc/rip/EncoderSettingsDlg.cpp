/*
 * Builds a dialog at run time from a list of encoder settings and shows it modally. A field
 * without choices becomes a check box, one with choices a label and a drop-down list. The control
 * id kEncoderSettingFirstId plus the field's index ties the template, the initial values and the
 * reading on OK together, so all three must count alike. The caller's fields are changed only by
 * OK; Cancel leaves them as they were.
 */
#include "disc/rip/EncoderSettingsDlg.h"

#include "disc/encode/EncoderPlugin.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "system/tools/Translation.h"

namespace {

// Sizes and positions in the template are dialog units, which scale with the font, not pixels.
constexpr int kWidth = 230;
constexpr int kRowHeight = 18;
// A label's id: none.
constexpr int kStaticId = -1;

SDialogItemTemplate Item(const char16_t* pszClass, int nId, std::u16string strText, int x, int y, int cx, int cy,
                         DWORD dwStyle)
{
    SDialogItemTemplate item;
    item.m_strClass = pszClass;
    item.m_nId = nId;
    item.m_strText = std::move(strText);
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.m_dwStyle = WS_CHILD | WS_VISIBLE | dwStyle;
    return item;
}

CDialogTemplate MakeTemplate(std::u16string_view svCaption, const std::vector<SEncoderSettingField>& aFields)
{
    CDialogTemplate dialog;
    dialog.m_strCaption = std::u16string(svCaption);
    dialog.m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    dialog.m_strFontName = u"MS Shell Dlg";
    dialog.m_nPointSize = 8;
    // With two fields the rows stand at 9 and 27, y leaves the loop at 45, the buttons go to 51
    // and the dialog becomes 72 high.
    int y = 9;
    for (size_t i = 0; i < aFields.size(); ++i, y += kRowHeight) {
        const SEncoderSettingField& field = aFields[i];
        const int nId = kEncoderSettingFirstId + static_cast<int>(i);
        if (field.m_astrChoices.empty()) {
            dialog.m_aItems.push_back(
                Item(u"Button", nId, field.m_strLabel, 7, y, kWidth - 14, 10, WS_TABSTOP | BS_AUTOCHECKBOX));
            continue;
        }
        dialog.m_aItems.push_back(Item(u"Static", kStaticId, field.m_strLabel, 7, y + 2, 100, 8, SS_LEFT));
        // The height of 120 includes the opened list; the closed box takes its height from the
        // font.
        dialog.m_aItems.push_back(
            Item(u"ComboBox", nId, u"", 110, y, kWidth - 117, 120, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST));
    }
    y += 6;
    dialog.m_aItems.push_back(Item(u"Button", IDOK, u"OK", kWidth - 114, y, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON));
    dialog.m_aItems.push_back(Item(u"Button", IDCANCEL, u"Cancel", kWidth - 57, y, 50, 14, WS_TABSTOP));
    dialog.cx = kWidth;
    dialog.cy = y + 21;
    return dialog;
}

class CEncoderSettingsHost final : public IVXEncoderHost {
public:
    bool EditEncoderSettings(std::u16string_view svCaption, std::vector<SEncoderSettingField>& aFields) override
    {
        // The dialog works on aFields by reference, so after IDOK the caller's list already holds
        // the new values.
        CEncoderSettingsDlg dialog(svCaption, aFields);
        return dialog.DoModal() == IDOK;
    }
};

} // namespace

// The template is a member because InitModalIndirect is given its address and DoModal runs later.
// The fields are held by reference, so the caller's list must outlive the dialog.
CEncoderSettingsDlg::CEncoderSettingsDlg(std::u16string_view svCaption, std::vector<SEncoderSettingField>& aFields,
                                         CWnd* pParentWnd)
    : m_aFields(aFields),
      m_template(MakeTemplate(Translate(CWString(std::u16string(svCaption).c_str())).View(), aFields))
{
    InitModalIndirect(&m_template, pParentWnd);
}

BOOL CEncoderSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The template carries these captions in English, and that text is the key for the
    // translation.
    for (int nId : {IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    for (size_t i = 0; i < m_aFields.size(); ++i) {
        const SEncoderSettingField& field = m_aFields[i];
        CWnd* pItem = GetDlgItem(kEncoderSettingFirstId + static_cast<int>(i));
        if (!pItem)
            continue;
        if (field.m_astrChoices.empty()) {
            pItem->SetWindowText(Translate(field.m_strLabel.c_str()).GetString());
            pItem->SendMessage(BM_SETCHECK, field.m_nValue != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
            continue;
        }
        for (const std::u16string& strChoice : field.m_astrChoices)
            pItem->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strChoice.c_str()));
        // The list is created without CBS_SORT, so an entry's position equals its index in
        // m_astrChoices and the value serves directly as the selection.
        pItem->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(field.m_nValue), 0);
    }
    return TRUE;
}

void CEncoderSettingsDlg::OnOK()
{
    for (size_t i = 0; i < m_aFields.size(); ++i) {
        SEncoderSettingField& field = m_aFields[i];
        CWnd* pItem = GetDlgItem(kEncoderSettingFirstId + static_cast<int>(i));
        if (!pItem)
            continue;
        if (field.m_astrChoices.empty()) {
            field.m_nValue = pItem->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        } else {
            const auto nChosen = static_cast<int>(pItem->SendMessage(CB_GETCURSEL, 0, 0));
            // CB_GETCURSEL gives -1 when nothing is selected; the field then keeps its old value.
            if (nChosen >= 0)
                field.m_nValue = nChosen;
        }
    }
    // Last, since the base class ends the dialog and the controls must still be there while they
    // are read.
    CDialog::OnOK();
}

void InstallEncoderSettingsHost()
{
    // Static, because only the address is handed over and it has to stay valid after this function
    // returns.
    static CEncoderSettingsHost s_host;
    SetEncoderSettingsHost(&s_host);
}
