#pragma once
// Forward declarations of system/threads.

class CThread;
class CThreadNotificationWindow;
class CSimpleWorker;
class CNamedMutex;
