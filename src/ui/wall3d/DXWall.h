#pragma once
// The 3D wall: library files as picture tiles three high in as many columns as needed, the
// camera gliding along them. An all-audio list gives one tile per album ("AlbumKey()"), any
// other one tile per file. CDXWallController owns the camera rig, the tile panel, floating
// captions and the wall's file list; a click opens a tile (an album turns over to show a card
// of "Play All", "Cancel" and its tracks) and the card's rows play through command 30016.
// Tiles are textured by distance (64, 400 or 2048 pixels square): the panel asks the
// thumbnail cache on the drawing thread, its build pool makes the pixels, and the next frame
// puts them on the tile.
// Thread: the drawing thread (the UI thread).

#include <memory>
#include <vector>

#include "core/Random.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/MessageWnd.h"
#include "ui/render3d/DXMeshObject.h"
#include "ui/wall3d/DXWallBuildPool.h"

class CDXCamera;
class CDXCaptionList;
class CDXTextureObject;
class CDXWallController;
class CDXWallPanel;
class CThumbnailCache;
class CVXImage;
class VXHiddenWnd;

inline constexpr float kDXWallTileStep = 1.6F;
inline constexpr float kDXWallMiddleRowY = 2.6F;
inline constexpr float kDXWallFarZ = -24.0F;
inline constexpr float kDXWallNearZ = -8.0F;
// A lean this small no longer shows: the camera rests.
inline constexpr float kDXWallLeanRest = 0.02F;
inline constexpr int kDXWallLastCardRow = 16;
inline constexpr int kDXWallCardSize = 512;
// The draw-state kind the tiles share (the engine's own kinds are 0 to 2).
inline constexpr int kDXWallTileDrawState = 3;

// Where tile n stands: filled column by column, top to bottom.
D3DXVECTOR3 DXWallGridPosition(int nTile);
// The texture side of a detail level (0 for none).
int DXWallTextureSize(int nLevel);
// The detail level of a tile at that distance (-1: off screen).
int DXWallDetailLevel(float fDistance);
// The wall's text font of that pixel height (the caller deletes it).
HFONT CreateWallFont(int nHeight, bool bBold);
// The picture fitted into a square of the side (enlarged when smaller), as 0xAARRGGBB pixels;
// empty when it cannot be read.
std::vector<uint32_t> FitPicturePixels(CVXImage& picture, int nSize, int* pnWidth, int* pnHeight);

class CDXCarouselMesh final : public CDXMeshObject {
public:
    CDXCarouselMesh(CDXCore* pEngine, CDXWallPanel* pPanel, int nTileIndex);

    const char16_t* GetTypeName() const override { return u"CDXCarouselMesh"; }

    int GetTileIndex() const { return m_nTileIndex; }
    const CWString& GetCaption() const { return m_strCaption; }
    void SetCaption(const CWString& strCaption) { m_strCaption = strCaption; }
    int GetFileKey() const { return m_nFileKey; }
    void SetFileKey(int nKey) { m_nFileKey = nKey; }
    const CMediaInfoArray* GetAlbumFiles() const { return m_spAlbumFiles.get(); }
    void SetAlbumFiles(std::unique_ptr<CMediaInfoArray> spFiles) { m_spAlbumFiles = std::move(spFiles); }
    // The album's first file, else the tile's own.
    int GetPictureKey() const;
    int GetDetailLevel() const { return m_nDetailLevel; }
    void SetDetailLevel(int nLevel) { m_nDetailLevel = nLevel; }
    int GetHoveredRow() const { return m_nHoveredRow; }
    // Clamped to 0..16; the card is drawn again when it changed.
    void MoveHoveredRow(int nDelta);
    bool IsCardShown() const { return m_bCardShown; }
    const std::vector<RECT>& GetCardRows() const { return m_aCardRows; }
    // Which way the scale ramp runs: 1 grown (focused), 0 back.
    int GetScaleDirection() const { return m_nScaleDirection; }
    void SetScaleDirection(int nDirection) { m_nScaleDirection = nDirection; }

    // A finished build of the current level: the box on first use, its picture on the front.
    void ApplyBuild(const SDXTileBuild& build);

    void ShowCard(bool bShown);
    void DrawCard();
    // The row under the point of the frame, hovered.
    void HoverCard(POINT pt);
    // The card row's play request (or nothing for "Cancel"); the caption floats.
    void ActivateRow();

    // Off screen and still: the frames' walks may leave it be.
    bool IsAtRest() const;

    // The tiles drawn one after another share the lights and the plain material.
    int GetDrawStateKind() const override { return kDXWallTileDrawState; }
    int BeginDraw() override;
    int EndDraw() override;
    int Draw(int nPass) override;

private:
    ~CDXCarouselMesh() override;
    // The card point of a frame point: its texel on the mesh, or (-1, -1).
    POINT CardPointAt(POINT pt) const;

    CDXWallPanel* const m_pPanel;
    const int m_nTileIndex;
    int m_nFileKey = -1;
    std::unique_ptr<CMediaInfoArray> m_spAlbumFiles;
    CWString m_strCaption;
    int m_nDetailLevel = 0;
    int m_nHoveredRow = 0;
    bool m_bCardShown = false;
    int m_nScaleDirection = -1;
    std::vector<RECT> m_aCardRows;
    D3DMATERIAL9 m_savedMaterial;
};

class CDXWallCamera final : public CDXObject {
public:
    CDXWallCamera(CDXCore* pEngine, CDXWallController* pController);

    // A positive delta zooms in (z x 0.85), else out (x 1.15), within -32 .. -5.
    void Zoom(int nDelta);
    void Slide(float dx, float dy);
    void FocusTile(const CDXCarouselMesh* pTile, float fDistance);
    void MoveTo();
    D3DXVECTOR3& Target() { return m_target; }
    const CDXMotion& GetEye() const { return m_eye; }

    int Animate(float fElapsedMs) override;

private:
    CDXWallController* const m_pController;
    D3DXVECTOR3 m_target{0.0F, kDXWallMiddleRowY, kDXWallFarZ};
    CDXMotion m_eye;
    float m_fLeanX = 0.0F;
    float m_fLeanY = 0.0F;
};

// The panel's children are its tiles. Its frames walk only those that may be on screen or move
// (GetAwakeChildren); every other tile waits hidden at its grid place.
class CDXWallPanel final : public CDXObject {
public:
    CDXWallPanel(CDXCore* pEngine, CDXWallController* pController);

    // The old tiles glide away and expire; new ones by album or by file.
    void Populate();
    int GetTileCount() const { return m_nTileCount; }
    bool IsAlbumMode() const { return m_bAlbumMode; }
    float GetLargestX() const { return m_fLargestX; }
    CDXWallController* GetController() const { return m_pController; }
    // The tiles that are not leaving, in wall order.
    const std::vector<CDXCarouselMesh*>& GetTiles() const { return m_apTiles; }
    // The children the frames walk: the tiles on screen or moving (see Layout).
    int GetAwakeCount() const { return int(m_apAwake.size()); }
    CDXCarouselMesh* GetTile(int nIndex) const;
    // Null while the engine has no window to report to.
    CThumbnailCache* GetThumbnails();
    // The file's thumbnail at that size as a copy of its own, or null (then queued).
    std::unique_ptr<CVXImage> GetPicture(int nFileKey, int nTileIndex, int nSize);
    // A thumbnail came: the tile builds again.
    void OnThumbnailReady(int nTileIndex);
    CDXWallBuildPool& GetBuilds() { return m_builds; }
    // The pool's finished builds onto their tiles (each frame, before the layout).
    void ApplyFinishedBuilds();

    int Animate(float fElapsedMs) override;

protected:
    const std::vector<CDXObject*>* GetAwakeChildren() const override { return &m_apAwake; }
    void OnChildRemoved(CDXObject* pChild) override;

private:
    ~CDXWallPanel() override;
    // A new tile at its grid place, at the wall's end.
    void AddTile(CDXCarouselMesh* pTile);
    void SendAway(CDXCarouselMesh* pTile);
    // The tiles that may be on screen, by the camera: the first and the last index.
    bool ViewedTiles(int* pnFirst, int* pnLast) const;
    void Layout();
    void LayOutTile(CDXCarouselMesh* pTile, int n, const CDXCamera* pCamera, CDXCarouselMesh* pOpen,
                    CDXCarouselMesh* pFocus);
    // The tiles sent away while at rest leave the panel together once their time is up.
    void RemoveLeftTiles();
    // A new build at the tile's level, with its picture asked for here.
    void Rebuild(CDXCarouselMesh* pTile);

    CDXWallController* const m_pController;
    // The tiles not leaving, in wall order (the index is the tile index).
    std::vector<CDXCarouselMesh*> m_apTiles;
    // Leaving tiles that move, then the tiles laid out that draw or move, in child order.
    std::vector<CDXObject*> m_apLeaving;
    std::vector<CDXObject*> m_apAwake;
    // Tiles sent away at rest (a reference of each held here) and the panel's age they go at.
    struct SLeftTiles {
        float fExpiry = 0.0F;
        std::vector<CDXObject*> apTiles;
    };
    std::vector<SLeftTiles> m_aLeft;
    CDXWallBuildPool m_builds;
    VXWndPtr<VXHiddenWnd> m_spNotify;
    std::unique_ptr<CThumbnailCache> m_spThumbnails;
    int m_nTileCount = 0;
    float m_fLargestX = 0.0F;
    float m_fLargestY = 0.0F;
    bool m_bAlbumMode = false;
    CRandom m_random;
};

class CDXWallController final : public CDXObject {
public:
    explicit CDXWallController(CDXCore* pEngine);

    const CMediaInfoArray& GetFiles() const { return m_files; }
    // A copy of the list (with its library) for the next Populate.
    void SetFiles(const CMediaInfoArray& files) { m_files = files; }
    CDXWallPanel* GetPanel() const { return m_pPanel; }
    CDXWallCamera* GetCameraRig() const { return m_pCamera; }
    CDXCaptionList* GetCaptions() const { return m_pCaptions; }
    CDXTextureObject* GetPlainTexture() const { return m_pPlainTexture; }
    CDXCarouselMesh* GetSelectedTile() const { return m_pSelected; }
    CDXCarouselMesh* GetOpenCardTile() const { return m_pOpenCard; }

    void Populate();
    void Click(CDXObject* pObject);
    void CloseCard();
    void Hover(POINT pt);
    // 1 when the selection moved.
    int MoveSelection(int dx, int dy);
    // 1 when the key was handled.
    int OnKey(UINT nKey);
    // The tile's caption floats for that long.
    void ShowCaption(const CDXCarouselMesh* pTile, float fDurationMs, int nFadeIn, int nLayout);
    // The timers, from the age: camera to the near distance; a play's pause; the card.
    void SetRestartTimer(float fMs) { m_fRestartTime = GetAge() + fMs; }
    void SetZoomInTimer(float fMs) { m_fZoomInTime = GetAge() + fMs; }

    int Animate(float fElapsedMs) override;
    // A timer still to come changes the wall by time alone: a window that draws only on change
    // keeps drawing until it has acted.
    bool IsChangingByItself() const override
    {
        return m_fZoomInTime >= 0.0F || m_fRestartTime >= 0.0F || m_fCardOpenTime >= 0.0F;
    }

private:
    ~CDXWallController() override;

    CDXWallPanel* m_pPanel = nullptr;
    CDXWallCamera* m_pCamera = nullptr;
    CDXCaptionList* m_pCaptions = nullptr;
    CDXTextureObject* m_pPlainTexture = nullptr;
    float m_fZoomInTime = -1.0F;
    float m_fRestartTime = -1.0F;
    float m_fCardOpenTime = -1.0F;
    CDXCarouselMesh* m_pSelected = nullptr;
    CDXCarouselMesh* m_pOpenCard = nullptr;
    CMediaInfoArray m_files;
    POINT m_ptLastHover{-1, -1};
};
