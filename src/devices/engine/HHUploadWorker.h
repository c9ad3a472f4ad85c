#pragma once
// IHHUploadWorker: the transfer worker that an upload starts, with what the upload hands it.
// Until the worker that copies and converts lands, the program's worker writes what it was
// given to the log and ends at once without a transfer, as a worker that stopped early: it
// posts the upload's end (23016) with the device number.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"

class CHHManager;

// What an upload hands its worker.
struct SHHUploadBatch {
    CMediaInfoArray transferFiles;
    std::vector<int64_t> anFileSizes;
    std::vector<int> anNeedsConversion;
    CMediaInfoArray deleteFiles;
    std::vector<int> anPlaylistIDs;
};

class IHHUploadWorker {
public:
    virtual ~IHHUploadWorker() = default;
    virtual void Start() = 0;
    // It reached the stage that finishes the device.
    virtual bool HasFinished() const = 0;
    virtual bool IsUserCancelled() const = 0;
    virtual void Cancel(bool bByUser) = 0;
    // The worker's state text of a file in the transfer; false when it has none.
    virtual bool GetStateText(int nFileKey, CWString& strText) const = 0;
};

using HHUploadWorkerFactory = std::function<std::unique_ptr<IHHUploadWorker>(CHHManager&, SHHUploadBatch)>;

// Tests: the worker uploads start (an empty factory restores the program's).
void SetHHUploadWorkerFactory(HHUploadWorkerFactory fnFactory);
std::unique_ptr<IHHUploadWorker> CreateHHUploadWorker(CHHManager& manager, SHHUploadBatch batch);
