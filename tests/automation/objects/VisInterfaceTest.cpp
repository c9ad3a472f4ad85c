// The visualisation objects a plug-in in the process asks the automation root for by name.

#include <cstring>

#include "automation/objects/CallOrigin.h"
#include "automation/objects/ZNAutomation.h"
#include "DispatchCalls.h"
#include "support/HalvoraTest.h"
#include "system/modules/IVisData.h"

namespace {

using VisInterfaceTest = CHalvoraTest;

// The address travels in a 64-bit integer variant and is turned back through intptr_t. The pointer
// has no type, so the caller must cast it to the very interface it named. A refused name arrives
// as zero and so becomes null.
void* CreateInterface(IDispatch* pRoot, const CWString& strName, const CWString& strParameter)
{
    const CVariant result = CallMember(pRoot, u"CreateInterface", {TextArg(strName), TextArg(strParameter)});
    // An ASSERT needs a function returning void, so a wrong type is only reported here.
    EXPECT_EQ(VT_I8, result.vt) << "an address needs 64 bits";
    return reinterpret_cast<void*>(intptr_t(result.llVal));
}

TEST_F(VisInterfaceTest, CreateInterfaceGivesTheNamedObjectsToThisProcessOnly)
{
    CComPtr<IDispatch> spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    auto* pData = static_cast<IVisData*>(CreateInterface(spRoot.Get(), u"IVisData", u"3"));
    ASSERT_NE(nullptr, pData);
    EXPECT_EQ(0, pData->Update()) << "the zone's block is made when the engine has none";
    EXPECT_EQ(-1, pData->GetValue(4));
    EXPECT_EQ(0, std::char_traits<char16_t>::length(pData->GetString(11)));
    // The playing information lies inside the data block at a fixed offset; it is not a separate
    // copy.
    EXPECT_EQ(pData->GetData() + kVisPluginPlayingOffset, pData->GetPlayingInfo());
    pData->Destroy(1);

    auto* pHelper = static_cast<IVisRedrawHelper*>(CreateInterface(spRoot.Get(), u"IVisRedrawHelper", u""));
    ASSERT_NE(nullptr, pHelper);
    pHelper->FrameDone();
    pHelper->Destroy(1);

    EXPECT_EQ(nullptr, CreateInterface(spRoot.Get(), u"ivisdata", u"0")) << "names are exact";
    EXPECT_EQ(nullptr, CreateInterface(spRoot.Get(), u"IVisMore", u"0"));
    // Calls made while this scope lives count as remote, so it has to follow the local checks.
    CRemoteAutomationCallScope remote;
    EXPECT_EQ(nullptr, CreateInterface(spRoot.Get(), u"IVisData", u"0")) << "another process could not free it";
}

} // namespace
