#pragma once
// CWaveNormalizerThread: brings the peak of an integer PCM wave file to a share of full scale,
// in place, on a worker thread: one pass finds the peak, a second scales every sample. Its
// reports reach the callback on the UI thread in order: progress (0-100), then success or
// failure. A wave that is silent, or already at the level, is left as it is.
// Thread: Begin and the destructor on the UI thread.

#include <functional>

#include "core/WString.h"
#include "disc/encode/WaveFileReader.h"
#include "system/threads/Thread.h"

class CWaveNormalizerThread final : public CThread {
public:
    enum EReport { eNormalizeProgress, eNormalizeSuccess, eNormalizeFailure };
    using Callback = std::function<void(EReport eReport, int nPercent)>;

    // nLevel: the peak wanted, in percent of full scale (1-100).
    CWaveNormalizerThread(const CWString& strFile, int nLevel, Callback fnCallback);
    ~CWaveNormalizerThread() override;

    // Opens the wave and starts the worker; false when the file is no integer PCM wave (no
    // report follows then).
    bool Begin();

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    // The largest magnitude of the data, scaled to 0..1 of full scale; -1 on a read error.
    double FindPeak();
    bool Scale(double dGain);

    CWString m_strFile;
    int m_nLevel;
    Callback m_fnCallback;
    CWaveFileReader m_reader;
};
