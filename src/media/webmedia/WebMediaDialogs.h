#pragma once
// The web media dialogs. CWebMediaWebSiteDlg: a website's name and address (and removing it).
// CWebMediaLinkChoicesDlg ("Media Options" for a link): the page, playback, cover art, a link
// or a download into a folder. CWebMediaStreamChoicesDlg ("Media Options" for a stream): play,
// add to the web media, record for some minutes, and a name. The link and stream answers can
// be kept until the program ends; holding Ctrl asks again.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kWebMediaWebSiteDlgId = 7105;
inline constexpr UINT kWebMediaLinkChoicesDlgId = 27105;
inline constexpr UINT kWebMediaStreamChoicesDlgId = 7101;

// Stream choice bits.
inline constexpr int kStreamPlay = 1;
inline constexpr int kStreamRecord = 2;
inline constexpr int kStreamAdd = 4;

// The answers kept until the program ends.
struct SWebMediaAnswers {
    int nLinkChoice = 0;
    bool bKeepLinkAnswer = false;
    int nStreamBits = kStreamPlay;
    bool bKeepStreamAnswer = false;
};
SWebMediaAnswers& GetWebMediaAnswers();

// Whether Ctrl is held (the keyboard's state; tests may install their own).
bool IsWebMediaCtrlHeld();
void SetWebMediaCtrlState(std::function<bool()> fnHeld);

class CWebMediaWebSiteDlg : public CDialog {
public:
    CWebMediaWebSiteDlg(const CWString& strName, const CWString& strUrl, bool bCanRemove, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    const CWString& GetName() const { return m_strName; }
    const CWString& GetUrl() const { return m_strUrl; }
    bool GetRemove() const { return m_bRemove; }

private:
    CWString m_strName;
    CWString m_strUrl;
    bool m_bCanRemove;
    bool m_bRemove = false;
};

class CWebMediaLinkChoicesDlg : public CDialog {
public:
    // strCoverTarget: the files' name a cover-art choice names; empty: no cover-art choice.
    CWebMediaLinkChoicesDlg(const CWString& strCaption, const CWString& strPath, const CWString& strCoverTarget,
                            CWnd* pParent = nullptr);
    // The remembered answer where it applies, else the dialog.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    // Whether the remembered answer is used without asking.
    bool UsesRememberedAnswer() const;
    int GetChoice() const { return m_nChoice; }
    const CWString& GetPath() const { return m_strPath; }

private:
    void UpdatePathState();

    CWString m_strCaption;
    CWString m_strPath;
    CWString m_strCoverTarget;
    int m_nChoice = 0;
};

class CWebMediaStreamChoicesDlg : public CDialog {
public:
    CWebMediaStreamChoicesDlg(const CWString& strCaption, const CWString& strName, CWnd* pParent = nullptr);
    // OK at once with the remembered bits where the answer is kept and Ctrl is not held.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    int GetBits() const { return GetWebMediaAnswers().nStreamBits; }
    const CWString& GetName() const { return m_strName; }
    const CWString& GetMinutesText() const { return m_strMinutes; }

private:
    void UpdatePlayText();

    CWString m_strCaption;
    CWString m_strName;
    CWString m_strMinutes = u"60";
};

// The recording minutes a text gives: its number, at least 1.
int StreamRecordingMinutes(const CWString& strText);

// Whether streams can be recorded (the record-stream task exists); without it the record
// choice is not offered.
using FStreamRecorder =
    std::function<bool(const CWString& strLink, const CWString& strName, int nMinutes, const CWString& strPlay)>;
void SetStreamRecorder(FStreamRecorder fnRecorder);
const FStreamRecorder& GetStreamRecorder();
