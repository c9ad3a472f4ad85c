/*
 * Lets an import report to a progress page through the IImportProgress interface.
 * InstallImportProgressPage sets a hook that opens the page and wraps its progress object in a
 * CPageProgress. The wrapper passes calls on to that object until Close deletes the wrapper.
 */
#include "tools/import/ImportProgressPageInstall.h"

#include <memory>
#include <utility>

#include "tools/import/ImportServices.h"
#include "ui/main/actionwindow/ActionWindowPageImport.h"

namespace {

// The import's view of the page. The job drops it after Close (and calls nothing after), so
// it goes then.
class CPageProgress final : public IImportProgress {
public:
    explicit CPageProgress(std::shared_ptr<CImportProgress> spProgress) : m_spProgress(std::move(spProgress)) {}

    void Close() override
    {
        m_spProgress->Close();
        // The object must therefore come from new, and no member may be touched after this line.
        delete this;
    }
    CWString GetCaption() override { return m_spProgress->GetStatus(); }
    void SetCaption(const CWString& strCaption) override { m_spProgress->SetStatus(strCaption); }
    void SetDetail(const CWString& strDetail) override { m_spProgress->SetDetail(strDetail); }
    void Cancel() override { m_spProgress->Cancel(); }
    bool IsCancelled() override { return m_spProgress->IsCancelled(); }
    void EnableCancel() override { m_spProgress->EnableCancel(); }
    void DisableCancel() override { m_spProgress->DisableCancel(); }

private:
    // Shared ownership keeps the progress object alive at least as long as this wrapper.
    std::shared_ptr<CImportProgress> m_spProgress;
};

} // namespace

void InstallImportProgressPage()
{
    SImportServices services = GetImportServices();
    services.fnOpenProgressPage = []() -> IImportProgress* {
        std::shared_ptr<CImportProgress> spProgress = OpenImportProgressPage();
        // Without a page no wrapper is made and the caller gets null.
        return spProgress ? new CPageProgress(std::move(spProgress)) : nullptr;
    };
    SetImportServices(std::move(services));
}
