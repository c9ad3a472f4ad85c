#pragma once
// CHVPlayerCore: the player core, owner of the playback zones and the current zone.
// Thread: the UI thread.

class CHVPlayerCore {
public:
    CHVPlayerCore();
    virtual ~CHVPlayerCore();
    CHVPlayerCore(const CHVPlayerCore&) = delete;
    CHVPlayerCore& operator=(const CHVPlayerCore&) = delete;
};
