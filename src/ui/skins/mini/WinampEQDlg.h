#pragma once
// CWinampEQDlg: the classic mini view's equalizer window. It draws "EQMain.bmp" of the classic
// skin: the preamp and ten band sliders, the ON, AUTO and PRESETS buttons, the level labels and
// the response curve; band values go to the current zone's mixer, and while a slider is dragged
// its decibel text shows in the main window's title. Shaded it is a one-line bar from
// "EQ_Ex.bmp" with volume and balance sliders.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/skins/mini/WinampChildDlg.h"

inline constexpr int kClassicEqualizerBands = 10;
// Slider positions: 0 top (+20 dB), 31 the middle (0 dB), 63 the bottom.
inline constexpr int kEqualizerCentre = 31;
inline constexpr int kEqualizerBottom = 63;
inline constexpr RECT kEqualizerPreamp{21, 38, 35, 101};
inline constexpr RECT kEqualizerOnButton{14, 18, 38, 30};
inline constexpr RECT kEqualizerAutoButton{38, 18, 72, 30};
inline constexpr RECT kEqualizerPresetsButton{217, 18, 261, 30};
inline constexpr RECT kEqualizerUpperLabel{42, 32, 72, 47};
inline constexpr RECT kEqualizerMiddleLabel{42, 61, 72, 76};
inline constexpr RECT kEqualizerLowerLabel{42, 92, 72, 107};
inline constexpr RECT kEqualizerCloseButton{264, 3, 273, 12};
inline constexpr RECT kEqualizerShadeButton{254, 3, 263, 12};
inline constexpr RECT kEqualizerShadeVolume{61, 4, 158, 11};
inline constexpr RECT kEqualizerShadeBalance{164, 4, 206, 11};
inline constexpr int kEqualizerShadeHeight = 14;

// Band k's slider (0..9).
RECT EqualizerBandRect(int nBand);
// The mixer's value (-100..100, the bottom gives -103) of a slider position, and back.
int EqualizerValueOfPosition(int nPosition);
int EqualizerPositionOfValue(int nValue);
// A slider position from a mouse y, clamped to 0..63.
int EqualizerPositionFromY(int y);
// "EQ: 60HZ: +2.5 DB" for the slider (0 the preamp, 1..10 the bands) at the position.
CWString EqualizerLevelText(int nSlider, int nPosition);

class CWinampEQDlg final : public CWinampChildDlg {
public:
    CWinampEQDlg(CWinampDlg& main, IMiniPlayerZone& zone);

    // The window as a pop-up owned by the main window, hidden, at its stored place.
    bool Create(const CWinampSkin* pSkin, CWnd* pOwner, POINT ptDefault);

    void ReadBands();
    void ApplyBands();
    void ApplyRegion();
    int GetBandPosition(int nBand) const { return m_anBands[nBand]; }
    int GetPreampPosition() const { return m_nPreamp; }
    SIZE GetFaceSize() const override;
    void PaintFace(HDC hDC) override;

    void OnLeftButtonDown(POINT pt) override;
    void OnMouseMove(POINT pt) override;
    void OnLeftButtonUp(POINT pt) override;
    void OnRightButtonUp(POINT pt) override;
    void OnDoubleClick(POINT pt) override;
    void OnWheel(int nDelta) override;

private:
    void OnShadeResized() override { ApplyRegion(); }
    bool ReleaseButtons();
    void OnClick(POINT pt);
    void SetAllBands(int nPosition);
    void ShowLevelText(int nSlider, int nPosition);
    void SetShadeVolumeAt(int x);
    void SetShadeBalanceAt(int x);
    void PaintNormal(HDC hDC);
    void PaintShade(HDC hDC);

    bool m_bOnPressed = false;
    bool m_bAutoPressed = false;
    bool m_bPresetsPressed = false;
    bool m_bPreampDrag = false;
    bool m_bPressActive = false;
    bool m_bVolumeDrag = false;
    bool m_bBalanceDrag = false;
    bool m_abBandPressed[kClassicEqualizerBands] = {};
    int m_anBands[kClassicEqualizerBands] = {};
    int m_nPreamp = kEqualizerCentre;
};
