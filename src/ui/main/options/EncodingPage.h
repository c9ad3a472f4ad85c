#pragma once
// CPropertiesEncodingDlg: the Options page "Encoding": for each purpose (CD ripping, file
// conversion, the sound recorder) the encoder, its configuration, normalisation, temporary
// wave files and simultaneous encoding. The purpose is the first row, "Encoding for"; changing
// it stores the purpose shown until then at once. A chosen encoder is loaded to check that it
// works; one that does not is replaced by the default encoder, which on this system is "MP3"
// (there is no system-wide default encoder to fall back to). Normalisation needs the whole file
// and cannot go with simultaneous encoding: the page clears it with a warning.
// Thread: the UI thread.

#include <memory>

#include "core/WStringArray.h"
#include "ui/main/options/OptionsPage.h"

class IOptionsEncoderSection;

inline constexpr char16_t kDefaultEncoderName[] = u"MP3";
inline constexpr int kEncodingSettingsHelpTopic = 10;

class CPropertiesEncodingDlg : public CPropertiesBaseDlg {
public:
    // strStartPurpose: the shown name of the purpose to show first; empty: the first.
    explicit CPropertiesEncodingDlg(const CWString& strStartPurpose = CWString());
    ~CPropertiesEncodingDlg() override;
    const char* GetTypeName() const override { return "CPropertiesEncodingDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;
    // HVC_ENCODER_CONFIGURED reloads the encoder's rows.
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // The settings section of the purpose shown ("Ripping", "File Conversion", "Recording").
    CWString GetPurposeKey() const;
    static CWString RowPath(const char16_t* pszGroup, const char16_t* pszLabel);
    static CWString PurposePath();

private:
    void LoadOptions(bool bCheck);
    // The rows that follow the encoder's configuration: the chosen encoder and, for the
    // recorder, whether it encodes while recording.
    void ReloadEncoderRows();
    void SaveOptions();
    void CheckSelectedEncoder();
    void CheckNormalization();
    // The encoder row's position made current when it is one.
    void TakeChosenEncoder();

    CWStringArray m_astrPurposeNames;
    CWStringArray m_astrPurposeKeys;
    int m_nPurpose = 0;
    std::unique_ptr<IOptionsEncoderSection> m_spEncoders;
    bool m_bChecking = false;
};
