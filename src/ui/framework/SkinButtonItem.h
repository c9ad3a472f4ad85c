#pragma once
// CSkinButtonItem: a windowless button drawn from one skin item ("Tessark Item Window" ::
// "Tessark Item Name"): caption buttons, display buttons of the player bars, the kit's image
// buttons. Its state follows the mouse (0 normal, 1 hover, 2 pressed, 3 disabled) and picks
// the skin frame; a skin with fewer frames than the state shows its last frame at opacity 100.
// A change of state fades on the host window (150 ms towards a highlighted state, 250 ms back
// to normal). A skin item of 5 or more frames has a hit mask in frame 4: a point hits only
// where that frame's alpha is 100 or more.
//
// Properties: "Text" (caption, translated when drawn), "Text Color" (-1: the skin's colour of
// the state), "Force Down", "Button No Stretch Image", "Image" (an HIMAGELIST pointer) and
// "Image Index", besides "Visible" and "Enabled".
//
// Rulings:
// - The skin engine gives items no placement rule, so Layout centres the item in the area
//   (a stretching item fills it).
// - The hit mask is drawn once per skin item and size and kept until either changes.
// Without its skin item the button draws a flat face with a frame and its caption.
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/SkinItem.h"

class CVXSkinItem;
class VXSkinWnd;

inline constexpr int kSkinButtonNormal = 0;
inline constexpr int kSkinButtonHover = 1;
inline constexpr int kSkinButtonPressed = 2;
inline constexpr int kSkinButtonDisabled = 3;
inline constexpr int kSkinButtonFadeInMs = 150;
inline constexpr int kSkinButtonFadeOutMs = 250;
inline constexpr int kSkinButtonMissingFrameOpacity = 100;
inline constexpr int kSkinButtonMaskFrame = 4;
inline constexpr int kSkinButtonMaskAlpha = 100;

class CSkinButtonItem : public VXSkinItem {
public:
    // pHost may be null (no fades).
    CSkinButtonItem(VXSkinWnd* pHost, const CWString& strSkinWindow, const CWString& strSkinItem,
                    const CWString& strText);

    // Looks the skin item up again (the skin may have changed); no look-up while disabled.
    void LoadSkinItem();
    void SetSkinLookup(bool bLookup) { m_bSkinLookup = bLookup; }
    const CVXSkinItem* GetSkinItem() const { return m_pSkinItem; }
    int GetState() const { return m_nState; }
    // The new state from the mouse point (client coordinates) and the pressed flag.
    void UpdateMouseState(VXPoint pt, bool bPressed);
    COLORREF GetTextColor() const;

    void NotifyAtPoint(VXPoint pt) override { UpdateMouseState(pt, false); }
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    void Layout(const VXRect& rcArea) override;
    // The skin item's size grown to fit the caption (a standard "Frame"/"Button" at least
    // 75 x 23); without a skin item the rectangle's size.
    VXSize GetSize() override;
    bool HitTest(const VXPoint& pt, bool bCheckVisible) const override;

private:
    bool MaskHits(VXPoint ptInItem) const;
    // Without the skin item: a flat face with a frame and the caption.
    void PaintPlain(HDC hDC) const;

    VXSkinWnd* m_pHost;
    const CVXSkinItem* m_pSkinItem = nullptr;
    bool m_bSkinLookup = true;
    int m_nState = kSkinButtonNormal;
    // The hit mask's alpha values, row by row, and what it was drawn for.
    mutable std::vector<uint8_t> m_anMask;
    mutable const CVXSkinItem* m_pMaskItem = nullptr;
    mutable VXSize m_maskSize;
};
