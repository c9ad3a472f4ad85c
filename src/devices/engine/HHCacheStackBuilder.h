#pragma once
// CHHCacheStackBuilder: fills a device's conversion cache ahead of a transfer. For every audio
// file of the library that the device would get converted (all with convert mode 1, else the
// types the device does not play) and that has no kept conversion yet, it converts the file
// with the device's encoder and keeps the result as a member of the file's stack, tagged
// "HH Conversion", where the transfer finds it.
//
// Rulings:
// - The device is looked up by its exact "DeviceUID": with the device gone, nothing is built
//   (the engine's fall-back to another device would fill the wrong cache).
// - Library records are the UI thread's: the files to convert are chosen when the builder is
//   made, and each converted file is stacked on the UI thread; the thread only converts.
// - A stop ends the running conversion and the loop before the next file.
// - Its "Progress" page counts the files to convert; a cancel there ends the loop like a stop.
//   At the end the page reads "Complete" and the builder waits for its "Close".
// Thread: made and finished on the UI thread; the conversions on its own thread.

#include <atomic>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "devices/engine/HHCacheSettings.h"
#include "library/media/ActionProgress.h"
#include "system/threads/Thread.h"

class CHHDeviceMap;
class CHHManager;

inline constexpr char16_t kHHCacheBuildTaskPrefix[] = u"Build HH Cache Stack ";

class CHHCacheStackBuilder final : public CThread {
public:
    // Chooses the files and starts the thread; a builder with nothing to do ends at once.
    CHHCacheStackBuilder(CHHDeviceMap* pEngine, const CWString& strDeviceKey);
    ~CHHCacheStackBuilder() override;

    int GetFileCount() const { return static_cast<int>(m_aJobs.size()); }
    int GetStackedCount() const { return m_nStacked.load(); }
    CActionProgress* GetProgressPage() const { return m_progress.GetPage(); }
    // Called on the UI thread when the builder has ended (tests; the tools core by default).
    using FinishedHook = void (*)(CHHCacheStackBuilder* pBuilder);
    static void SetFinishedHook(FinishedHook fnHook);

protected:
    int Thread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

private:
    struct SJob {
        int nFileKey;
        SHHConversionSource source;
        CWString strOutput; // set by the thread once converted
    };

    void ChooseFiles(CHHManager& device);
    void StackConversion(SJob& job);

    CWString m_strDeviceKey;
    CWString m_strEncoderName;
    CWString m_strOutputType;
    CWString m_strStackLocation;
    CWString m_strStackRule;
    int m_nCoverArtRule = 0;
    std::vector<SJob> m_aJobs; // the thread owns a job until it posts it
    std::atomic<int> m_nStacked{0};
    CActionWindowProgress m_progress;
};
