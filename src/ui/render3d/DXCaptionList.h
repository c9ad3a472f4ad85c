#pragma once
// CDXCaptionList: short texts over a 3D scene. Each caption is drawn once into a texture and
// shown as a flat quad in a band at the top or bottom of the frame (or over its whole height),
// centred or from a left margin; it fades in (turning in from a quarter turn when asked), stays,
// fades out over the last third of its time and then goes.
// Thread: the engine's drawing thread.

#include <vector>

#include "ui/render3d/DXObject.h"
#include "ui/render3d/DXTextFont.h"

inline constexpr int kDXCaptionCentred = 1;
inline constexpr int kDXCaptionFullHeight = 4;
inline constexpr int kDXCaptionBottom = 8;

class CDXCaptionList final : public CDXObject {
public:
    explicit CDXCaptionList(CDXCore* pEngine);

    const char16_t* GetTypeName() const override { return u"CDXCaptionList"; }

    void Clear();
    // 1; the caption shows from the next frame.
    int Add(bool bClearFirst, bool bInsertAtFront, const DXTextSpec& spec);
    int GetCaptionCount() const { return int(m_aCaptions.size()); }
    const DXTextSpec& GetCaption(int nIndex) const { return m_aCaptions[size_t(nIndex)]; }

    int Animate(float fElapsedMs) override;
    bool IsChangingByItself() const override { return !m_aCaptions.empty(); }
    // The captions as this frame shows them (place, alpha, turn), blended into a DC: for a
    // window that draws layers of its own over the engine's frame and the captions over them.
    int DrawTo(HDC hdc) const;

private:
    // The caption's texture placed in the frame of the size.
    static void Place(const DXTextSpec& caption, int nWidth, int nHeight);

    std::vector<DXTextSpec> m_aCaptions;
};
