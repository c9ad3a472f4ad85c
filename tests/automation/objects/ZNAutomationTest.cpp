// The automation root without a running program: its identity, the notification-to-event
// table, delivery to sinks when one of them fails, and the class information.

#include <string>
#include <vector>

#include "automation/client/AutomationCommandLine.h"
#include "automation/objects/ZNAutomation.h"
#include "support/HalvoraTest.h"

namespace {

// A sink that records the events it receives, or fails every call.
class CRecordingSink final : public CComObject<IDispatch> {
public:
    // The given answer is returned from Invoke alone, and the default makes a sink that succeeds.
    explicit CRecordingSink(HRESULT hrAnswer = S_OK) : m_hrAnswer(hrAnswer) {}

    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Writes an event as its id and arguments joined by bars, such as "1|a|b". It is recorded
    // before the answer goes back, so a failing sink also shows what reached it.
    HRESULT Invoke(DISPID nId, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT*, EXCEPINFO*, UINT*) override
    {
        std::string strEvent = std::to_string(nId);
        // Dispatch arguments are stored last first, so counting down restores their written order.
        // Testing before the decrement keeps the unsigned index from wrapping when there are no
        // arguments. Each argument is read as a string without a look at its type, so this sink
        // suits only events whose arguments are all strings.
        for (UINT i = pParams->cArgs; i-- > 0;)
            strEvent += "|" + StringFromBstr(pParams->rgvarg[i].bstrVal).ToUtf8();
        aEvents.push_back(strEvent);
        return m_hrAnswer;
    }

    std::vector<std::string> aEvents;

protected:
    void* QueryExtraInterface(REFIID riid) override
    {
        // A dispatch event interface adds no functions to IDispatch, so the same pointer can
        // answer for its id.
        return riid == DIID_IZNAutomationEvents ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    const HRESULT m_hrAnswer;
};

// Gives an empty pointer when the object has no connection points or none for these events, so
// callers check it before Advise.
CComPtr<IConnectionPoint> EventPointOf(IDispatch* pRoot)
{
    CComPtr<IConnectionPointContainer> spContainer = ComQuery<IConnectionPointContainer>(pRoot);
    CComPtr<IConnectionPoint> spPoint;
    if (spContainer)
        (void)spContainer->FindConnectionPoint(DIID_IZNAutomationEvents, ComOut(spPoint));
    return spPoint;
}

using ZNAutomationTest = CHalvoraTest;

TEST_F(ZNAutomationTest, NotificationsBecomeTheEventsOfTheTable)
{
    struct SCase {
        int nCode;
        intptr_t nParam;
        const char* pszEvent; // null: no event
        int nEventParam;
    };
    // For 34004 the low bits choose the event and the top byte holds a number counted from one: 3
    // gives 2, and an absent one gives -1. When several bits are set one event wins: 0x41 is a
    // track change although 0x01 alone is a player state, and 0x12 is an equalizer change although
    // 0x02 alone is a volume change. A top byte of 0x80 gives -1, not 127. The other mapped codes
    // pass their parameter on unchanged, even -2.
    const SCase kCases[] = {
        {34004, (3 << 24) | 0x40, "HVC: NOTIFY_TRACK_CHANGE", 2},
        {34004, 0x40, "HVC: NOTIFY_TRACK_CHANGE", -1},
        {34004, (1 << 24) | 0x41, "HVC: NOTIFY_TRACK_CHANGE", 0},
        {34004, 0x12, "HVC: NOTIFY_EQ_CHANGED", -1},
        {34004, (2 << 24) | 0x02, "HVC: NOTIFY_VOLUME_CHANGED", 1},
        {34004, 0x01, "HVC: NOTIFY_PLAYERSTATE_CHANGE", -1},
        {34004, static_cast<int32_t>(0x80000001u), "HVC: NOTIFY_PLAYERSTATE_CHANGE", -1},
        {34004, 0x08, nullptr, 0},
        {34043, 7, "HVC: NOTIFY_SKIN_CHANGED", 7},
        {34047, 12, "HVC: NOTIFY_PLAYLIST_FILES_CHANGED", 12},
        {34048, 0, "HVC: NOTIFY_PLAYLIST_INFO_CHANGED", 0},
        {34050, 3, "HVC: NOTIFY_PLAYLIST_ADDED", 3},
        {34051, 3, "HVC: NOTIFY_PLAYLIST_REMOVED", 3},
        {34052, 0, "HVC: NOTIFY_PLAYLIST_COLLECTION_CHANGED", 0},
        {34053, -2, "HVC: NOTIFY_PLAYLIST_PROPERTIES_CHANGED", -2},
        {34049, 1, nullptr, 0},
        {10000, 0, nullptr, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nCode) + " " + std::to_string(c.nParam));
        SAutomationEvent event;
        // A null name expects the mapping to refuse, and the event is read only after it was
        // accepted.
        ASSERT_EQ(c.pszEvent != nullptr, MapNotificationToEvent(c.nCode, c.nParam, event));
        if (c.pszEvent) {
            EXPECT_EQ(c.pszEvent, event.strName.ToUtf8());
            EXPECT_EQ(c.nEventParam, event.nParam);
        }
    }
}

TEST_F(ZNAutomationTest, AnEventReachesEverySinkWhenOneFailsAndADisconnectedOneIsDropped)
{
    CComPtr<IDispatch> spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    CComPtr<IConnectionPoint> spPoint = EventPointOf(spRoot.Get());
    ASSERT_TRUE(spPoint);
    // The failing and the disconnected sink stand between two good ones, so the last sink gets the
    // event only if delivery carries on past both errors.
    auto spFirst = MakeRef<CRecordingSink>();
    auto spFailing = MakeRef<CRecordingSink>(E_FAIL);
    auto spGone = MakeRef<CRecordingSink>(RPC_E_DISCONNECTED);
    auto spLast = MakeRef<CRecordingSink>();
    DWORD anCookies[4] = {};
    ASSERT_EQ(S_OK, spPoint->Advise(spFirst->GetIdentity(), &anCookies[0]));
    ASSERT_EQ(S_OK, spPoint->Advise(spFailing->GetIdentity(), &anCookies[1]));
    ASSERT_EQ(S_OK, spPoint->Advise(spGone->GetIdentity(), &anCookies[2]));
    ASSERT_EQ(S_OK, spPoint->Advise(spLast->GetIdentity(), &anCookies[3]));

    auto* pRoot = static_cast<CZNAutomation*>(spRoot.Get());
    // The answer is 0 although two of the four sinks return an error.
    EXPECT_EQ(0, pRoot->OnNotification(34004, (3 << 24) | 0x40));
    // The leading 1 is the dispatch id. Three string arguments follow, the last being the
    // parameter as text: top byte 3 becomes 2.
    const std::string strExpected = "1|ZNEvent type: HVCommand|HVC: NOTIFY_TRACK_CHANGE|2";
    EXPECT_EQ(std::vector<std::string>{strExpected}, spFirst->aEvents);
    EXPECT_EQ(std::vector<std::string>{strExpected}, spFailing->aEvents);
    EXPECT_EQ(std::vector<std::string>{strExpected}, spLast->aEvents);
    // The sink whose peer is gone got the event once and was dropped; the failing one stays.
    EXPECT_EQ(1u, spGone->aEvents.size());
    EXPECT_EQ(3u, pRoot->GetSinkCount());
    // This bit maps to no event, so the first sink's count has to stay at one.
    pRoot->OnNotification(34004, 0x08);
    EXPECT_EQ(1u, spFirst->aEvents.size());
    // The sink at index 2 has already lost its connection, so its cookie is left out. Success for
    // index 1 confirms that an ordinary failure did not end that connection.
    for (int i = 0; i < 4; ++i)
        if (i != 2)
            EXPECT_EQ(S_OK, spPoint->Unadvise(anCookies[i]));
}

TEST_F(ZNAutomationTest, TheRootNamesItsEventInterfaceAndRefusesOtherGuidKinds)
{
    CComPtr<IDispatch> spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    CComPtr<IProvideClassInfo2> spInfo = ComQuery<IProvideClassInfo2>(spRoot.Get());
    ASSERT_TRUE(spInfo);
    GUID guid = IID_NULL;
    EXPECT_EQ(S_OK, spInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid));
    EXPECT_EQ(DIID_IZNAutomationEvents, guid);
    EXPECT_EQ(E_INVALIDARG, spInfo->GetGUID(2, &guid));
    // The variable still held the event interface's id from the successful call, so this shows
    // that a refusal clears the output.
    EXPECT_EQ(IID_NULL, guid);
    CComPtr<ITypeInfo> spClass;
    EXPECT_EQ(S_OK, spInfo->GetClassInfo(ComOut(spClass)));
    EXPECT_TRUE(spClass);
    // The dispatch interface of the root answers as IDispatch does.
    EXPECT_TRUE(ComQuery<IDispatch>(spRoot.Get()));
    void* pv = nullptr;
    // A raw pointer receives a counted reference here, which the Release below gives back.
    EXPECT_EQ(S_OK, spRoot->QueryInterface(IID_IZNAutomation, &pv));
    static_cast<IUnknown*>(pv)->Release();
}

TEST_F(ZNAutomationTest, DispatchIdsAreMapPositionsWithThirteenLeftOut)
{
    CComPtr<IDispatch> spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    // Ids count from one, and 13 belongs to no name, so the member after 12 has 14. The lower-case
    // getfile shows that case does not matter in a lookup.
    const struct {
        const char16_t* pszName;
        DISPID nId;
    } kIds[] = {{u"GetPlayback", 1},  {u"GetSkinInfo", 12},          {u"IVersion", 14},
                {u"GetViewItem", 15}, {u"ImportFileBackground", 36}, {u"getfile", 8}};
    for (const auto& id : kIds) {
        DISPID nId = 0;
        EXPECT_EQ(S_OK, GetDispatchId(spRoot.Get(), id.pszName, &nId));
        EXPECT_EQ(id.nId, nId) << CWString(id.pszName).ToUtf8();
    }
    CVariant result;
    // The gap has to be refused as well; it must not fall through to a neighbouring member.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, InvokeDispatch(spRoot.Get(), 13, DISPATCH_METHOD, nullptr, 0, &result));
    EXPECT_EQ(S_OK, InvokeDispatch(spRoot.Get(), 14, DISPATCH_PROPERTYGET, nullptr, 0, &result));
    EXPECT_EQ(2, result.lVal);
    // The property reads 2 at first, and a value put into it is kept by this root and read back.
    const VARIANT five = MakeVariantI4(5);
    EXPECT_EQ(S_OK, InvokeDispatch(spRoot.Get(), 14, DISPATCH_PROPERTYPUT, &five, 1, nullptr));
    EXPECT_EQ(S_OK, InvokeDispatch(spRoot.Get(), 14, DISPATCH_PROPERTYGET, nullptr, 0, &result));
    EXPECT_EQ(5, result.lVal);
}

// The command's help lists every member of the root, and its error names the member that
// failed and why.
TEST_F(ZNAutomationTest, TheCommandsHelpListsTheRootsMembersAndAFailureNamesItsMember)
{
    CComPtr<IDispatch> spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    // The help list has to follow the order of the ids, because each name is checked against the
    // position it should have.
    DISPID nExpected = 1;
    for (const char* pszMember : kAutomationRootMembers) {
        DISPID nId = 0;
        EXPECT_EQ(S_OK, GetDispatchId(spRoot.Get(), CWString::FromUtf8(pszMember), &nId)) << pszMember;
        EXPECT_EQ(nExpected, nId) << pszMember;
        // Steps over the unused 13. Going on from the id found, not the one expected, keeps one
        // misplaced name from failing all the names after it.
        nExpected = nId == 12 ? 14 : nId + 1;
    }
    CVariant beyond;
    // After the loop this is the id just past the last listed name. A member added to the end of
    // the root but not to the list would answer here.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, InvokeDispatch(spRoot.Get(), nExpected, DISPATCH_METHOD, nullptr, 0, &beyond))
        << "a member the help leaves out";

    // In the first case the failing member is the second of the chain, so the error has to name
    // Frobnicate and not the GetVersion before it.
    const struct {
        const char* pszStatement;
        const char* pszMember;
        HRESULT hr;
    } kCases[] = {
        {"GetVersion().Frobnicate()", "Frobnicate", DISP_E_UNKNOWNNAME},
        {"Frobnicate()", "Frobnicate", DISP_E_UNKNOWNNAME},
    };
    for (const auto& c : kCases) {
        SAutomationStatement statement;
        std::string strError;
        // A statement that did not parse has nothing to run, so the test stops here and shows the
        // parser's own message.
        ASSERT_TRUE(ParseAutomationStatement(c.pszStatement, statement, strError)) << strError;
        CVariant result;
        CWString strMember;
        EXPECT_EQ(c.hr, RunAutomationStatement(spRoot.Get(), statement, result, &strMember));
        EXPECT_EQ(c.pszMember, strMember.ToUtf8());
        EXPECT_EQ("the object has no member of that name", DescribeAutomationError(c.hr));
    }
}

} // namespace
