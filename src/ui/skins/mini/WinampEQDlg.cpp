/*
 * Turns mouse input on the equalizer window into preamp, band, volume and balance changes and
 * paints the result from the skin's bitmaps. A press sets flags, OnMouseMove reads them to decide
 * what is being dragged, and a release runs OnClick before the flags are cleared. Sliders are held
 * as positions from 0 at the top to 63 at the bottom and are converted only when they are
 * exchanged with the zone's mixer. Volume, balance and the slider texts go through the main
 * window. The shade state selects other hit areas, another painter and another window region.
 */
#include "ui/skins/mini/WinampEQDlg.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Rect.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/skins/classic/WinampSkin.h"
#include "ui/skins/mini/ClassicWindowGroup.h"
#include "ui/skins/mini/MiniPlayerZone.h"
#include "ui/skins/mini/WinampDlg.h"

namespace {

constexpr int kEqualizerWidth = 275;
constexpr int kEqualizerHeight = 116;
constexpr int kSliderTop = 38;
constexpr int kSliderHeight = 63;
constexpr int kThumbSize = 11;
constexpr int kPresetsCommand = 10016;
constexpr int kVolumeUpCommand = 10018;
constexpr int kVolumeDownCommand = 10019;
constexpr const char16_t* kSliderNames[] = {u"PREAMP", u"60HZ", u"170HZ", u"310HZ", u"600HZ", u"1KHZ",
                                            u"3KHZ",   u"6KHZ", u"12KHZ", u"14KHZ", u"16KHZ"};
// Weights of the left band for the twelve curve samples between two bands.
constexpr int kCurveWeights[] = {100, 96, 90, 82, 72, 60, 40, 28, 18, 10, 4, 0};

// Halves away from zero.
int RoundedDivide(int nNumerator, int nDenominator)
{
    // Integer division truncates toward zero, so half the divisor is added to the magnitude and
    // the sign is put back afterwards: -3200 / 31 becomes -((3200 + 15) / 31) = -103. The divisor
    // must be positive.
    const int nHalf = nDenominator / 2;
    return nNumerator >= 0 ? (nNumerator + nHalf) / nDenominator : -((-nNumerator + nHalf) / nDenominator);
}

} // namespace

RECT EqualizerBandRect(int nBand)
{
    // Sliders are 14 pixels wide and 18 apart: band 0 covers x 78..91, band 9 covers x 240..253.
    // The 4 pixels between two sliders belong to neither.
    return RECT{78 + 18 * nBand, kSliderTop, 92 + 18 * nBand, kSliderTop + kSliderHeight};
}

int EqualizerValueOfPosition(int nPosition)
{
    // Position 0 gives 100, 31 gives 0, and 20 gives 1100 / 31, rounded to 35.
    return RoundedDivide(3100 - 100 * nPosition, 31);
}

int EqualizerPositionOfValue(int nValue)
{
    // Rounding both ways makes the round trip exact: position 20 becomes 35, and 35 * 31 / 100
    // rounds to 11, which gives 31 - 11 = 20 again. With truncation a slider could creep each time
    // its value is written and read back.
    return kEqualizerCentre - RoundedDivide(nValue * 31, 100);
}

int EqualizerPositionFromY(int y)
{
    // The 5 is half the thumb, so the thumb's middle follows the pointer, and 63 - 11 = 52 pixels
    // is its travel. y = 56 gives 13 * 64 / 52 = 16; y = 95 gives 64, which is clamped to 63.
    return std::clamp((y - kSliderTop - 5) * 64 / (kSliderHeight - kThumbSize), 0, kEqualizerBottom);
}

CWString EqualizerLevelText(int nSlider, int nPosition)
{
    // Counts tenths of a decibel: position 27 gives 4 * 200 / 31 = 25, shown as +2.5. Position 63
    // would give -206, so the clamp holds the text at -20.0.
    const int v = std::clamp((kEqualizerCentre - nPosition) * 200 / 31, -200, 200);
    // Below zero the sign goes in front of the whole part, also when that part is 0.
    return CWString::FormatNew(v >= 0 ? u"EQ: %s: +%d.%d DB" : u"EQ: %s: -%d.%d DB", CWString(kSliderNames[nSlider]),
                               std::abs(v) / 10, std::abs(v) % 10);
}

CWinampEQDlg::CWinampEQDlg(CWinampDlg& main, IMiniPlayerZone& zone) : CWinampChildDlg(main, zone, u"EQ", false)
{
    // Position 0 is the top of a slider, so zeroed bands would mean full boost. The centre is a
    // flat curve until ReadBands runs.
    std::fill(std::begin(m_anBands), std::end(m_anBands), kEqualizerCentre);
}

bool CWinampEQDlg::Create(const CWinampSkin* pSkin, CWnd* pOwner, POINT ptDefault)
{
    const RECT rc{ptDefault.x, ptDefault.y, ptDefault.x + kEqualizerWidth, ptDefault.y + kEqualizerHeight};
    if (!CreateChild(pSkin, pOwner, rc, u"Equalizer"))
        return false;
    PlaceChild();
    ApplyFaceSize();
    ReadBands();
    ReleaseButtons();
    ApplyInactiveTranslucency();
    return true;
}

SIZE CWinampEQDlg::GetFaceSize() const
{
    return SIZE{kEqualizerWidth, m_bShade ? kEqualizerShadeHeight : kEqualizerHeight};
}

void CWinampEQDlg::ReadBands()
{
    // The mixer's band 0 is the preamp, so band i of this window is band i + 1 there. ApplyBands
    // uses the same shift.
    m_nPreamp = EqualizerPositionOfValue(m_zone.GetEqualizerBand(0));
    for (int i = 0; i < kClassicEqualizerBands; ++i)
        m_anBands[i] = EqualizerPositionOfValue(m_zone.GetEqualizerBand(i + 1));
}

void CWinampEQDlg::ApplyBands()
{
    // Writes the preamp and all ten bands even when one slider moved, so the members must be
    // current before the call; stale ones would overwrite the mixer.
    m_zone.SetEqualizerBand(0, EqualizerValueOfPosition(m_nPreamp));
    for (int i = 0; i < kClassicEqualizerBands; ++i)
        m_zone.SetEqualizerBand(i + 1, EqualizerValueOfPosition(m_anBands[i]));
}

void CWinampEQDlg::ApplyRegion()
{
    if (!m_pSkin || !::IsWindow(GetSafeHwnd()))
        return;
    // The file name is appended directly, so the folder text has to end with a separator. The full
    // face and the bar have different outlines, hence the two section names.
    ApplyRegionFile(GetSafeHwnd(), m_pSkin->GetFolder() + u"Region.txt", m_bShade ? u"EqualizerWS" : u"Equalizer");
    Repaint();
}

bool CWinampEQDlg::ReleaseButtons()
{
    // Collected before the flags are cleared, because callers repaint only when something was
    // pressed.
    bool bReleased = m_bOnPressed || m_bAutoPressed || m_bPresetsPressed || m_bPreampDrag || m_bPressActive ||
                     m_bWindowDrag || m_bVolumeDrag || m_bBalanceDrag;
    for (bool& bPressed : m_abBandPressed) {
        bReleased = bReleased || bPressed;
        bPressed = false;
    }
    m_bOnPressed = m_bAutoPressed = m_bPresetsPressed = false;
    m_bPreampDrag = m_bPressActive = m_bWindowDrag = m_bVolumeDrag = m_bBalanceDrag = false;
    // Sent even when no flag was set, so each press and release ends a slider text left in the
    // main window's title.
    m_main.ShowMessage(CWString(), true);
    return bReleased;
}

void CWinampEQDlg::ShowLevelText(int nSlider, int nPosition)
{
    m_main.ShowMessage(EqualizerLevelText(nSlider, nPosition), false);
}

void CWinampEQDlg::SetAllBands(int nPosition)
{
    // Only the ten bands move; the preamp keeps its position.
    std::fill(std::begin(m_anBands), std::end(m_anBands), nPosition);
    ApplyBands();
    Repaint();
}

void CWinampEQDlg::SetShadeVolumeAt(int x)
{
    const RECT& rc = kEqualizerShadeVolume;
    // The thumb is 3 pixels wide: subtracting 1 puts its middle under the pointer, and 97 - 3 = 94
    // pixels is its travel. x = 109 gives 47 / 94 = 0.5. The clamp matters because a captured
    // pointer can leave the slider.
    m_main.SetVolume(std::clamp(static_cast<double>(x - rc.left - 1) / (RectWidth(rc) - 3), 0.0, 1.0));
    Repaint();
}

void CWinampEQDlg::SetShadeBalanceAt(int x)
{
    const RECT& rc = kEqualizerShadeBalance;
    // Maps the 39 pixels of thumb travel to 0..100 and then to -1..1: x = 165 gives -1.0 and x =
    // 204 gives 1.0.
    const int nPercent = (x - static_cast<int>(rc.left) - 1) * 100 / (RectWidth(rc) - 3);
    m_main.SetBalance(std::clamp((nPercent - 50) / 50.0, -1.0, 1.0), false);
    Repaint();
}

void CWinampEQDlg::OnLeftButtonDown(POINT pt)
{
    // With the capture, moves and the release still arrive when the pointer leaves the window
    // during a drag.
    SetCapture(GetSafeHwnd());
    const bool bReleased = ReleaseButtons();
    if (!m_bShade) {
        if (ClassicHolds(kEqualizerAutoButton, pt))
            m_bAutoPressed = true;
        else if (ClassicHolds(kEqualizerOnButton, pt))
            m_bOnPressed = true;
        else if (ClassicHolds(kEqualizerPresetsButton, pt))
            m_bPresetsPressed = true;
        // The strip includes the close and shade buttons. Their clicks still work, since OnClick
        // tests the release point and not what was pressed.
        if (pt.y >= 0 && pt.y < kEqualizerShadeHeight && pt.x >= 0 && pt.x < kEqualizerWidth) {
            m_bWindowDrag = m_bPressActive = true;
            m_ptGrab = pt;
        }
        if (ClassicHolds(kEqualizerPreamp, pt))
            m_bPreampDrag = m_bPressActive = true;
        for (int i = 0; i < kClassicEqualizerBands; ++i) {
            m_abBandPressed[i] = ClassicHolds(EqualizerBandRect(i), pt);
            if (m_abBandPressed[i]) {
                m_anBands[i] = EqualizerPositionFromY(pt.y);
                ApplyBands();
                m_bPressActive = true;
            }
        }
    } else if (pt.x < 60 || (pt.x > 208 && pt.x < 254)) {
        // The bar is dragged by the areas beside its two sliders; from x = 254 on, the shade and
        // close buttons are left out.
        m_bWindowDrag = true;
        m_ptGrab = pt;
    } else if (ClassicHolds(kEqualizerShadeVolume, pt)) {
        m_bVolumeDrag = m_bPressActive = true;
        m_main.BeginTransientText();
    } else if (ClassicHolds(kEqualizerShadeBalance, pt)) {
        m_bBalanceDrag = m_bPressActive = true;
        m_main.BeginTransientText();
    }
    // Runs the move step at once, so a press without any movement already sets the slider under
    // the pointer.
    OnMouseMove(pt);
    if (bReleased)
        Repaint();
}

void CWinampEQDlg::OnMouseMove(POINT pt)
{
    // Window, preamp, volume and balance drags each end the call, so a pointer that strays over a
    // band slider does not change that band.
    if (m_bWindowDrag) {
        DragWindow();
        return;
    }
    if (m_bPreampDrag) {
        m_nPreamp = EqualizerPositionFromY(pt.y);
        ApplyBands();
        // Moving the preamp also switches the equalizer on; the band drags below leave the switch
        // alone.
        m_zone.SetEqualizerOn(true);
        Repaint();
        ShowLevelText(0, m_nPreamp);
        return;
    }
    if (m_bVolumeDrag) {
        SetShadeVolumeAt(pt.x);
        return;
    }
    if (m_bBalanceDrag) {
        SetShadeBalanceAt(pt.x);
        return;
    }
    // Dragging sideways hands the press to the band under the pointer.
    for (int i = 0; i < kClassicEqualizerBands; ++i) {
        if (ClassicHolds(EqualizerBandRect(i), pt)) {
            std::fill(std::begin(m_abBandPressed), std::end(m_abBandPressed), false);
            m_abBandPressed[i] = true;
            m_bPressActive = true;
        }
    }
    for (int i = 0; i < kClassicEqualizerBands; ++i) {
        if (!m_abBandPressed[i])
            continue;
        m_anBands[i] = EqualizerPositionFromY(pt.y);
        ApplyBands();
        // Reads back what the zone reports, so the slider and its text show that value and not
        // just the requested one.
        ReadBands();
        Repaint();
        ShowLevelText(i + 1, m_anBands[i]);
    }
    // With no drag under way the button looks follow the pointer, so sliding off a button lifts it
    // again.
    if (!m_bPressActive) {
        m_bOnPressed = ClassicHolds(kEqualizerOnButton, pt);
        m_bAutoPressed = ClassicHolds(kEqualizerAutoButton, pt);
        m_bPresetsPressed = ClassicHolds(kEqualizerPresetsButton, pt);
        Repaint();
    }
}

void CWinampEQDlg::OnLeftButtonUp(POINT pt)
{
    // Has to come before ReleaseButtons: OnClick needs the band, volume and balance flags to tell
    // the end of a drag from a plain click.
    OnClick(pt);
    // Released wherever the pointer is, so nothing stays pressed after a release outside.
    if (ReleaseButtons())
        Repaint();
    ReleaseCapture();
}

void CWinampEQDlg::OnClick(POINT pt)
{
    for (int i = 0; i < kClassicEqualizerBands; ++i) {
        if (ClassicHolds(EqualizerBandRect(i), pt)) {
            m_anBands[i] = EqualizerPositionFromY(pt.y);
            ApplyBands();
            Repaint();
        }
    }
    // A band drag that ends over a level label must not count as a click on that label, which
    // would reset all ten bands.
    if (std::any_of(std::begin(m_abBandPressed), std::end(m_abBandPressed), [](bool b) { return b; }))
        return;
    if (ClassicHolds(kEqualizerUpperLabel, pt))
        SetAllBands(0);
    else if (ClassicHolds(kEqualizerLowerLabel, pt))
        SetAllBands(kEqualizerBottom);
    else if (ClassicHolds(kEqualizerMiddleLabel, pt))
        SetAllBands(kEqualizerCentre);
    if (ClassicHolds(kEqualizerOnButton, pt)) {
        m_zone.SetEqualizerOn(!m_zone.IsEqualizerOn());
        Repaint();
    }
    if (ClassicHolds(kEqualizerCloseButton, pt))
        m_main.ShowEqualizer(false);
    if (ClassicHolds(kEqualizerShadeButton, pt))
        SetShade(!m_bShade);
    if (m_bVolumeDrag)
        SetShadeVolumeAt(pt.x);
    if (m_bBalanceDrag)
        SetShadeBalanceAt(pt.x);
    if (ClassicHolds(kEqualizerPresetsButton, pt))
        m_zone.PostZoneCommand(kPresetsCommand);
}

void CWinampEQDlg::OnRightButtonUp(POINT pt)
{
    for (int i = 0; i < kClassicEqualizerBands; ++i) {
        if (ClassicHolds(EqualizerBandRect(i), pt)) {
            // A right click puts just this slider back to 0 dB.
            m_anBands[i] = kEqualizerCentre;
            ApplyBands();
            Repaint();
        }
    }
    if (ClassicHolds(kEqualizerPreamp, pt)) {
        m_nPreamp = kEqualizerCentre;
        ApplyBands();
        Repaint();
    }
}

void CWinampEQDlg::OnDoubleClick(POINT pt)
{
    // x = 254 is where the shade button starts, so a double click on it or on the close button
    // does not toggle the mode here.
    if (!m_bShade && pt.y < kEqualizerShadeHeight && pt.x < 254)
        SetShade(true);
    else if (m_bShade && (pt.x < 61 || (pt.x > 206 && pt.x < 254)))
        SetShade(false);
}

void CWinampEQDlg::OnWheel(int nDelta)
{
    // Only the bar has a volume slider, so the wheel does nothing on the full face.
    if (!m_bShade)
        return;
    m_zone.PostZoneCommand(nDelta > 0 ? kVolumeUpCommand : kVolumeDownCommand);
    Repaint();
}

void CWinampEQDlg::PaintFace(HDC hDC)
{
    if (!m_pSkin)
        return;
    if (m_bShade)
        PaintShade(hDC);
    else
        PaintNormal(hDC);
}

void CWinampEQDlg::PaintNormal(HDC hDC)
{
    const CWinampSkin& skin = *m_pSkin;
    const bool bActive = ::GetActiveWindow() == GetSafeHwnd();
    skin.Blit(hDC, eWinampEQMain, 0, 0, kEqualizerWidth, kEqualizerHeight, 0, 0);
    skin.Blit(hDC, eWinampEQMain, 0, 0, kEqualizerWidth, kEqualizerShadeHeight, 0, bActive ? 134 : 149);
    const auto PaintSlider = [&skin, hDC](const RECT& rc, int p, bool bPressed) {
        // The groove has 28 pictures in two rows of 14, each 15 pixels apart. Position 31 gives
        // frame 13, so (27 - 13) % 14 = 0 selects x = 13 in the row at 229; position 32 gives
        // frame 14 and x = 208 in the row at 164.
        const int nFrame = p * 28 / 64;
        skin.Blit(hDC, eWinampEQMain, rc.left, rc.top, RectWidth(rc), kSliderHeight, (27 - nFrame) % 14 * 15 + 13,
                  nFrame < 14 ? 229 : 164);
        skin.Blit(hDC, eWinampEQMain, rc.left + 1, rc.top + p * (kSliderHeight - kThumbSize) / 64, kThumbSize,
                  kThumbSize, 0, bPressed ? 176 : 164);
    };
    for (int i = 0; i < kClassicEqualizerBands; ++i)
        PaintSlider(EqualizerBandRect(i), m_anBands[i], m_abBandPressed[i]);
    PaintSlider(kEqualizerPreamp, m_nPreamp, m_bPreampDrag);

    skin.Blit(hDC, eWinampEQMain, 86, 17, 113, 19, 0, 294);
    // The preamp line runs against the slider: position 0 draws it at row 35, the centre at 26 and
    // position 63 at 17, which are the last, middle and first rows of the panel.
    skin.Blit(hDC, eWinampEQMain, 86, 26 + (kEqualizerCentre - m_nPreamp) * 9 / 31, 113, 1, 0, 314);
    int yPrevious = -1;
    for (int k = 0; k + 1 < kClassicEqualizerBands; ++k) {
        for (int j = 0; j < 12; ++j) {
            const int w = kCurveWeights[j];
            // Blends two neighbouring bands by the weight table, which eases in and out where a
            // straight line would show corners at the bands. Nine gaps of 12 samples fill x
            // 88..195.
            const int v = ((100 - w) * m_anBands[k + 1] + w * m_anBands[k]) / 100;
            // Position 0 lands on row 17, 31 on row 26 and 63 on row 35, so the curve stays inside
            // the 19 rows of the panel.
            const int y = (9 * v - 279) / 31 + 26;
            const int x = 88 + 12 * k + j;
            if (yPrevious < 0)
                yPrevious = y;
            // Fills all rows between the last sample and this one, so a steep curve has no holes.
            // The source row y + 277 maps rows 17..35 to 294..312, and the whole run takes the
            // colour of the new sample.
            for (int yRun = std::min(yPrevious, y); yRun <= std::max(yPrevious, y); ++yRun)
                skin.Blit(hDC, eWinampEQMain, x, yRun, 1, 1, 115, y + 277);
            yPrevious = y;
        }
    }

    const bool bOn = m_zone.IsEqualizerOn();
    // The source x is 10 for off, 69 for on, 128 for off and pressed, 187 for on and pressed.
    skin.Blit(hDC, eWinampEQMain, kEqualizerOnButton.left, kEqualizerOnButton.top, RectWidth(kEqualizerOnButton), 12,
              187 - (bOn ? 0 : 59) - (m_bOnPressed ? 0 : 118), 119);
    skin.Blit(hDC, eWinampEQMain, kEqualizerAutoButton.left, kEqualizerAutoButton.top, RectWidth(kEqualizerAutoButton),
              12, 34, 119);
    skin.Blit(hDC, eWinampEQMain, kEqualizerPresetsButton.left, kEqualizerPresetsButton.top,
              RectWidth(kEqualizerPresetsButton), 12, 224, m_bPresetsPressed ? 176 : 164);
}

void CWinampEQDlg::PaintShade(HDC hDC)
{
    const CWinampSkin& skin = *m_pSkin;
    const bool bActive = ::GetActiveWindow() == GetSafeHwnd();
    skin.Blit(hDC, eWinampEQEx, 0, 0, kEqualizerWidth, kEqualizerShadeHeight, 0, bActive ? 0 : 15);
    const double dVolume = m_main.GetVolume();
    const int nVolume = static_cast<int>(dVolume * 3);
    // The thumb has three pictures, one for each third of the range. Full volume computes 3, so it
    // is held at 2; its left edge is then 155 and it ends exactly at the slider's right edge, 158.
    skin.Blit(hDC, eWinampEQEx, 61 + static_cast<int>((97 - 3) * dVolume), 4, 3, 7, 1 + 3 * std::min(nVolume, 2), 30);
    // Turns -1..1 into 0..100. The centre gives 50, which puts the thumb at 164 + 19 = 183 with
    // the middle picture.
    const int e = static_cast<int>((m_main.GetBalance() + 1.0) * 50.0);
    skin.Blit(hDC, eWinampEQEx, 164 + e * (42 - 3) / 100, 4, 3, 7, 1 + 3 * std::min(e * 3 / 100, 2), 30);
}
