#pragma once
// CDivantaFontDlg: the chooser of the full-screen interface's font, opened by the "Select
// Font..." row of the "Divanta" options page: an installed family, bold and italic. The size
// is the interface's own (its "Size" row), so none is offered. OK hands back the record with
// the choice; its other fields stay as they were.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "ui/framework/kit/FrameDlg.h"
#include "ui/fullscreen/DivantaOptionsPage.h"

class CDivantaFontDlg final : public VXSimpleFrameDlg {
public:
    CDivantaFontDlg(const SDivantaLogFont& font, std::vector<CWString> astrFamilies);
    const char* GetTypeName() const override { return "CDivantaFontDlg"; }

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutContent(VXLayoutRect& area) override;
    void OnOK() override;

    const SDivantaLogFont& GetChosenFont() const { return m_font; }
    VXWndRef GetFamilyChoice() const { return m_refFamily; }
    VXWndRef GetBoldBox() const { return m_refBold; }
    VXWndRef GetItalicBox() const { return m_refItalic; }

private:
    SDivantaLogFont m_font;
    std::vector<CWString> m_astrFamilies;
    VXWndRef m_refFamilyLabel;
    VXWndRef m_refFamily;
    VXWndRef m_refBold;
    VXWndRef m_refItalic;
};

// Runs the chooser on the font; true with the chosen one when the user confirmed. Tests put
// their own in its place (an empty function restores the dialog).
using FDivantaFontChooser = std::function<bool(SDivantaLogFont& font, const VXWndRef& refOwner)>;
void SetDivantaFontChooser(FDivantaFontChooser fnChooser);
bool ChooseDivantaFont(SDivantaLogFont& font, const VXWndRef& refOwner);
