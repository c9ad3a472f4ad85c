#pragma once
// CActionWindowPageBurnerSetup: the first step of a burn, when no writer has a disc type yet.
// The user picks the drive, audio CD or data disc and, for a data disc, its name, the music's
// conversion and whether the disc is closed; dropped files may decide the disc type. "Next >"
// hands it all to the drive's writer and opens the drive's start page with the files.
// SBurnConversion: what a conversion choice asks of the transcoding options: an MP3 choice
// without the MP3 encoder falls back to "Convert to WMA, allow MP3" only where the WMA encoder
// exists, else to no conversion; both fallbacks report that the choice was not available.
// Thread: the UI thread.

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/jobpages/ProgressPage.h"

inline constexpr const char16_t* kMP3Encoder = u"MP3 Encoder";
inline constexpr const char16_t* kWMAEncoder = u"Windows Media";
inline constexpr int kDiscTypeAudio = 0;
inline constexpr int kDiscTypeData = 1;
inline constexpr int kMaxDiscNameLength = 15;

struct SBurnConversion {
    CWString strEncoder;
    int nFormat = 0;
    bool bAvailable = true;
};
SBurnConversion ResolveBurnConversion(int nChoice, bool bHasMP3, bool bHasWMA);
// 28 per row (disc type, the drive box when shown, name, conversion and close-disc rows for a
// data disc, the link when a data disc converts) and 46.
int BurnerSetupHeight(bool bShowDrive, int nDiscType, int nConversion);
// An empty name or the placeholder becomes "My CD"; at most 15 characters.
CWString BurnDiscName(const CWString& strTyped);

class CActionWindowPageBurnerSetup : public CActionWindowPageBase {
public:
    enum EControlId { IdDrive = 1000, IdDiscType = 1001, IdDiscName = 1002, IdCloseDisc = 1004, IdConversion = 1005 };

    explicit CActionWindowPageBurnerSetup(CActionWindowPane& pane);

    const char* GetTypeName() const override { return "CActionWindowPageBurnerSetup"; }
    int GetDiscType() const { return m_nDiscType; }
    int GetConversion() const { return m_nConversion; }
    bool IsDiscTypeLocked() const { return m_bDiscTypeLocked; }
    bool ShowsDrive() const { return m_bShowDrive; }
    const CMediaInfoArray& GetFiles() const { return m_files; }
    HWND GetControl(EControlId eId) const;

    HWND Create(const VXWndRef& refParent) override;
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override;
    int GetViewKind() override { return 4; }
    int Drop(CTransferData& drop) override;

    void SetDiscType(int nDiscType);
    void SetConversion(int nChoice);
    void ToggleCloseDisc();
    // "Next >": false when nothing was handed over (no drive or no writer).
    bool Next();

    void LayoutChildren(VXLayoutRect& area) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CWString GetToolTipText(VXPoint pt) override;

protected:
    void OnSelChangeCommand(UINT nId) override;
    void OnCommand(UINT nId) override;

private:
    void ApplyControlStates();
    // Applies the conversion choice to the transcoding options; false when it fell back.
    bool ApplyConversion();
    CWString SelectedDrive() const;

    VXWndRef m_drive;
    VXWndRef m_discType;
    VXWndRef m_discName;
    VXWndRef m_conversion;
    VXWndRef m_closeDisc;
    CSkinButtonItem* m_pNext = nullptr;
    CSkinTextItem* m_pConvertOptions = nullptr;
    std::vector<CWString> m_astrDrives;
    bool m_bShowDrive = true;
    int m_nDiscType = kDiscTypeAudio;
    bool m_bDiscTypeLocked = false;
    bool m_bCloseDisc = false;
    int m_nConversion = 0;
    CMediaInfoArray m_files;
};
