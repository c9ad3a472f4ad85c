#pragma once
// CVMRSettingsDlg: "Configure Video Mixing Renderer": the three mixing preferences of the video
// output for one zone, shown for the first file type of a list and stored on OK for every type
// of it. The two dynamic options are only enabled while mixing mode is on; their marks are
// stored either way.
// Thread: the UI thread.

#include "core/WStringArray.h"
#include "playback/directshow/DXPlaybackSettings.h"
#include "ui/framework/kit/FrameDlg.h"

class CVMRSettingsDlg : public VXFrameDlg {
public:
    CVMRSettingsDlg(const CWStringArray& aFileTypes, int nZone);
    const char* GetTypeName() const override { return "CVMRSettingsDlg"; }

    // Modal at the kit's framed-dialog size; IDOK when confirmed.
    int DoModal(const VXWndRef& refOwner);
    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;

    const CDXPlaybackSettings& GetSettings() const { return m_settings; }
    VXWndRef GetMixingBox() const { return m_refMixing; }
    VXWndRef GetDecimationBox() const { return m_refDecimation; }
    VXWndRef GetSwitchToBOBBox() const { return m_refSwitchToBOB; }

private:
    void EnableDynamicBoxes();

    CWStringArray m_aFileTypes;
    int m_nZone;
    CDXPlaybackSettings m_settings;
    VXWndRef m_refMixing;
    VXWndRef m_refDecimation;
    VXWndRef m_refSwitchToBOB;
};
