#pragma once
// CThumbnailCacheInfo: the request to make one library file's thumbnails. CreateThumbnail
// finds the source (a picture file; the picture inside the media file; a frame of a video,
// grabbed by the worker program "VXWorker /Thumbnail <media> <picture> <metadata>"; the
// package of a library server) and stores it through the thumbnails database.
// Image source paths are either a picture's path or kInternalImagePrefix + the media path.
// Thread: made and queued on the UI thread; CreateThumbnail runs on one worker (or the
// caller's thread) at a time. The flags and the interruptible flag are atomic words.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "system/Forward.h"

// Request flags.
inline constexpr int kThumbRequestRunning = 0x1;
inline constexpr int kThumbRequestAttempted = 0x2;
inline constexpr int kThumbRequestWanted = 0x4;

// "INTERNAL - ": the picture lives inside the media file whose path follows (compared
// case-sensitively).
inline constexpr const char16_t* kInternalImagePrefix = u"INTERNAL - ";
inline constexpr int kInternalImagePrefixLength = 11;

// No composite depends on the request.
inline constexpr uint64_t kNoCompositeKey = ~uint64_t{0};

class CThumbnailCacheInfo final : public CRefCounted {
public:
    // One reference (the creator's); item key -1, no source, cost from the file.
    CThumbnailCacheInfo(CMediaFile* pFile, HVDB* pDatabase, int nSequence);

    // 100; an "Image" of more than 10 megapixels costs megapixels x 10 (doubled for camera
    // raw types); a "Video" 200; halved through "://"; rounded, clamped to 1 ... 1000.
    static int ComputeCost(CMediaFile* pFile);

    // Non-zero when thumbnails were stored. pJob serves the library-server case (owned by
    // the caller); pStop is polled by long steps (may be null).
    int CreateThumbnail(CDownloadJob* pJob, const std::atomic<BOOL>* pStop);
    // Runs the worker program for a video; 1 when a frame picture was produced (the source
    // path then names it).
    int CreateThumbnailUsingCommandLineGrabber();

    CMediaFile* GetFile() const { return m_pFile; }
    int GetFileKey() const { return m_nFileKey; }
    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetSequence() const { return m_nSequence; }
    int GetCost() const { return m_nCost; }
    int GetItemKey() const { return m_nItemKey; }
    void SetItemKey(int nItemKey) { m_nItemKey = nItemKey; }
    // A copy: the worker changes the path while the UI thread may read it.
    CWString GetSourcePath() const;
    void SetSourcePath(const CWString& strPath);
    int GetFlags() const { return m_nFlags.load(); }
    void AddFlags(int nFlags) { m_nFlags.fetch_or(nFlags); }
    void ClearFlags(int nFlags) { m_nFlags.fetch_and(~nFlags); }
    uint64_t GetCompositeKey() const { return m_nCompositeKey.load(); }
    void SetCompositeKey(uint64_t nKey) { m_nCompositeKey = nKey; }
    // False while the made images are being stored: the worker must not be abandoned then.
    bool IsInterruptible() const { return m_bInterruptible.load(); }

private:
    int CreateFromServer(CDownloadJob* pJob);
    // The picture file, the embedded picture or a grabbed video frame.
    int CreateLocally(const CWString& strSource);

    CMediaFile* m_pFile;
    int m_nFileKey;
    HVDB* m_pDatabase;
    int m_nSequence;
    int m_nCost;
    int m_nItemKey = -1;
    mutable std::mutex m_mutexSource;
    CWString m_strSourcePath; // guarded by m_mutexSource
    std::atomic<int> m_nFlags{0};
    std::atomic<uint64_t> m_nCompositeKey{kNoCompositeKey};
    std::atomic<bool> m_bInterruptible{true};
};

// Tests: the worker program and its time limit (an empty path and a negative time restore
// "VXWorker" in the program's folder and 30,000 ms).
void SetThumbnailGrabberForTests(const CWString& strProgram, int nTimeoutMs);
