#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/RunningObjects.h"

namespace {

constexpr CLSID kComThreadTestClsid = {0x6F1C0C01, 0x5555, 0x4E00, {0xC0, 3, 3, 3, 3, 3, 3, 3}};

TEST(ComThreadTest, ThreadsInitialiseOnTheirOwnAndShareTheClassesAndRunningObjects)
{
    std::atomic<int> nMade{0};
    auto spTable = std::make_shared<const CDispatchTable>();
    CClassRegistration registration(kComThreadTestClsid, MakeClassFactory([&nMade, spTable] {
                                        ++nMade;
                                        return CComPtr<IUnknown>::Adopt(new CTableDispatch(spTable));
                                    }),
                                    u"Halvora.ComThreadTest");
    ASSERT_TRUE(registration.IsRegistered());

    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    std::atomic<int> nFailures{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t) {
        aThreads.emplace_back([&nFailures] {
            // Each thread counts its own initialisation, whatever the others did.
            if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK)
                ++nFailures;
            for (int i = 0; i < kRounds; ++i) {
                CLSID clsid = {};
                CComPtr<IDispatch> spObject;
                if (FAILED(CLSIDFromProgID(u"Halvora.ComThreadTest", &clsid)) ||
                    FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, ComOut(spObject))))
                    ++nFailures;
                DWORD dwCookie = 0;
                CComPtr<IUnknown> spFound;
                if (FAILED(RegisterActiveObject(spObject.Get(), clsid, ACTIVEOBJECT_STRONG, &dwCookie)) ||
                    FAILED(GetActiveObject(clsid, nullptr, ComOut(spFound))) ||
                    FAILED(RevokeActiveObject(dwCookie, nullptr)))
                    ++nFailures;
            }
            CoUninitialize();
        });
    }
    for (auto& thread : aThreads)
        thread.join();
    EXPECT_EQ(0, nFailures.load());
    EXPECT_EQ(kThreads * kRounds, nMade.load());
    EXPECT_FALSE(IsComInitializedOnThread());
}

} // namespace
