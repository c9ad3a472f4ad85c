#pragma once
// CDXEffectObject: the picture object of the full-screen interface: a named textured quad in a
// scene that takes its picture from an image, a video file or a drawing callback, moves between
// rectangles of the interface and plays named effects ("Explode", "Shrink", "Zoom In",
// "Fade In", "Fade Out", "Pulse", "Stop Pulse", "Rubber Band", "Move"), and leaves with a named
// exit effect ("Explode", "Shrink", "Fade Out", "Wait"). Its creator holds one reference, which
// End gives back; the parent's reference belongs to the scene tree, which removes the object
// once its lifetime has passed.
//
// Rulings:
// - The interface's 2D layer (the skin's background and pictures) is drawn over the engine's
//   frame, so objects that show lists are drawn into that layer by their list (DrawFlat) from
//   the same motion the engine would draw them by. Those objects keep their picture for it;
//   only objects standing in the engine's own scene fill the texture as well.
// - An object named "3D Box" drawn into a list's 2D layer (DrawFlat) shows its picture flat; in
//   the engine's scene it is the spinning cube.
// Thread: the UI thread; the drawing callback on the threaded update's own thread.

#include <atomic>
#include <memory>
#include <mutex>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"
#include "ui/fullscreen/DivantaPluginAbi.h"
#include "ui/render3d/DXTextureObject.h"

class CDivantaTheme;
class CDXEffectObject;
class CDXMeshObject;
class VXPaintImage;

inline constexpr float kDXPulsePeriodMs = 3000.0F;
inline constexpr float kDXExplodeScale = 4.0F;
// Below this scale nothing is drawn.
inline constexpr float kDXSmallestEffectScale = 0.01F;
inline constexpr char16_t kDXBoxEffectName[] = u"3D Box";

class CDXEffectObject final : public IDivantaEffect, public CDXTextureObject {
public:
    // A child of the parent, or of the engine's root without one (no parent when the engine has
    // no root); one reference is the creator's.
    CDXEffectObject(CDXCore* pEngine, CDivantaTheme* pTheme, const CWString& strName, CDXObject* pParent);

    const char16_t* GetTypeName() const override { return u"CDXObject"; }
    const CWString& GetName() const { return m_strName; }

    // The picture (copied); 0 without change while ending or closing, 0 with the picture gone
    // for no image.
    int SetImage(const VXPaintImage* pImage) override;
    int SetVideo(const char16_t* pszFile) override;
    int SetDrawSource(IDivantaEffectSource* pSource, int nParam) override;
    int StopDrawSource() override;
    // Starts the named effect toward the rectangle (names without regard to case).
    int Animate(const VXRect& rc, const char16_t* pszEffect, float fMs);
    int Animate(int nLeft, int nTop, int nRight, int nBottom, const char16_t* pszEffect, float fMs) override;
    // The exit effect, then the creator's reference goes; 0 when already ending.
    int End(const char16_t* pszEffect, float fMs) override;
    int SetKeepAspect(int bKeep) override;
    int SetAlpha(float fAlpha) override;

    bool IsEnding() const { return GetLifetime() >= 0.0F; }
    // A parent of other effect objects draws them (the engine's walk).
    void SetDrawsChildren(bool bDraws) { m_bDrawsChildren = bDraws; }
    // Places the quad at once.
    void SetRect(const VXRect& rc);
    // The quad as it stands (scale about its centre included).
    VXRect GetShownRect() const;
    // The alpha the picture is drawn with: 1 until an alpha is set.
    float GetShownAlpha() const;
    const VXPaintImage* GetPicture() const { return m_spPicture.get(); }

    // The picture into the DC at the quad, its alpha times dAlpha, the quad scaled by dScale
    // about ptCentre (a parent's depth); nothing below a hundredth of its size.
    void DrawFlat(HDC hdc, double dAlpha, double dScale, POINT ptCentre) const;

    int GetDrawStateKind() const override;
    int Draw(int nPass) override;
    int ThreadedUpdate(int nParameter, const std::atomic<BOOL>* pStop) override;

protected:
    ~CDXEffectObject() override;

private:
    void AnimateLocked(const VXRect& rc, const char16_t* pszEffect, float fMs);
    void RemoveMoves();
    void FadeOutFromHere(float fMs);
    bool InEngineScene() const;
    // The cube of a "3D Box", made on its first draw with the object's texture on its six faces.
    CDXMeshObject* GetCube();
    int DrawCube(int nPass);

    CDivantaTheme* const m_pTheme;
    const CWString m_strName;
    std::atomic<IDivantaEffectSource*> m_pSource{nullptr};
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<VXPaintImage> m_spPicture;
    CDXMeshObject* m_pCube = nullptr;
};

// The effect object's picture drawn by the list that shows it: the subtree's effect objects in
// order, each with the parent's alpha and depth.
void DrawDXEffectChildren(HDC hdc, CDXObject* pParent, double dAlpha, double dScale, POINT ptCentre);
