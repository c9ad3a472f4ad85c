#pragma once
// Where a ripping control's CD audio goes as it is read: the wave file, or an encoder that
// takes it on the fly.
// Thread: the control's reading thread.

#include <cstddef>

class IRipAudioSink {
public:
    // False when the audio could not be taken (the reading then fails).
    virtual bool Write(const void* pData, size_t nBytes) = 0;

protected:
    ~IRipAudioSink() = default;
};
