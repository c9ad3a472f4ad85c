#pragma once
// CWaveNormalizer: raises a recorded 8- or 16-bit PCM wave file in place so that its loudest
// sample reaches targetPercent of full scale, on a worker thread. Files whose peak is above
// thresholdPercent are left as they are. The result reaches notifyWindow as the registered
// messages "Normalization progress." (wParam 1 scanning, 2 applying; lParam percent), then one
// "Normalization success." or "Normalization failure." (wParam the failure code).
// Rulings:
// - The target is clamped to 1..100 and scaled samples saturate at full scale, so no sample
//   wraps around.
// - Chunks of odd size are followed by their RIFF pad byte.
// - A read or write error inside the scan or the gain pass is failure 1002, not success.
// Thread: set the fields and Start on the owner's thread while no run is in progress.

#include <functional>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "system/threads/Thread.h"

inline constexpr int kNormalizeOpenFailure = 1000;
inline constexpr int kNormalizeWidthFailure = 1001;
inline constexpr int kNormalizeIoFailure = 1002;

inline constexpr char16_t kNormalizationProgressMessage[] = u"Normalization progress.";
inline constexpr char16_t kNormalizationSuccessMessage[] = u"Normalization success.";
inline constexpr char16_t kNormalizationFailureMessage[] = u"Normalization failure.";

// The passes of one file: 0 on success (normalised or needing no change), else a failure code.
// fnProgress gets (pass, percent); nPeak the largest magnitude found.
int NormalizeWaveFile(const CWString& strPath, int nTargetPercent, int nThresholdPercent, int& nPeak,
                      const std::function<void(int nPass, int nPercent)>& fnProgress);

class CWaveNormalizer : public CThread {
public:
    CWaveNormalizer() = default;
    ~CWaveNormalizer() override;

    CWString sourcePath;
    int targetPercent = 98;
    int thresholdPercent = 92;
    HWND notifyWindow = nullptr;
    int peak = 0;

protected:
    int Thread() override;
};
