#pragma once
// The tag tools' Kordex service: "Lookup Track Info From Kordex" and "Submit Track Info To
// Kordex" on the selected files, in batches of 10 under a busy display whose Cancel is honoured
// between files and batches. The tools run it inside one library batch, so Undo reverts a run.
// Rulings:
// - A lookup applies nothing when cancelled, also for answers already in.
// - A submission reports the files it sent and the batches that failed, not the selection.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "tools/library/LibraryToolDialogs.h"

class CBusyDisplay;
class CMediaInfoArray;

inline constexpr int kKordexBatchSize = 10;

class CKordexTagTools final : public ITrackInfoService {
public:
    using BusyMaker = std::function<std::unique_ptr<CBusyDisplay>(HWND hOwner, const CWString& strText)>;

    // Null maker: the message-box helper's busy display.
    explicit CKordexTagTools(BusyMaker fnMakeBusy = nullptr);

    // 1 when it ran; 0 for no selection or a declined question.
    int LookupTagsKordex(CMediaInfoArray* pFiles, HWND hOwner);
    int SubmitTagsKordex(CMediaInfoArray* pFiles, HWND hOwner);

    void LookupTags(CMediaInfoArray& files, HWND hOwner) override { (void)LookupTagsKordex(&files, hOwner); }
    void SubmitTags(CMediaInfoArray& files, HWND hOwner) override { (void)SubmitTagsKordex(&files, hOwner); }
    // Gracenote only.
    void AddFiles(CMediaInfoArray&, HWND) override {}
    void RunHelperOnFiles(CMediaInfoArray&) override {}

private:
    std::unique_ptr<CBusyDisplay> MakeBusy(HWND hOwner, const CWString& strText) const;

    BusyMaker m_fnMakeBusy;
};

// Makes it the library tools' Kordex service (start-up).
void InstallKordexTagTools();
