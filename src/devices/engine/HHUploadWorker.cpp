#include "devices/engine/HHUploadWorker.h"

#include "app/core/HVCommand.h"
#include "devices/engine/HHManager.h"
#include "system/log/LogScope.h"

namespace {

// Writes the batch to the log and ends as a worker that stopped before its transfer.
class CHHLoggingUploadWorker final : public IHHUploadWorker {
public:
    CHHLoggingUploadWorker(CHHManager& manager, SHHUploadBatch batch) : m_manager(manager), m_batch(std::move(batch)) {}

    void Start() override
    {
        CLogScope scope(eLogHandheld, u"CHHUploadWorker::Start");
        CWStringArray astrNames;
        for (int i = 0; i < m_batch.transferFiles.GetCount(); ++i)
            astrNames.Add(m_batch.transferFiles.GetFieldByNameAt(i, u"Filename"));
        int64_t nBytes = 0;
        for (int64_t nSize : m_batch.anFileSizes)
            nBytes += nSize;
        scope.Log(u"Upload of %d files (%s bytes), %d to delete, %d playlists: %s", m_batch.transferFiles.GetCount(),
                  CWString::FromUtf8(std::to_string(nBytes)), m_batch.deleteFiles.GetCount(),
                  static_cast<int>(m_batch.anPlaylistIDs.size()), astrNames.Join(u" | "));
        scope.Log(u"No transfer worker: the upload ends here");
        (void)PostHVCommandArgs(kHVCHandheldUploadDone, m_manager.GetDeviceNumber() & 0xFFFF);
    }
    bool HasFinished() const override { return false; }
    bool IsUserCancelled() const override { return false; }
    void Cancel(bool) override {}
    bool GetStateText(int, CWString&) const override { return false; }

private:
    CHHManager& m_manager;
    SHHUploadBatch m_batch;
};

HHUploadWorkerFactory& Factory()
{
    static HHUploadWorkerFactory s_fnFactory;
    return s_fnFactory;
}

} // namespace

void SetHHUploadWorkerFactory(HHUploadWorkerFactory fnFactory)
{
    Factory() = std::move(fnFactory);
}

std::unique_ptr<IHHUploadWorker> CreateHHUploadWorker(CHHManager& manager, SHHUploadBatch batch)
{
    if (Factory())
        return Factory()(manager, std::move(batch));
    return std::make_unique<CHHLoggingUploadWorker>(manager, std::move(batch));
}
