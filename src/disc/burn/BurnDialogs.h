#pragma once
// The small dialogs of a burn: the burn-complete question (dialog 659: "&Burn" 1, "&Print" 3,
// "&Quit" 0 with "Clear burn queue" checked and 2 without; closed any other way 0), the wait
// for the next disc or copy (dialog 566, which looks at the writer once a second and closes by
// itself on a suitable disc), the CD-Text editor (dialog 555) and the question about file names
// too long for the disc's file system.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/afx/Dialog.h"
#include "platform/disc/CdWriter.h"

class CBurnTranscoder;
class CBurnPlaybackSettings;

inline constexpr UINT kBurnCompleteDlgId = 659;
inline constexpr int kBurnCompleteBurnId = 1853;
inline constexpr int kBurnCompletePrintId = 1854;
inline constexpr int kBurnCompleteClearId = 1744;
inline constexpr UINT kMultipleCopiesDlgId = 566;
inline constexpr int kMultipleCopiesLabelId = 1702;
inline constexpr UINT kEditCDTextDlgId = 555;
inline constexpr int kEditCDTextArtistId = 1656;
inline constexpr int kEditCDTextTitleId = 1657;

class CBurnCompleteDlg : public CDialog {
public:
    explicit CBurnCompleteDlg(CWnd* pParent = nullptr) : CDialog(kBurnCompleteDlgId, pParent) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    int GetResult() const { return m_nResult; }

private:
    int m_nResult = 0;
};

// Whether the disc in the writer can take the next disc of a burn; a refusal other than "no disc"
// sets the message and asks for the disc's eject.
bool CheckBurnDisc(ICdWriter& control, bool bAudio, int nRequiredSeconds, int64_t nRequiredBytes, CWString& strMessage);

class CMultipleCopiesDlg : public CDialog {
public:
    CMultipleCopiesDlg(ICdWriter& control, bool bAudio, const CWString& strLabel, int nRequiredSeconds,
                       int64_t nRequiredBytes, CWnd* pParent = nullptr);
    void SetCaption(const CWString& strCaption) { m_strCaption = strCaption; }
    BOOL OnInitDialog() override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    bool CheckDisc();

private:
    ICdWriter& m_control;
    bool m_bAudio;
    CWString m_strLabel;
    CWString m_strCaption = u"Burning Multiple Copies";
    int m_nRequiredSeconds;
    int64_t m_nRequiredBytes;
};

class CEditCDTextDlg : public CDialog {
public:
    CEditCDTextDlg(const CWString& strArtist, const CWString& strTitle, CWnd* pParent = nullptr)
        : CDialog(kEditCDTextDlgId, pParent), m_strArtist(strArtist), m_strTitle(strTitle)
    {
    }
    BOOL OnInitDialog() override;
    void OnOK() override;
    const CWString& GetArtist() const { return m_strArtist; }
    const CWString& GetTitle() const { return m_strTitle; }

private:
    CWString m_strArtist;
    CWString m_strTitle;
};

inline constexpr UINT kAdvancedISODlgId = 657;
inline constexpr int kIsoLevelIds[] = {1640, 1641, 1744, 1745};

// Exactly the box of the current level is checked, also after a click on a checked box.
class CAdvancedISOOptions : public CDialog {
public:
    explicit CAdvancedISOOptions(int nLevel, CWnd* pParent = nullptr)
        : CDialog(kAdvancedISODlgId, pParent), m_nLevel(nLevel)
    {
    }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int GetLevel() const { return m_nLevel; }

private:
    void ShowLevel();
    int m_nLevel;
};

inline constexpr UINT kDiscOverflowDlgId = 718;
inline constexpr int kOverflowChoiceIds[] = {2049, 2050, 2051};

// The choice 1 (span), 2 (overburn) or 3 (remove files); span when opened.
class CDiscOverflowDlg : public CDialog {
public:
    explicit CDiscOverflowDlg(CWnd* pParent = nullptr) : CDialog(kDiscOverflowDlgId, pParent) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int GetChoice() const { return m_nChoice; }

private:
    void ShowChoice();
    int m_nChoice = 1;
};

inline constexpr UINT kBurnTranscodeDlgId = 687;
inline constexpr int kTranscodeOnId = 2040;
inline constexpr int kTranscodeTargetId = 145;
inline constexpr int kTranscodeAdvancedId = 1122;
inline constexpr int kTranscodeOtherId = 1640;
inline constexpr int kTranscodeForceId = 1744;

// Edits the transcoder given (or one of its own) and stores its two settings on OK.
class CBurnTranscodingOptionsDlg : public CDialog {
public:
    explicit CBurnTranscodingOptionsDlg(CBurnTranscoder* pTranscoder = nullptr, CWnd* pParent = nullptr);
    ~CBurnTranscodingOptionsDlg() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    CBurnTranscoder& GetTranscoder() { return *m_pTranscoder; }

private:
    void UpdateControls(int nFormat);
    void ReadControls();
    bool IsChecked(int nId);

    std::unique_ptr<CBurnTranscoder> m_spOwned;
    CBurnTranscoder* m_pTranscoder;
};

inline constexpr UINT kAudioCDEffectsDlgId = 624;
inline constexpr int kEffectsModeId = 1457;
inline constexpr int kEffectsLabelId = 1459;
inline constexpr int kEffectsSliderId = 1760;
inline constexpr int kEffectsLengthId = 1458;
inline constexpr int kEffectsSonwerkId = 1756;
inline constexpr int kEffectsDirectId = 1761;
inline constexpr int kEffectsSilenceId = 1055;

// The transition between the tracks of an audio CD, leaving out silence, and decoding directly
// to the disc, which is turned off when silence is left out or the DSP may change the length.
class CAudioBurningEffects : public CDialog {
public:
    explicit CAudioBurningEffects(bool bDecodeDirectly, CWnd* pParent = nullptr);
    ~CAudioBurningEffects() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    void OnOK() override;
    bool GetDecodeDirectly() const { return m_bDecodeDirectly; }
    void OnTransitionChange();
    void UpdateGapText();
    void CheckDirectDecoding();
    // Without the dialog shown: whether direct decoding stays on with the effects as they are
    // set. Turning it off tells the user why.
    bool AllowsDirectDecoding();

private:
    void StoreControls(bool bRead);
    std::unique_ptr<CBurnPlaybackSettings> m_spSettings;
    bool m_bDecodeDirectly;
    bool m_bOmitSilence;
};

// Whether the player's DSP may change the length of the audio; the DSP core installs itself
// here (none: it does not).
void SetDspLengthQuery(std::function<bool()> fnQuery);

// The burn-complete question's answer.
int ShowBurnComplete();
// Waits in the dialog for a suitable disc; true when one is in.
bool WaitForBurnDisc(ICdWriter& control, bool bAudio, const CWString& strLabel, int nRequiredSeconds,
                     int64_t nRequiredBytes, const CWString& strCaption);
// The CD-Text editor over the texts; true on OK with the edited texts.
bool ShowEditCDText(CWString& strArtist, CWString& strTitle);
// The transcoding options; true on OK.
bool ShowBurnTranscodingOptions();
// The effects over the direct-decoding flag; true on OK with the flag as left.
bool ShowAudioBurningEffects(bool& bDecodeDirectly);
// The ISO options over the level; true on OK with the chosen level.
bool ShowAdvancedISOOptions(int& nLevel);
// Installs the overflow dialog as the burn queue's question.
void InstallDiscOverflowDialog();
// Names longer than the limit: true when the user goes on with them as they are.
bool ShowFileRenameForBurning(const CWStringArray& astrNames, int nLimit);
