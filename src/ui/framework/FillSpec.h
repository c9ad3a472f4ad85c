#pragma once
// VXFillSpec: how a background rectangle is filled: nothing, a solid colour, an image
// stretched over it, or an item of the skin (a skin without the item draws nothing).
// Thread: the UI thread.

#include <memory>
#include <string>

#include "ui/framework/DrawContext.h"

class CVXSkinning;

class VXFillSpec {
public:
    enum EKind { None = 0, Color = 1, Image = 2, SkinItem = 3 };

    // pSkinning may be null: skin items are then missing.
    explicit VXFillSpec(const CVXSkinning* pSkinning) : m_pSkinning(pSkinning) {}

    EKind GetKind() const { return m_eKind; }
    void SetNone() { Reset(); }
    void SetColor(COLORREF cr);
    void SetImage(std::unique_ptr<VXPaintImage> spImage);
    int SetSkinItem(const std::u16string& strSection, const std::u16string& strItem);

    // An empty clip is the whole rectangle. A colour fills rectangle and clip's overlap; an
    // image or skin item is drawn over the whole rectangle (the context clips it).
    int Draw(VXDrawContext& dc, const VXRect& rc, const VXRect& rcClip) const;

private:
    void Reset();

    const CVXSkinning* m_pSkinning;
    EKind m_eKind = None;
    COLORREF m_crColor = 0;
    std::u16string m_strSection;
    std::u16string m_strItem;
    std::unique_ptr<VXPaintImage> m_spImage;
};
