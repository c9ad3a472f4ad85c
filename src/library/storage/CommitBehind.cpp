#include "library/storage/CommitBehind.h"

#include <algorithm>
#include <utility>

#include "system/threads/SimpleWorker.h"

CCommitBehind::~CCommitBehind()
{
    Join();
}

void CCommitBehind::Start(std::vector<CWrittenContainer> aFiles)
{
    Join();
    if (aFiles.empty())
        return;
    m_aFiles = std::move(aFiles);
    m_thread = std::thread([this] {
        // Each file waits on the disk: they are committed side by side.
        const int nFiles = static_cast<int>(m_aFiles.size());
        std::vector<char> abCommitted(m_aFiles.size(), 0);
        CSimpleWorker(std::min(nFiles, GetUsableCoreCount()))
            .Run([&](int i) { abCommitted[size_t(i)] = m_aFiles[size_t(i)].Commit(); }, nFiles - 1);
        for (size_t i = 0; i < m_aFiles.size(); ++i) {
            if (!abCommitted[i])
                m_astrFailed.push_back(m_aFiles[i].GetTarget());
        }
        m_aFiles.clear();
    });
}

std::vector<CWString> CCommitBehind::Wait()
{
    Join();
    return std::exchange(m_astrFailed, {});
}

void CCommitBehind::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
