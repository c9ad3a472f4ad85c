#pragma once
// CHVFlavor: the edition-dependent answers, texts and behaviour; CHVPlayerAppFlavor is the application's own.
// Thread: the UI thread.

class CHVFlavor {
public:
    CHVFlavor() = default;
    virtual ~CHVFlavor() = default;
    CHVFlavor(const CHVFlavor&) = delete;
    CHVFlavor& operator=(const CHVFlavor&) = delete;
};

class CHVPlayerAppFlavor : public CHVFlavor {};
