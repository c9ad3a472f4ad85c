/*
 * Keeps a tree of counted scene objects and carries time, drawing, picking, expiry and device
 * events down it. Removals change the child list and parent pointer under m_lock, then call
 * OnChildRemoved and Release with the lock free. Update moves the tree by scaled time and starts
 * the update that StartThreadedUpdate queued once the earlier one has ended. Render draws children
 * before their parent, and HitTestAt asks a child's subtree before the child, with a ray from the
 * camera found upward through the transform nodes.
 */
#include "ui/render3d/DXObject.h"

#include <algorithm>

#include "platform/render3d/RenderDevice.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXMirrorStack.h"
#include "ui/render3d/DXOverlay.h"
#include "ui/render3d/DXThreadedUpdate.h"
#include "ui/render3d/DXTransform.h"

std::atomic<int> CDXObject::s_nLive{0};

CDXObject::CDXObject(CDXCore* pEngine) : m_pEngine(pEngine)
{
    s_nLive.fetch_add(1);
}

CDXObject::~CDXObject()
{
    m_spUpdate.reset();
    // The derived part is gone by now, so the base OnChildRemoved runs here. For the transform
    // node this drops the list's reference; the one held by m_pTransformNode follows below.
    RemoveAllChildren();
    if (m_pTransformNode)
        m_pTransformNode->Release();
    s_nLive.fetch_sub(1);
}

void CDXObject::Release()
{
    // fetch_sub gives the count before the subtraction: 2 means another holder remains, 1 means
    // this was the last.
    if (m_nRefs.fetch_sub(1) > 1)
        return;
    // The update calls into the whole object: it ends before any part of it goes.
    StopThreadedUpdate();
    delete this;
}

void CDXObject::StopThreadedUpdate()
{
    if (!m_spUpdate)
        return;
    m_spUpdate->Next().reset();
    m_spUpdate.reset();
}

bool CDXObject::IsHeldByTransformNode() const
{
    return m_pTransformNode && m_pTransformNode->GetLifeTimer() > 0.0F;
}

bool CDXObject::IsExpired() const
{
    if (IsHeldByTransformNode())
        return false;
    // A negative lifetime means none. The comparison is strict: at lifetime 500 an age of 500
    // stays and 501 expires.
    return m_fLifetime >= 0.0F && m_fLifetime < GetAge();
}

CDXTransformNode* CDXObject::GetTransformNode()
{
    if (!m_pTransformNode) {
        m_pTransformNode = new CDXTransformNode(m_pEngine);
        // This reference belongs to m_pTransformNode and is given back in the destructor; AddChild
        // takes a second one for the list.
        m_pTransformNode->AddRef();
        AddChild(m_pTransformNode);
    }
    return m_pTransformNode;
}

namespace {

// The first transform node from the object up that answers, else the engine root's.
template <typename TFind>
auto FindUpward(const CDXObject* pObject, TFind find) -> decltype(find(static_cast<CDXTransformNode*>(nullptr), false))
{
    // Nodes on the way up are asked without creating, so one that has no camera or light set of
    // its own passes the question to the next parent.
    for (const CDXObject* p = pObject; p; p = p->GetParent())
        if (CDXTransformNode* pNode = p->FindTransformNode())
            if (auto* pFound = find(pNode, false))
                return pFound;
    CDXObject* pRoot = pObject && pObject->GetEngine() ? pObject->GetEngine()->GetRoot() : nullptr;
    return pRoot ? find(pRoot->GetTransformNode(), true) : nullptr;
}

} // namespace

CDXCamera* CDXObject::GetCamera(const CDXObject* pObject)
{
    return FindUpward(pObject, [](CDXTransformNode* pNode, bool bCreate) { return pNode->GetCamera(bCreate); });
}

CDXLightSet* CDXObject::GetLightSet(const CDXObject* pObject)
{
    return FindUpward(pObject, [](CDXTransformNode* pNode, bool bCreate) { return pNode->GetLightSet(bCreate); });
}

int CDXObject::OnInput(int nKind, int nValue, int nExtra)
{
    int nTaken = 0;
    // The call stands left of no short circuit: later children get the input even after one took
    // it. GetChild locks per index, so a handler may itself change the list without a deadlock.
    for (int i = 0; CDXObject* pChild = GetChild(i); ++i)
        nTaken |= pChild->OnInput(nKind, nValue, nExtra) != 0 ? 1 : 0;
    return nTaken;
}

int CDXObject::AddChild(CDXObject* pChild)
{
    // The list's reference is taken before the child becomes visible in it, so a removal on
    // another thread can't drop the last one in between.
    pChild->AddRef();
    if (m_pEngine)
        m_pEngine->NoteSceneChanged();
    std::lock_guard lock(m_lock);
    pChild->m_pParent = this;
    m_apChildren.push_back(pChild);
    return 1;
}

int CDXObject::RemoveChild(CDXObject* pChild)
{
    if (!pChild)
        return 0;
    {
        std::lock_guard lock(m_lock);
        const auto it = std::find(m_apChildren.begin(), m_apChildren.end(), pChild);
        if (it == m_apChildren.end())
            return 0;
        m_apChildren.erase(it);
        pChild->m_pParent = nullptr;
    }
    if (m_pEngine)
        m_pEngine->NoteSceneChanged();
    // Outside the lock, because std::mutex is not recursive and the hook or a destructor may come
    // back to this list. The list's reference, not yet released, keeps the child alive through the
    // hook.
    OnChildRemoved(pChild);
    pChild->Release();
    return 1;
}

void CDXObject::RemoveChildren(std::vector<CDXObject*> apChildren)
{
    std::sort(apChildren.begin(), apChildren.end());
    std::vector<CDXObject*> apRemoved;
    {
        std::lock_guard lock(m_lock);
        // One pass with a binary search instead of a RemoveChild for each, which would search and
        // shift the list every time. Pointers that are not in the list are ignored, and apRemoved
        // collects just those whose reference must be released.
        std::erase_if(m_apChildren, [&](CDXObject* pChild) {
            if (!std::binary_search(apChildren.begin(), apChildren.end(), pChild))
                return false;
            pChild->m_pParent = nullptr;
            apRemoved.push_back(pChild);
            return true;
        });
    }
    if (m_pEngine && !apRemoved.empty())
        m_pEngine->NoteSceneChanged();
    for (CDXObject* pChild : apRemoved) {
        OnChildRemoved(pChild);
        pChild->Release();
    }
}

int CDXObject::MoveChild(CDXObject* pChild, int nIndex)
{
    std::lock_guard lock(m_lock);
    const auto it = std::find(m_apChildren.begin(), m_apChildren.end(), pChild);
    if (it == m_apChildren.end() || m_apChildren.empty())
        return 0;
    const int nFrom = int(it - m_apChildren.begin());
    const int nTo = std::clamp(nIndex, 0, int(m_apChildren.size()) - 1);
    if (nFrom == nTo)
        return 0;
    m_apChildren.erase(it);
    // The index is the final position: in A B C D, moving A to 2 first leaves B C D, then gives B
    // C A D. The clamp to size - 1 equals the length after the erase, so the insert stays in
    // range.
    m_apChildren.insert(m_apChildren.begin() + nTo, pChild);
    return 1;
}

int CDXObject::RemoveAllChildren()
{
    // The lock is taken anew for each child, so the hook may use the list; children added
    // meanwhile are removed too.
    for (;;) {
        CDXObject* pChild = nullptr;
        {
            std::lock_guard lock(m_lock);
            if (m_apChildren.empty())
                return 1;
            pChild = m_apChildren.back();
            m_apChildren.pop_back();
            pChild->m_pParent = nullptr;
        }
        OnChildRemoved(pChild);
        pChild->Release();
    }
}

CDXObject* CDXObject::GetChild(int nIndex) const
{
    std::lock_guard lock(m_lock);
    return nIndex >= 0 && size_t(nIndex) < m_apChildren.size() ? m_apChildren[size_t(nIndex)] : nullptr;
}

CDXObject* CDXObject::GetWalkedChild(int nIndex) const
{
    if (const std::vector<CDXObject*>* pAwake = GetAwakeChildren())
        return nIndex >= 0 && size_t(nIndex) < pAwake->size() ? (*pAwake)[size_t(nIndex)] : nullptr;
    return GetChild(nIndex);
}

int CDXObject::GetChildCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_apChildren.size());
}

int CDXObject::Update(float fElapsedMs)
{
    // The object's own time scale does not touch its age, only its motion and its subtree. With 16
    // ms and a scale of 0.5 it ages 16 while its children get 8; with 0 they stand still and it
    // still ages.
    SetAge(GetAge() + fElapsedMs);
    const float fScaled = fElapsedMs * m_fTimeScale.load();
    // The start count keeps an update that has not been started from being taken for a finished
    // one.
    if (m_spUpdate && m_spUpdate->GetThreadState() <= 0 && m_spUpdate->GetStartCount() > 0) {
        // The queued update is moved out first, as the assignment below destroys the one that owns
        // it.
        std::unique_ptr<CDXThreadedUpdate> spNext = std::move(m_spUpdate->Next());
        m_spUpdate = std::move(spNext);
        if (m_spUpdate)
            m_spUpdate->Start();
    }
    for (int i = 0; CDXObject* pChild = GetWalkedChild(i); ++i)
        pChild->Update(fScaled);
    const SDXPose before = m_motion.GetPose();
    m_motion.Update(fScaled);
    const int nResult = Animate(fScaled);
    // A frame that shows nothing new is not drawn: the engine learns what still changes.
    if (m_pEngine && (m_fLifetime >= 0.0F || m_spUpdate || IsChangingByItself() || !before.IsNear(m_motion.GetPose())))
        m_pEngine->NoteSceneMoving();
    return nResult;
}

bool CDXObject::ApplyAlpha()
{
    CRenderDevice* pDevice = m_pEngine->IsInitialized() ? m_pEngine->GetDevice() : nullptr;
    const CDXMirrorStack* pMirrors = m_pEngine->GetMirrorStack();
    const float fStackAlpha = pMirrors ? pMirrors->GetAlpha() : 1.0F;
    if ((!m_motion.m_bAlphaInUse && fStackAlpha == 1.0F) || !pDevice)
        return false;
    const float fAlpha = fStackAlpha * m_motion.m_fAlpha;
    // The byte Direct3D's texture factor keeps.
    const int nAlpha = std::clamp(int(fAlpha * 255.0F), 0, 255);
    // The factor is cut to a whole byte step: 0.5 gives 127.5, kept as 127, so 127 / 255 or about
    // 0.498 is set.
    pDevice->SetAlphaFactor(float(nAlpha) / 255.0F);
    return true;
}

bool CDXObject::DrawsInPass(int nPass) const
{
    switch (nPass) {
    case 0:
        return (m_nPassFlags & kDXPassFirst) != 0;
    case 1:
        // Pass 1 comes on top of the object's other pass: flags 1 and 4 together draw in passes 0
        // and 1, while a plain child of such an object draws in 1 and 2.
        for (const CDXObject* p = this; p; p = p->m_pParent)
            if (p->m_nPassFlags & kDXPassInherited)
                return true;
        return false;
    case 3:
        return (m_nPassFlags & kDXPassLast) != 0;
    default:
        return (m_nPassFlags & (kDXPassFirst | kDXPassLast)) == 0;
    }
}

int CDXObject::Render(int nPass)
{
    // Returning here hides the whole subtree, as the children are reached from below.
    if (!m_bVisible)
        return 1;
    CDXMirrorStack* pMirrors = m_pEngine->GetMirrorStack();
    // Objects seen through one reflection share their draw states; another begins anew.
    m_pEngine->SelectDrawState(this, pMirrors ? pMirrors->GetDrawStateKey() : 0);
    // Remembered so that the Pop at the end matches the Push. The children are drawn in between
    // and so under this object's transform.
    const bool bPushed = pMirrors && m_pTransformNode;
    if (bPushed)
        pMirrors->Push(m_pTransformNode, nPass);
    if (m_bDrawsChildren)
        for (int i = 0; CDXObject* pChild = GetWalkedChild(i); ++i)
            pChild->Render(nPass);
    int nResult = 1;
    if (DrawsInPass(nPass)) {
        m_pEngine->SetBlending(nPass == 2 && (m_nPassFlags & kDXPassAdditive) != 0);
        nResult = Draw(nPass);
    }
    if (bPushed)
        pMirrors->Pop();
    return nResult;
}

CDXObject* CDXObject::HitTestPoint(int x, int y)
{
    SPickRay ray;
    ray.x = x;
    ray.y = y;
    // The null camera differs from the one found, so the first HitTestAt has to compute the origin
    // and direction that are still unset here.
    return HitTestAt(ray, nullptr);
}

CDXObject* CDXObject::HitTestAt(SPickRay& ray, const CDXCamera* pRayCamera)
{
    // A subtree seen through another camera gets a ray of its own.
    const CDXCamera* pCamera = GetCamera(this);
    const CDXOverlay* pOverlay = m_pEngine->GetOverlay();
    if (!pCamera || !pOverlay)
        return nullptr;
    SPickRay own = ray;
    // With the same camera the caller's ray is reused and ScreenRay's matrix inversion is saved;
    // otherwise the copy is filled, and the caller's ray stays as it was for the next siblings.
    SPickRay& used = pCamera == pRayCamera ? ray : own;
    if (pCamera != pRayCamera)
        pOverlay->ScreenRay(pCamera, ray.x, ray.y, &used.origin, &used.direction);
    for (int i = 0; CDXObject* pChild = GetWalkedChild(i); ++i) {
        // Descendants come before the child itself, and the first hit in list order wins;
        // distances are not compared.
        if (CDXObject* pHit = pChild->HitTestAt(used, pCamera))
            return pHit;
        if (pChild->HitTest(used.origin, used.direction) != 0)
            return pChild;
    }
    return nullptr;
}

CDXObject* CDXObject::HitTestCursor()
{
    POINT pt{};
    if (HWND hWnd = m_pEngine->GetWindow()) {
        GetCursorPos(&pt);
        ScreenToClient(hWnd, &pt);
    }
    return HitTestPoint(int(pt.x), int(pt.y));
}

void CDXObject::RemoveExpired()
{
    if (IsHeldByTransformNode())
        return;
    // The index stays after a removal because the next child slides into its place: with B of A B
    // C gone, C is at 1. An awake list must therefore lose the child in OnChildRemoved as well.
    for (int i = 0; CDXObject* pChild = GetWalkedChild(i);) {
        if (pChild->IsExpired() && RemoveChild(pChild))
            continue;
        pChild->RemoveExpired();
        ++i;
    }
}

void CDXObject::LostDeviceWalk()
{
    // Goes through GetChild, not GetWalkedChild: children at rest must hear of the device too.
    for (int i = 0; CDXObject* pChild = GetChild(i); ++i)
        pChild->LostDeviceWalk();
    OnLostDevice();
}

void CDXObject::ResetDeviceWalk()
{
    for (int i = 0; CDXObject* pChild = GetChild(i); ++i)
        pChild->ResetDeviceWalk();
    OnResetDevice();
}

int CDXObject::StartThreadedUpdate(int nParameter)
{
    if (m_fLifetime >= 0.0F || m_pEngine->IsTearingDown())
        return 0;
    auto spUpdate = std::make_unique<CDXThreadedUpdate>(this, m_pEngine, nParameter);
    if (m_spUpdate) {
        // Replaces an update already waiting: of three quick calls the first runs, the second is
        // dropped and the third waits. Update starts it when the running one has ended.
        m_spUpdate->Next() = std::move(spUpdate);
        m_spUpdate->SetStopFlag();
    } else {
        m_spUpdate = std::move(spUpdate);
        m_spUpdate->Start();
    }
    // Frames follow the update until it has run (Update notes the scene moving meanwhile).
    m_pEngine->RequestFrame();
    return 1;
}

void CDXObject::SetLifetime(float fMs)
{
    // Counted from the present age: 500 at age 2000 gives 2500. The floor of 0 keeps a large
    // negative value from turning into "no lifetime"; it expires the object instead.
    m_fLifetime = std::max(GetAge() + fMs, 0.0F);
}
