#pragma once
// COpenStreamURLDlg: "Open Streaming File", the address of a stream for Open URL, with the
// addresses entered before (the settings key "Properties\ComboHistory\OpenURL", newest
// first) and the choice to see the web-media options (play, add, record) for it.
// An address without a scheme is taken as "http://"; one that begins with "-" (Open URL's
// prefixes) stays as typed.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kOpenStreamURLDlgId = 27110;
inline constexpr char16_t kOpenUrlHistoryKey[] = u"Properties\\ComboHistory\\OpenURL";
inline constexpr int kOpenUrlHistoryLength = 25;

class COpenStreamURLDlg : public CDialog {
public:
    explicit COpenStreamURLDlg(bool bShowOptions, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    const CWString& GetAddress() const { return m_strAddress; }
    bool GetShowOptions() const { return m_bShowOptions; }

private:
    void SaveHistory(const CWString& strNewest);

    CWString m_strAddress;
    bool m_bShowOptions;
};

// The address the dialog ends with for the typed text: trimmed, "http://" in front of one
// without a scheme, taken apart and put together again; "-" texts unchanged. False (with the
// message) for an empty text.
bool NormalizeStreamAddress(const CWString& strTyped, CWString& strAddress, CWString& strError);

// The history, newest first.
std::vector<CWString> ReadOpenUrlHistory();
// The address first, the others after it without it (any case), at most the history's length.
void WriteOpenUrlHistory(const CWString& strNewest);

// What "Show web media options" does with the address; without it the address plays.
using FStreamOptions = std::function<bool(const CWString& strAddress)>;
void SetOpenUrlStreamOptions(FStreamOptions fnOptions);
const FStreamOptions& GetOpenUrlStreamOptions();
