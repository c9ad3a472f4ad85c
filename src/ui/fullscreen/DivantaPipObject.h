#pragma once
// CDivantaPipObject: the file of the details screen as a picture standing in the interface's
// 3D scene: a thin slab carrying the file's picture on its front and back, turned a little
// towards the viewer and mirrored in a floor below it. It places itself so that, seen through
// its camera, it fills the rectangle the details screen gives it, and glides there when that
// rectangle changes. A new file first shows a 400 x 400 reduction, and a second later the
// picture at up to 2048 x 2048. When the file is the video the current zone plays, the slab
// turns to face the viewer and fades away, and the zone's video takes its inner rectangle
// (CDivantaWnd::PlaceDisplayWindow) once the slab has nearly gone.
//
// Rulings:
// - The slab has a camera of its own that stands still, so the scene's wandering camera does
//   not carry it off its rectangle.
// - The rebuild (on the update's thread) only marks the placement due; the placement itself
//   runs at the next frame on the drawing thread, where the motion belongs.
// - The file becoming the playing video, or ceasing to be, while it is shown switches between
//   the two cases at the next frame, as a new file would.
// Thread: ShowCurrent and Hide on the UI thread, which also draws; the rebuild on the update's
// own thread; the fields the two share under the object's lock.

#include <atomic>
#include <memory>
#include <mutex>

#include "core/Random.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/render3d/DXMeshObject.h"

class CDivantaDetailsScreen;
class CDivantaTheme;
class CDXCamera;

inline constexpr int kDivantaPipThumbnailSize = 400;
inline constexpr int kDivantaPipFullSize = 2048;
inline constexpr float kDivantaPipFullPictureDelayMs = 1000.0F;

class CDivantaPipObject final : public CDXMeshObject {
public:
    CDivantaPipObject(CDXCore* pEngine, CDivantaTheme* pTheme, CDivantaDetailsScreen* pDetails);

    const char16_t* GetTypeName() const override { return u"CDivantaPipObject"; }

    // Takes the rectangle when given and shows the details screen's first file.
    void ShowCurrent(const VXRect* pRect);
    // Fades out and expires.
    void Hide();

    int Animate(float fElapsedMs) override;
    // A placement or a rebuild of the picture is due.
    bool IsChangingByItself() const override;
    // 1 loads the file's own picture, 0 its reduction.
    int ThreadedUpdate(int nFull, const std::atomic<BOOL>* pStop) override;

    int GetFileKey() const;
    float GetAspectRatio() const;
    // The part of the target rectangle the picture takes.
    VXRect GetPictureRect() const;
    // The picture rectangle less the list's margins: where the video goes.
    VXRect GetInnerRect() const;
    bool IsShowingVideo() const;
    // The video's black backdrop in the scene; null while no video is shown.
    CDXObject* GetVideoFade() const;
    // How many pictures the slab has taken, and the size of the last.
    int GetPictureCount() const;
    SIZE GetPictureSize() const;
    CDXCamera* GetOwnCamera() const;

protected:
    ~CDivantaPipObject() override;

private:
    void Rebuild(int nFull);
    // The video case when the file is the playing video, else the picture case.
    void ChooseCaseLocked();
    // The file is the current zone's playing video and the layout keeps no room of its own
    // for video.
    bool WantsVideoLocked() const;
    bool HasVideoRegion() const;
    void PlaceLocked();
    // The black backdrop of the video: it fades in under the inner rectangle while the video
    // is shown, and out when it is not.
    void PlaceVideoFadeLocked();
    void ReleaseVideoFadeLocked();
    // The world point at the slab's depth under a render-target pixel.
    D3DXVECTOR3 WorldAt(int x, int y) const;

    CDivantaTheme* m_pTheme;
    CDivantaDetailsScreen* m_pDetails;
    mutable std::mutex m_lock;
    CDXObjectRef m_front;
    CDXObjectRef m_back;
    CDXObjectRef m_edge;
    CDXObjectRef m_videoFade;
    CMediaInfoArray m_file;
    int m_nFileKey = -1;
    VXRect m_rcTarget;
    VXRect m_rcPicture;
    VXRect m_rcInner;
    float m_fHalfWidth = 10.0F;
    float m_fScale = 0.75F;
    bool m_bFirstPlacement = true;
    float m_fRebuildAtMs = -1.0F;
    float m_fAspect = 1.0F;
    bool m_bPlacementDue = false;
    bool m_bShowingVideo = false;
    int m_nPictures = 0;
    SIZE m_sizePicture{0, 0};
    CRandom m_random;
};
