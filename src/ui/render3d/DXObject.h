#pragma once
// CDXObject: the base of everything in a 3D scene. Each object is reference counted (its
// creator holds one reference, a parent another), guards its children list with its own lock
// (held for single reads and writes only, never across a call into a child), and has a
// lifetime and an age, a time scale for its subtree, pass flags that choose its drawing passes
// and an optional threaded update that rebuilds it away from the drawing thread. The engine
// (CDXCore) walks the tree each frame: expiry sweep, update with the elapsed time, four passes.
// Subclasses give the drawing and the reactions through the virtual slots.
// Thread: the drawing thread walks and draws; children may be added and removed from any
// thread; ThreadedUpdate runs on the update's own thread while the time scale of 0 keeps the
// animation still.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/render3d/DXMath.h"
#include "ui/render3d/DXMotion.h"

class CDXCamera;
class CDXCore;
class CDXLightSet;
class CDXThreadedUpdate;
class CDXTransformNode;

// Pass flags: 1 draw in pass 1 (inherited by the subtree), 2 additive in pass 2, 4 pass 0
// instead of 2, 8 pass 3 instead of 2.
inline constexpr int kDXPassInherited = 1;
inline constexpr int kDXPassAdditive = 2;
inline constexpr int kDXPassFirst = 4;
inline constexpr int kDXPassLast = 8;
inline constexpr int kDXPassCount = 4;

// Input kinds of OnInput: the mouse's to the object under the cursor, the keys' (with the key
// code) to the root.
inline constexpr int kDXInputLeftDown = 0;
inline constexpr int kDXInputLeftUp = 1;
inline constexpr int kDXInputRightDown = 2;
inline constexpr int kDXInputRightUp = 3;
inline constexpr int kDXInputMouseMove = 4;
inline constexpr int kDXInputKeyDown = 5;
inline constexpr int kDXInputKeyUp = 6;

class CDXObject {
public:
    explicit CDXObject(CDXCore* pEngine);
    CDXObject(const CDXObject&) = delete;
    CDXObject& operator=(const CDXObject&) = delete;

    void AddRef() { m_nRefs.fetch_add(1); }
    // The last reference stops a threaded update, then deletes the object.
    void Release();
    int GetRefCount() const { return m_nRefs.load(); }

    virtual const char16_t* GetTypeName() const { return u"CDXObject"; }
    virtual bool IsExpired() const;
    // Passes the input to every child; 1 when one of them took it. Kinds: 0/1 left button
    // down/up, 2/3 right, 4 move, 5/6 key down/up (value: the key code).
    virtual int OnInput(int nKind, int nValue, int nExtra);
    // Non-zero when the world-space ray hits the object.
    virtual int HitTest(const D3DXVECTOR3& /*origin*/, const D3DXVECTOR3& /*direction*/) { return 0; }
    virtual int Animate(float /*fElapsedMs*/) { return 1; }
    // Whether the object will look different later by time alone, beyond what its motion shows
    // (its own fades, pending rebuilds); the update walk then tells the engine.
    virtual bool IsChangingByItself() const { return false; }
    // 0 none, 1 begin and end around each object, 2 and above shared by a run of one kind.
    virtual int GetDrawStateKind() const { return 1; }
    virtual int BeginDraw() { return 1; }
    virtual int EndDraw() { return 1; }
    virtual int Draw(int /*nPass*/) { return 1; }
    // Runs on the update's thread; it may poll pStop and give up.
    virtual int ThreadedUpdate(int /*nParameter*/, const std::atomic<BOOL>* /*pStop*/) { return 0; }
    virtual int OnLostDevice() { return 1; }
    virtual int OnResetDevice() { return 1; }

    int AddChild(CDXObject* pChild);
    int RemoveChild(CDXObject* pChild);
    // The index is clamped to the list; 1 when the child moved.
    int MoveChild(CDXObject* pChild, int nIndex);
    int RemoveAllChildren();
    // Null past the end.
    CDXObject* GetChild(int nIndex) const;
    int GetChildCount() const;
    CDXObject* GetParent() const { return m_pParent; }

    // Made on first use, with the same engine, as a child.
    CDXTransformNode* GetTransformNode();
    // Null until GetTransformNode made it.
    CDXTransformNode* FindTransformNode() const { return m_pTransformNode; }
    // From the object up through its parents, the first transform node's camera (or light
    // set); without one, the engine root's (made when missing). Null without a root.
    static CDXCamera* GetCamera(const CDXObject* pObject);
    static CDXLightSet* GetLightSet(const CDXObject* pObject);

    // The first descendant, depth first, that the picking ray under the render-target pixel
    // hits (the object itself is not asked); null for none.
    CDXObject* HitTestPoint(int x, int y);
    // HitTestPoint at the cursor in the engine window's client area ((0, 0) without a window).
    CDXObject* HitTestCursor();

    // Tree walks.
    int Update(float fElapsedMs);
    int Render(int nPass);
    void RemoveExpired();
    void LostDeviceWalk();
    void ResetDeviceWalk();
    // Whether the object draws in the pass, by its own flags and its ancestors' flag 1.
    bool DrawsInPass(int nPass) const;

    // 0 with a lifetime or while the engine tears down; else the update runs now, or after
    // the running one, which is told to stop (a queued one is replaced).
    int StartThreadedUpdate(int nParameter);
    bool HasThreadedUpdate() const { return m_spUpdate != nullptr; }

    // Lifetime = age + ms, not below 0.
    void SetLifetime(float fMs);
    float GetLifetime() const { return m_fLifetime; }
    // The age is read by the object's threaded update while the engine's thread ages it.
    float GetAge() const { return m_fAge.load(std::memory_order_relaxed); }
    void SetAge(float fAge) { m_fAge.store(fAge, std::memory_order_relaxed); }
    float GetTimeScale() const { return m_fTimeScale.load(); }
    void SetTimeScale(float fScale) { m_fTimeScale.store(fScale); }
    int GetPassFlags() const { return m_nPassFlags; }
    void SetPassFlags(int nFlags) { m_nPassFlags = nFlags; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    CDXCore* GetEngine() const { return m_pEngine; }
    CDXMotion& GetMotion() { return m_motion; }
    const CDXMotion& GetMotion() const { return m_motion; }
    // While the motion's alpha is in use, the texture's alpha times it for the next draws;
    // false when nothing was set (the caller then has nothing to give back).
    bool ApplyAlpha();

    // Scene objects alive in the process.
    static int GetLiveCount() { return s_nLive.load(); }

protected:
    virtual ~CDXObject();
    // The children the frame's walks (expiry, update, drawing, picking) visit, in order; null
    // for all of them. An object of many children mostly at rest (the wall's tiles) names the
    // others only, keeps the list on the drawing thread, and lets the rest keep still: a child
    // left out neither ages nor moves nor draws.
    virtual const std::vector<CDXObject*>* GetAwakeChildren() const { return nullptr; }
    // A child left the list (on the thread that removed it).
    virtual void OnChildRemoved(CDXObject* /*pChild*/) {}
    // Removes those children in one pass over the list.
    void RemoveChildren(std::vector<CDXObject*> apChildren);
    // The root and the groups draw their children.
    bool m_bDrawsChildren = false;

private:
    // The walks' child at the index: an awake one when the object names them; null past the end.
    CDXObject* GetWalkedChild(int nIndex) const;
    void StopThreadedUpdate();
    // Whether a running life timer keeps the object and everything below it.
    bool IsHeldByTransformNode() const;
    struct SPickRay {
        int x = 0;
        int y = 0;
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
    };
    CDXObject* HitTestAt(SPickRay& ray, const CDXCamera* pRayCamera);

    std::atomic<int> m_nRefs{0};
    CDXCore* const m_pEngine;
    CDXMotion m_motion;
    mutable std::mutex m_lock;
    float m_fLifetime = -1.0F;
    CDXObject* m_pParent = nullptr;
    bool m_bVisible = true;
    std::vector<CDXObject*> m_apChildren;
    int m_nPassFlags = 0;
    std::atomic<float> m_fTimeScale{1.0F};
    std::atomic<float> m_fAge{0.0F};
    std::unique_ptr<CDXThreadedUpdate> m_spUpdate;
    // Also a child; this reference keeps it from being swept while the object points to it.
    CDXTransformNode* m_pTransformNode = nullptr;

    static std::atomic<int> s_nLive;
};

// The root of a scene: draws its children.
class CDXSceneRoot final : public CDXObject {
public:
    explicit CDXSceneRoot(CDXCore* pEngine) : CDXObject(pEngine) { m_bDrawsChildren = true; }
};

// A counted reference to a scene object.
class CDXObjectRef {
public:
    CDXObjectRef() = default;
    explicit CDXObjectRef(CDXObject* pObject) : m_pObject(pObject)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    CDXObjectRef(const CDXObjectRef&) = delete;
    CDXObjectRef& operator=(const CDXObjectRef&) = delete;
    ~CDXObjectRef() { Reset(); }
    void Reset() { Set(nullptr); }
    // Holds this object instead (a reference of its own).
    void Set(CDXObject* pObject)
    {
        if (pObject)
            pObject->AddRef();
        if (m_pObject)
            m_pObject->Release();
        m_pObject = pObject;
    }
    CDXObject* Get() const { return m_pObject; }
    CDXObject* operator->() const { return m_pObject; }

private:
    CDXObject* m_pObject = nullptr;
};
