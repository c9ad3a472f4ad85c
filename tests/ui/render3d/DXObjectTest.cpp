#include "ui/render3d/DXObject.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "ui/framework/Wnd.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXThreadedUpdate.h"

namespace {

// Records the passes it draws in and the draw states it gets.
class CRecordingObject final : public CDXObject {
public:
    explicit CRecordingObject(CDXCore* pEngine, int nKind = 1) : CDXObject(pEngine), m_nKind(nKind) {}
    int GetDrawStateKind() const override { return m_nKind; }
    int BeginDraw() override
    {
        ++m_nBegins;
        return 1;
    }
    int Draw(int nPass) override
    {
        m_anPasses.push_back(nPass);
        return 1;
    }
    void DrawChildren() { m_bDrawsChildren = true; }

    const int m_nKind;
    int m_nBegins = 0;
    std::vector<int> m_anPasses;
};

// A counted object for the duration of a test.
template <typename TObject>
class CHeld {
public:
    template <typename... TArgs>
    explicit CHeld(TArgs&&... args) : m_pObject(new TObject(std::forward<TArgs>(args)...))
    {
        m_ref.Set(m_pObject);
    }
    TObject* operator->() const { return m_pObject; }
    TObject* Get() const { return m_pObject; }

private:
    TObject* m_pObject;
    CDXObjectRef m_ref;
};

using DXObjectTest = CHalvoraTest;

TEST_F(DXObjectTest, ChildrenMoveAndGoWithTheirReferences)
{
    CDXCore engine;
    const int nLive = CDXObject::GetLiveCount();
    {
        CHeld<CRecordingObject> parent(&engine);
        std::vector<CDXObject*> apChildren;
        for (int i = 0; i < 3; ++i) {
            apChildren.push_back(new CRecordingObject(&engine));
            parent->AddChild(apChildren.back());
        }
        EXPECT_EQ(parent.Get(), apChildren[0]->GetParent());
        EXPECT_EQ(1, parent->MoveChild(apChildren[0], 99)) << "clamped to the last place";
        EXPECT_EQ(apChildren[0], parent->GetChild(2));
        EXPECT_EQ(apChildren[1], parent->GetChild(0));
        EXPECT_EQ(0, parent->MoveChild(apChildren[0], 2)) << "already there";
        EXPECT_EQ(nullptr, parent->GetChild(3));
        EXPECT_EQ(0, parent->RemoveChild(nullptr));
        EXPECT_EQ(1, parent->RemoveChild(apChildren[1])) << "its last reference: it goes";
        EXPECT_EQ(nLive + 3, CDXObject::GetLiveCount());
        EXPECT_EQ(2, parent->GetChildCount());
    }
    EXPECT_EQ(nLive, CDXObject::GetLiveCount()) << "the parent took its children with it";
}

// Lifetime against age, SetLifetime never below 0, and a sweep that takes adjacent expired
// children and looks into the others.
TEST_F(DXObjectTest, ExpiredChildrenAreSweptAway)
{
    CDXCore engine;
    CHeld<CRecordingObject> object(&engine);
    object->SetLifetime(500);
    object->SetAge(500);
    EXPECT_FALSE(object->IsExpired());
    object->SetAge(501);
    EXPECT_TRUE(object->IsExpired());
    object->SetAge(50);
    object->SetLifetime(-100);
    EXPECT_EQ(0.0F, object->GetLifetime());
    EXPECT_TRUE(object->IsExpired());

    CHeld<CRecordingObject> root(&engine);
    auto* pKept = new CRecordingObject(&engine);
    root->AddChild(pKept);
    for (int i = 0; i < 2; ++i) {
        auto* pGone = new CRecordingObject(&engine);
        pGone->SetLifetime(10);
        root->AddChild(pGone);
    }
    auto* pGrandchild = new CRecordingObject(&engine);
    pGrandchild->SetLifetime(10);
    pKept->AddChild(pGrandchild);
    root->Update(11);
    root->RemoveExpired();
    EXPECT_EQ(1, root->GetChildCount()) << "both expired neighbours";
    EXPECT_EQ(0, pKept->GetChildCount()) << "swept below the kept child too";
}

// Time scale reaches the subtree; an object with a lifetime refuses threaded updates.
TEST_F(DXObjectTest, TheTimeScaleReachesTheSubtree)
{
    CDXCore engine;
    CHeld<CRecordingObject> root(&engine);
    auto* pChild = new CRecordingObject(&engine);
    root->AddChild(pChild);
    root->SetTimeScale(0.5F);
    root->Update(100);
    EXPECT_EQ(100.0F, root->GetAge());
    EXPECT_EQ(50.0F, pChild->GetAge());
    pChild->SetLifetime(1000);
    EXPECT_EQ(0, pChild->StartThreadedUpdate(0));
}

// The update walk tells the engine while anything in the scene still changes: a fade on its
// way, a lifetime running; a scene at rest, or one whose fade has ended, tells nothing.
TEST_F(DXObjectTest, TheUpdateTellsTheEngineWhileSomethingMoves)
{
    CDXCore engine;
    CHeld<CRecordingObject> root(&engine);
    auto* pFading = new CRecordingObject(&engine);
    root->AddChild(pFading);
    root->Update(16);
    EXPECT_FALSE(engine.TakeSceneMoving()) << "nothing moves yet";

    pFading->GetMotion().m_fAlpha = 0.0F;
    pFading->GetMotion().AddBehaviour(std::make_unique<CDXAlphaRampBehaviour>(0.0F, 1.0F, 100.0F, 1, true));
    root->Update(16);
    EXPECT_TRUE(engine.TakeSceneMoving()) << "the fade runs";
    EXPECT_FALSE(engine.TakeSceneMoving()) << "the note is taken once";
    for (int i = 0; i < 10; ++i)
        root->Update(16);
    (void)engine.TakeSceneMoving();
    root->Update(16);
    EXPECT_FALSE(engine.TakeSceneMoving()) << "the fade has ended";

    auto* pLeaving = new CRecordingObject(&engine);
    pLeaving->SetLifetime(50);
    root->AddChild(pLeaving);
    root->Update(16);
    EXPECT_TRUE(engine.TakeSceneMoving()) << "its lifetime runs out by time alone";
    root->Update(50);
    root->RemoveExpired();
    (void)engine.TakeSceneMoving();
    root->Update(16);
    EXPECT_FALSE(engine.TakeSceneMoving()) << "the object has gone";
}

class DXObjectRenderTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(VXWnd::Create(&m_host, 0, u"Halvora 3D Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true,
                                  true, VXRect(0, 0, 32, 32), VXWndRef()));
    }
    void TearDown() override
    {
        m_host.Destroy();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    class CHostWnd final : public VXWnd {};
    CHostWnd m_host;
};

// Pass flags choose the passes: none -> 2; 4|8 -> 0 and 3; a child of an object with flag 1
// -> 1 and 2. Children draw before their parent; kind 1 begins for each object, a run of one
// higher kind shares one begin.
TEST_F(DXObjectRenderTest, PassFlagsChooseThePasses)
{
    CDXCore engine;
    engine.SetScene(kDXBackgroundScene);
    ASSERT_EQ(1, engine.Initialize(m_host.GetHwnd()));
    CDXObject* pRoot = engine.GetRoot();
    ASSERT_NE(nullptr, pRoot);
    auto* pPlain = new CRecordingObject(&engine);
    auto* pEnds = new CRecordingObject(&engine);
    pEnds->SetPassFlags(kDXPassFirst | kDXPassLast);
    auto* pGroup = new CRecordingObject(&engine);
    pGroup->DrawChildren();
    pGroup->SetPassFlags(kDXPassInherited);
    auto* pInGroup = new CRecordingObject(&engine);
    pGroup->AddChild(pInGroup);
    auto* pShared1 = new CRecordingObject(&engine, 2);
    auto* pShared2 = new CRecordingObject(&engine, 2);
    for (CDXObject* p : std::initializer_list<CDXObject*>{pPlain, pEnds, pGroup, pShared1, pShared2})
        pRoot->AddChild(p);
    ASSERT_EQ(1, engine.Render());
    EXPECT_EQ(std::vector<int>{2}, pPlain->m_anPasses);
    EXPECT_EQ((std::vector<int>{0, 3}), pEnds->m_anPasses);
    EXPECT_EQ((std::vector<int>{1, 2}), pInGroup->m_anPasses);
    EXPECT_EQ((std::vector<int>{1, 2}), pGroup->m_anPasses);
    EXPECT_EQ(4, pPlain->m_nBegins) << "kind 1: every pass";
    EXPECT_EQ(4, pShared1->m_nBegins);
    EXPECT_EQ(0, pShared2->m_nBegins) << "the run's begin stands for it";
    pPlain->SetVisible(false);
    ASSERT_EQ(1, engine.Render());
    EXPECT_EQ(std::vector<int>{2}, pPlain->m_anPasses) << "hidden: not drawn";
}

// An object whose update waits at a gate the test opens, and counts the updates that overlap.
class CGatedObject final : public CDXObject {
public:
    explicit CGatedObject(CDXCore* pEngine) : CDXObject(pEngine) {}
    int ThreadedUpdate(int nParameter, const std::atomic<BOOL>* pStop) override
    {
        std::unique_lock lock(m_lock);
        m_anStarted.push_back(nParameter);
        m_cv.notify_all();
        // The stop flag rings no bell here: look at it while waiting for the gate.
        while (!m_bOpen && !pStop->load())
            m_cv.wait_for(lock, std::chrono::milliseconds(5));
        m_anStopped.push_back(pStop->load() ? nParameter : 0);
        m_anDone.push_back(nParameter);
        m_cv.notify_all();
        return 1;
    }
    bool WaitForStarts(size_t nCount)
    {
        std::unique_lock lock(m_lock);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_anStarted.size() >= nCount; });
    }
    bool WaitForDone(size_t nCount)
    {
        std::unique_lock lock(m_lock);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_anDone.size() >= nCount; });
    }
    void Open()
    {
        std::lock_guard lock(m_lock);
        m_bOpen = true;
        m_cv.notify_all();
    }
    std::vector<int> Started()
    {
        std::lock_guard lock(m_lock);
        return m_anStarted;
    }
    std::vector<int> Stopped()
    {
        std::lock_guard lock(m_lock);
        return m_anStopped;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_bOpen = false;
    std::vector<int> m_anStarted;
    std::vector<int> m_anStopped;
    std::vector<int> m_anDone;
};

using DXThreadedUpdateThreadTest = CHalvoraTest;

// A second update stops the running one and runs after it; a third replaces the queued second;
// the object stays frozen until an update has run; the engine counts the running ones.
TEST_F(DXThreadedUpdateThreadTest, ASecondUpdateStopsTheFirstAndAThirdReplacesTheSecond)
{
    CDXCore engine;
    CHeld<CGatedObject> object(&engine);
    ASSERT_EQ(1, object->StartThreadedUpdate(1));
    EXPECT_EQ(0.0F, object->GetTimeScale()) << "frozen while it waits";
    ASSERT_TRUE(object->WaitForStarts(1));
    EXPECT_EQ(1, engine.BusyCounter().load());
    ASSERT_EQ(1, object->StartThreadedUpdate(2));
    ASSERT_EQ(1, object->StartThreadedUpdate(3));
    ASSERT_TRUE(object->WaitForDone(1));
    object->Open();
    // The drawing thread's frames hand over to the queued update.
    ASSERT_TRUE(WaitUntil([&] {
        object->Update(0);
        return object->Started().size() == 2 && engine.BusyCounter().load() == 0 && object->GetTimeScale() == 1.0F;
    }));
    EXPECT_EQ((std::vector<int>{1, 3}), object->Started()) << "the third replaced the queued second";
    EXPECT_EQ(1, object->Stopped().front()) << "the first was told to stop";
    EXPECT_EQ(1.0F, object->GetTimeScale());
    engine.ClearScene();
    EXPECT_EQ(0, object->StartThreadedUpdate(4)) << "not while the engine tears down";
}

} // namespace
