/*
 * Stops the worker thread on destruction by passing -1 to Stop.
 */
#include "system/threads/MFCThread.h"

CMFCThread::~CMFCThread()
{
    (void)Stop(-1);
}
