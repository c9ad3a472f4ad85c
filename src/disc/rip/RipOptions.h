#pragma once
// CRipOptionsPage: the advanced ripping settings, loaded when it is built. The rip manager,
// the rip queue and the disc analyser build it only to read the values; shown, it is the
// dialog "Advanced CD Ripping Settings" (a tab per drive with its copy mode and read speed,
// the lookup options, file management and the process limits), which saves on OK. Per CD
// drive a CDReaderRecord holds the copy mode and read speed, stored under "CD Reader" as
// "LastCDROMType-<drive>".
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "disc/encode/EncoderPlugin.h"
#include "platform/afx/Dialog.h"
#include "ui/main/editors/KeywordPresets.h"

struct CDReaderRecord {
    CWString strDrive;
    CWString strName;
    int nCopyMode = 0;  // 0 Normal, 1 Secure, 2 Analog
    int nReadSpeed = 0; // 0 Max, 1 8X, 2 4X, 3 2X, 4 1X
    int nInterface = 2; // 0 IDE, 1 ASPI, 2 Auto
    int nFurther = -1;  // read and written back unchanged

    // "%d,%d,%s,%d,%d,%d"; false when it had fewer than six fields.
    bool Parse(const CWString& strValue);
    // The drive's name as the system knows it (maker and model) replaces the stored one; an
    // empty name keeps it. Commas would split the stored text: they become blanks. True when
    // the name changed.
    bool TakeSystemName(const CWString& strSystemName);
    CWString Format() const;
};

inline constexpr char16_t kCDReaderKey[] = u"CD Reader";
inline constexpr char16_t kCueTemplateSet[] = u"Cue Filename Template";
inline constexpr char16_t kDefaultCueTemplates[] = u"[Artist] - [Album]|[Album]";

inline constexpr UINT kAdvancedRippingDlgId = 635;
inline constexpr int kRipDriveTabId = 1696;
inline constexpr int kRipDriveTextId = 1657;
inline constexpr int kRipCopyModeId = 1058;
inline constexpr int kRipAnalogSettingsId = 1515;
inline constexpr int kRipReadSpeedId = 1482;
inline constexpr int kRipChooseFirstMatchId = 1800;
inline constexpr int kRipShowSubmissionId = 1641;
inline constexpr int kRipShowFailureId = 1643;
inline constexpr int kRipCueFilesId = 1744;
inline constexpr int kRipCueTemplateLabelId = 1745;
inline constexpr int kRipCueTemplateId = 1305;
inline constexpr int kRipOverwriteId = 1642;
inline constexpr int kRipSecureLogId = 1891;
inline constexpr int kRipOnTheFlyId = 1640;
inline constexpr int kRipMaxRippingId = 1673;
inline constexpr int kRipMaxEncodingId = 1674;
inline constexpr int kRipMaxCombinedId = 1869;

class CRipOptionsPage : public CDialog {
public:
    // The CD drives default to the machine's optical drives.
    explicit CRipOptionsPage(CWnd* pParentWnd = nullptr);
    explicit CRipOptionsPage(std::vector<CWString> astrDrives, CWnd* pParentWnd = nullptr);

    // The drive whose tab is shown first.
    void SetFirstDrive(const CWString& strDrive) { m_strFirstDrive = strDrive; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    void LoadSettings();
    void SaveSettings();

    // 5 Secure, 3 Analog, 4 Normal or an unlisted drive.
    int GetCopyModeForDrive(const CWString& strDrive) const;
    // 8, 4, 2, 1; 0 for Max or an unlisted drive.
    int GetReadSpeedForDrive(const CWString& strDrive) const;
    std::vector<CWString> GetDriveDescriptions() const;
    const CWString& GetCueFilenameTemplate() const { return m_strCueTemplate; }
    CDReaderRecord* FindRecord(const CWString& strDrive);
    const CDReaderRecord* FindRecord(const CWString& strDrive) const;
    CEncoderManager& GetEncoders() { return *m_spEncoders; }

    int nVolume = 32767;
    bool bShowMultiMatch = true;
    bool bShowSubmission = true;
    bool bShowFailure = true;
    bool bOverwrite = false;
    bool bCueFiles = false;
    bool bSecureLog = false;
    int nMaxRipping = 1;
    int nMaxEncoding = 1;
    int nMaxCombined = 1;

private:
    // The limits within the drives and the encoder: ripping 1..drives, encoding 1..4, the
    // combined 1..ripping + encoding (the ripping limit with on-the-fly encoding).
    void ClampLimits();

    // The dialog's parts.
    CDReaderRecord* SelectedRecord();
    void ShowSelectedDrive();
    // "Settings" is for the analog copy only: its volume dialog.
    void EnableAnalogSettings();
    void ChooseAnalogVolume();
    void FillLimitCombos();
    void EnableTemplate();
    void ReadControls();

    std::unique_ptr<CEncoderManager> m_spEncoders;
    std::vector<CDReaderRecord> m_aRecords;
    CWString m_strCueTemplate;
    CWString m_strFirstDrive;
    CKeywordWnd m_cueTemplate;
};

// The three auto-rip lookup options.
void GetLookupPromptOptions(bool& bShowMultiMatch, bool& bShowSubmission, bool& bShowFailure);
