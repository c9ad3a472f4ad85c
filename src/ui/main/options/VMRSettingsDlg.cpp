#include "ui/main/options/VMRSettingsDlg.h"

#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kVMRRowHeight = 22;
constexpr int kVMRRowGap = 6;
constexpr int kVMRDialogWidth = 300;
constexpr int kVMRDialogHeight = 180;

bool IsBoxChecked(const VXWndRef& ref)
{
    const auto* pBox = dynamic_cast<const VXCheckbox*>(ref.GetRegisteredWnd());
    return pBox && pBox->checkState == 1;
}

} // namespace

CVMRSettingsDlg::CVMRSettingsDlg(const CWStringArray& aFileTypes, int nZone) : m_aFileTypes(aFileTypes), m_nZone(nZone)
{
    if (m_aFileTypes.GetCount() > 0)
        (void)m_settings.Load(m_nZone, m_aFileTypes[0]);
}

int CVMRSettingsDlg::DoModal(const VXWndRef& refOwner)
{
    return VXFrameDlg::DoModal(refOwner, VXSize(kVMRDialogWidth, kVMRDialogHeight));
}

CWString CVMRSettingsDlg::GetTitle()
{
    return Translate(u"Configure Video Mixing Renderer");
}

void CVMRSettingsDlg::InitDialog()
{
    m_refMixing = AddCheckbox(Translate(u"Use VMR Mixing Mode"), m_settings.GetUseYUVMixingMode() ? 1 : 0);
    m_refDecimation = AddCheckbox(Translate(u"Dynamic Decimation"), m_settings.GetDynamicDecimation() ? 1 : 0);
    m_refSwitchToBOB = AddCheckbox(Translate(u"Dynamic Switch to BOB"), m_settings.GetDynamicSwitchToBOB() ? 1 : 0);
    AddCommandHandler(m_refMixing, [this] { EnableDynamicBoxes(); });
    EnableDynamicBoxes();
    VXFrameDlg::InitDialog();
}

void CVMRSettingsDlg::EnableDynamicBoxes()
{
    const bool bMixing = IsBoxChecked(m_refMixing);
    for (const VXWndRef& ref : {m_refDecimation, m_refSwitchToBOB}) {
        if (const HWND hBox = ref.GetHwnd())
            ::EnableWindow(hBox, bMixing);
    }
}

void CVMRSettingsDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    int y = rc.top;
    for (const VXWndRef& ref : {m_refMixing, m_refDecimation, m_refSwitchToBOB}) {
        ref.SetRect(VXRect(rc.left, y, rc.right, y + kVMRRowHeight));
        y += kVMRRowHeight + kVMRRowGap;
    }
}

void CVMRSettingsDlg::OnOK()
{
    m_settings.SetUseYUVMixingMode(IsBoxChecked(m_refMixing) ? 1 : 0);
    m_settings.SetDynamicDecimation(IsBoxChecked(m_refDecimation) ? 1 : 0);
    m_settings.SetDynamicSwitchToBOB(IsBoxChecked(m_refSwitchToBOB) ? 1 : 0);
    for (const CWString& strType : m_aFileTypes) {
        m_settings.BuildPath(m_nZone, strType);
        (void)m_settings.Save();
    }
    VXFrameDlg::OnOK();
}
