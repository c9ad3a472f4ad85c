#pragma once
// CDXMirrorStack: the transform nodes the drawing walk is inside, innermost last, each with the
// pass it was entered in. A node entered in pass 1 (the mirror pass) that carries a plane
// reflects the view in it and clips what lies behind it; inside any mirror, culling turns
// round (a reflection turns faces over), the depth test is off and so is the fog. Textured
// quads take their alpha from the stack (0.15 under a mirror, times the alpha of every node
// whose motion alpha is in use) and the soft-edged mask of the innermost node that has one.
// CreateShadowTexture makes such a mask.
// Thread: the drawing thread.

#include <vector>

#include "ui/render3d/DXObject.h"

class CDXTextureObject;
class CDXTransformNode;

inline constexpr int kDXMirrorKind = 1;

class CDXMirrorStack final : public CDXObject {
public:
    explicit CDXMirrorStack(CDXCore* pEngine) : CDXObject(pEngine) {}

    const char16_t* GetTypeName() const override { return u"CDXMirrorStack"; }

    void Push(CDXTransformNode* pNode, int nKind);
    void Pop();
    int GetDepth() const { return int(m_aEntries.size()); }
    float GetAlpha() const;
    // The first entry's node, or with bSkipSelf the first that is not pSelf; null when none.
    CDXTransformNode* FindReflector(bool bSkipSelf, const CDXTransformNode* pSelf = nullptr) const;
    // The draw-state key of the walk: it tells the first entry's node (0 for none); a rare
    // clash only lets two runs share a draw state.
    int GetDrawStateKey() const;
    // The innermost mask on stage 1 over the quad being drawn; false (and nothing set) without
    // one.
    bool ApplyProjectedTexture();
    void ClearProjectedTexture();

private:
    struct SEntry {
        CDXTransformNode* pNode = nullptr;
        int nKind = 0;
        bool bApplied = false;
        // What the entry changed, to give back (-1: left as it was).
        int nSavedFog = -1;
        int nSavedCull = -1;
        int nSavedZ = -1;
    };
    bool IsInsideMirror() const;

    std::vector<SEntry> m_aEntries;
};

// A 512 x 512 mask, transparent but for an opaque black rectangle at the fractions (grown on
// every side by border x its size with bGrow), its left and right edges fading out over border
// x its size, and its top and bottom too with bFadeTopAndBottom. 0xAARRGGBB, top row first.
std::vector<uint32_t> MakeShadowMask(float fLeft, float fTop, float fRight, float fBottom, float fBorder, bool bGrow,
                                     bool bFadeTopAndBottom);
inline constexpr int kDXShadowMaskSize = 512;
