#pragma once
// CServiceUploadJob: what the photo-site and social-network upload jobs share. The tools core
// runs a job under its name; the body ends with FinishJob, upon which the tools core removes
// and deletes it. Library expressions (titles, captions) are compiled once per text for the
// current library.
// Thread: made and launched on the UI thread; the body and EvaluateExpression on the worker.

#include <memory>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "system/threads/Thread.h"

class CExpression;
class CMediaFile;

class CServiceUploadJob : public CThread {
public:
    // Starts the job and hands it to the tools core under the name (without a tools core the
    // caller waits for the body).
    static void Launch(std::unique_ptr<CServiceUploadJob> spJob, const CWString& strName);

    // The expression's value for the record; empty when the record is missing or the text empty.
    CWString EvaluateExpression(const CWString& strExpression, CMediaFile* pFile);
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    // The body's last step: the tools core removes and deletes the job.
    void FinishJob();

private:
    CStringToObjectMapNoCase<CExpression> m_expressions;
};
