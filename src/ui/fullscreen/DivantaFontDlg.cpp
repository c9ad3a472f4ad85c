/*
 * Lets the user pick a font face, bold and italic, starting from a font record the caller passes
 * in. ChooseDivantaFont first tries a replacement chooser if one is set; otherwise it runs the
 * dialog modally on a copy of the record. InitDialog fills the controls from that copy, and OnOK
 * reads them back into it. The caller's record is overwritten only after the dialog ends with
 * IDOK, so cancelling leaves it untouched.
 */
#include "ui/fullscreen/DivantaFontDlg.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/controls/Button.h"
#include "platform/gdi/FontFamilies.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kFontLabelWidth = 80;
constexpr int kFontRowHeight = 22;
constexpr int kFontRowGap = 6;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;

// The static inside the function is built on the first call, so a chooser can be set at any time,
// even during start-up of other statics.
FDivantaFontChooser& FontChooser()
{
    static FDivantaFontChooser s_fnChooser;
    return s_fnChooser;
}

// The record is packed: its face name is copied out and in, never referenced in place.
constexpr size_t kFaceUnits = sizeof(SDivantaLogFont::szFaceName) / sizeof(char16_t);

CWString FaceOf(const SDivantaLogFont& font)
{
    // One unit more than the field, kept zero, ends the string even when the stored name fills the
    // field completely.
    char16_t szFace[kFaceUnits + 1] = {};
    std::memcpy(szFace, reinterpret_cast<const char*>(&font) + offsetof(SDivantaLogFont, szFaceName),
                kFaceUnits * sizeof(char16_t));
    return CWString(szFace);
}

void SetFace(SDivantaLogFont& font, const CWString& strFace)
{
    char16_t szFace[kFaceUnits] = {};
    // Copies at most kFaceUnits - 1 characters, so a longer name is cut and a zero always ends it;
    // the zeroed buffer also clears what remains of a longer old name.
    std::copy_n(strFace.GetString(), std::min<size_t>(size_t(strFace.GetLength()), kFaceUnits - 1), szFace);
    std::memcpy(reinterpret_cast<char*>(&font) + offsetof(SDivantaLogFont, szFaceName), szFace, sizeof(szFace));
}

bool IsChecked(const VXWndRef& ref)
{
    return ::SendMessageW(ref.GetHwnd(), BM_GETCHECK, 0, 0) != 0;
}

} // namespace

CDivantaFontDlg::CDivantaFontDlg(const SDivantaLogFont& font, std::vector<CWString> astrFamilies)
    : m_font(font), m_astrFamilies(std::move(astrFamilies))
{
    // The stored face stays choosable even when it is not installed.
    const CWString strFace = FaceOf(font);
    // Searches the member, since the parameter has already been moved from.
    if (strFace.IsNotEmpty() &&
        std::find(m_astrFamilies.begin(), m_astrFamilies.end(), strFace) == m_astrFamilies.end())
        m_astrFamilies.insert(m_astrFamilies.begin(), strFace);
}

CWString CDivantaFontDlg::GetTitle()
{
    return Translate(CWString(u"Select Font"));
}

void CDivantaFontDlg::InitDialog()
{
    m_refFamilyLabel = AddLabel(Translate(CWString(u"Font:")));
    m_refFamily = AddComboBox(true);
    if (auto* pCombo = dynamic_cast<VXComboBox*>(m_refFamily.GetRegisteredWnd())) {
        CWStringArray astrNames;
        for (const CWString& strName : m_astrFamilies)
            astrNames.Add(strName);
        CWStringArray astrSelection;
        astrSelection.Add(FaceOf(m_font));
        pCombo->SetSelectionText(FaceOf(m_font), &astrNames, &astrNames);
    }
    m_refBold = AddCheckbox(Translate(CWString(u"Bold")), m_font.nWeight >= kBoldWeight ? 1 : 0);
    m_refItalic = AddCheckbox(Translate(CWString(u"Italic")), m_font.nItalic ? 1 : 0);
    VXSimpleFrameDlg::InitDialog();
}

void CDivantaFontDlg::LayoutContent(VXLayoutRect& area)
{
    // A reference, so the new top set at the end takes the used rows out of the area. From top 0
    // the rows start at 0, 28 and 56, and the top becomes 84.
    VXRect& rc = area.GetArea(1);
    int y = rc.top;
    m_refFamilyLabel.SetRect(VXRect(rc.left, y + 3, rc.left + kFontLabelWidth, y + kFontRowHeight));
    m_refFamily.SetRect(VXRect(rc.left + kFontLabelWidth, y, rc.right, y + kFontRowHeight));
    y += kFontRowHeight + kFontRowGap;
    for (const VXWndRef& ref : {m_refBold, m_refItalic}) {
        ref.SetRect(VXRect(rc.left + kFontLabelWidth, y, rc.right, y + kFontRowHeight));
        y += kFontRowHeight + kFontRowGap;
    }
    rc.top = y;
}

void CDivantaFontDlg::OnOK()
{
    if (const auto* pCombo = dynamic_cast<VXComboBox*>(m_refFamily.GetRegisteredWnd())) {
        const CWString strFace = pCombo->GetSelectionText();
        // An empty selection keeps the face the record already had.
        if (strFace.IsNotEmpty())
            SetFace(m_font, strFace);
    }
    // The weight is reduced to two values: 800 shows as bold and comes back as 700, while 600
    // shows unticked and comes back as 400.
    m_font.nWeight = IsChecked(m_refBold) ? kBoldWeight : kNormalWeight;
    m_font.nItalic = IsChecked(m_refItalic) ? 1 : 0;
    VXSimpleFrameDlg::OnOK();
}

void SetDivantaFontChooser(FDivantaFontChooser fnChooser)
{
    FontChooser() = std::move(fnChooser);
}

bool ChooseDivantaFont(SDivantaLogFont& font, const VXWndRef& refOwner)
{
    if (const FDivantaFontChooser& fnChooser = FontChooser())
        return fnChooser(font, refOwner);
    VXWndPtr<CDivantaFontDlg> spDialog = MakeVXWnd<CDivantaFontDlg>(font, ListFontFamilies());
    if (spDialog->DoModal(refOwner) != IDOK)
        return false;
    font = spDialog->GetChosenFont();
    return true;
}
