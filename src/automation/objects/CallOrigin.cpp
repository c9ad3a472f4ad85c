/*
 * Keeps a per-thread flag that each scope sets, then puts back, so nested scopes unwind correctly.
 */
#include "automation/objects/CallOrigin.h"

namespace {
thread_local bool t_bRemote = false;
}

bool IsRemoteAutomationCall()
{
    return t_bRemote;
}

CRemoteAutomationCallScope::CRemoteAutomationCallScope() : m_bWasRemote(t_bRemote)
{
    t_bRemote = true;
}

CRemoteAutomationCallScope::~CRemoteAutomationCallScope()
{
    t_bRemote = m_bWasRemote;
}
