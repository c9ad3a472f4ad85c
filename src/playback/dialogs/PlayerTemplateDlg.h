#pragma once
// CPlayerTemplateDlg ("Customize Display"): the six text templates of the player display, a
// title and a status line for the main play mode, the alternative one and the stopped mode,
// each in a keyword edit with its preset set. OK stores each text as the first preset of its
// set; Cancel stores nothing.
// Thread: the UI thread.

#include <array>
#include <memory>

#include "platform/afx/Dialog.h"
#include "playback/dialogs/KeywordEdit.h"

inline constexpr UINT kPlayerTemplateDlgId = 552;

// One template: its edit, preset set, keywords and default presets.
struct SPlayerTemplate {
    int nEditId;
    const char16_t* pszSetName;
    const char16_t* pszKeywords;
    const char16_t* pszDefaultPresets;
};
inline constexpr int kPlayerTemplateCount = 6;
extern const std::array<SPlayerTemplate, kPlayerTemplateCount> kPlayerTemplates;

class CPlayerTemplateDlg : public CDialog {
public:
    explicit CPlayerTemplateDlg(CWnd* pParentWnd = nullptr);
    ~CPlayerTemplateDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::array<std::unique_ptr<IKeywordEdit>, kPlayerTemplateCount> m_aspKeywords;
};

// The display menu knows it by this name.
using CDisplayTemplateDlg = CPlayerTemplateDlg;
