#pragma once
// The "Skin Effects" dialog (View > Skins > Skin Effects...): brightness and contrast of the
// standard-view skin on two track bars, its colour effect from a list and the effect's colour
// from a swatch. Every change is stored and the skin reloaded through the apply-skin command
// (33012, kind 0); track bar moves wait 100 ms for the next, so a drag reloads once.
// Thread: the UI thread.

#include "platform/afx/Dialog.h"
#include "ui/skins/engine/SkinEffects.h"

inline constexpr UINT kSkinEffectsDlgId = 7079;

class CSkinEffectsDlg : public CDialog {
public:
    explicit CSkinEffectsDlg(CWnd* pParentWnd = nullptr);
    ~CSkinEffectsDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    // What a user does, as the controls report it.
    void ChooseEffect(int nEffect);
    void ChooseColor(uint8_t nRed, uint8_t nGreen, uint8_t nBlue);
    void ResetBrightness();
    void ResetContrast();
    bool IsSwatchShown() const;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    // Reloads the standard-view skin with the stored effects.
    virtual void ApplyEffects();

private:
    void SetTrackBars();
    void Refresh(bool bApply);
    void ReadTrackBars();
    void PickColor();

    HBITMAP m_hSwatch = nullptr;
    int m_nSwatchWidth = 0;
    int m_nSwatchHeight = 0;
};
