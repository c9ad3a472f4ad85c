/*
 * Starts an upload job, passes its ownership to the tools core and has it removed on the UI thread
 * once its body ends. FinishJob posts a notification, and ProcessMainThreadMessage turns that into
 * the removal.
 */
#include "tools/sharing/photosites/ServiceUploadJob.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/expressions/Expression.h"
#include "library/root/HVDBCore.h"
#include "platform/window/UiThread.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

constexpr int kServiceJobFinished = 1;

} // namespace

void CServiceUploadJob::Launch(std::unique_ptr<CServiceUploadJob> spJob, const CWString& strName)
{
    if (!spJob->Start())
        return;
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools) {
        // Without a tools core the job is still owned here, so its body must end before spJob
        // deletes it.
        spJob->WaitForExit();
        return;
    }
    (void)pTools->AddWorkerThread(spJob.release(), strName);
}

CWString CServiceUploadJob::EvaluateExpression(const CWString& strExpression, CMediaFile* pFile)
{
    if (!pFile || strExpression.IsEmpty())
        return CWString();
    CExpression* pExpression = nullptr;
    // A text already compiled is reused, which spares compiling it again for each file.
    if (auto* pNode = m_expressions.Find(strExpression)) {
        pExpression = pNode->m_value;
    } else {
        pExpression = new CExpression(GetHVDB(), strExpression);
        pExpression->m_bUseEmptyText = false;
        pExpression->m_bPathSafeValues = true;
        pExpression->BindFields();
        (void)m_expressions.SetAt(strExpression, pExpression);
    }
    return pExpression->Evaluate(pFile);
}

void CServiceUploadJob::FinishJob()
{
    CThreadNotificationWindow::Post(this, kServiceJobFinished, 0);
}

void CServiceUploadJob::ProcessMainThreadMessage(int nCode, LPARAM /*nArgument*/)
{
    if (nCode != kServiceJobFinished)
        return;
    // Removal deletes this job, so it is posted to run after this method has returned.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}
