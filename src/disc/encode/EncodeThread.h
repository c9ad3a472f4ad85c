#pragma once
// CEncodeThread: feeds a buffer-input encoder from a wave file on a worker thread. The worker
// only reads and calls EncodeBuffer; Finish and the callback run on the UI thread, in the order
// the worker posted its notifications (1 finished with 1 when every frame was encoded, 2
// progress with the percent).
// Thread: Begin and the destructor on the UI thread.

#include "disc/encode/WaveFileReader.h"
#include "system/threads/Thread.h"

class CEncoderPlugin;

class CEncodeThread final : public CThread {
public:
    static constexpr int kNotifyFinished = 1;
    static constexpr int kNotifyProgress = 2;

    CEncodeThread(CEncoderPlugin& plugin, IVXEncoderCallback* pCallback);
    ~CEncodeThread() override;

    // Opens the source, hands the encoder its format and starts the worker; false when any
    // step fails (no callback is made then).
    bool Begin(const CWString& strSource);

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

    // Frames per read: a quarter second, at least 1,024.
    static int64_t FramesPerRead(const SWaveFormat& format);

protected:
    int Thread() override;

private:
    CEncoderPlugin& m_plugin;
    IVXEncoderCallback* m_pCallback;
    CWaveFileReader m_reader;
};
