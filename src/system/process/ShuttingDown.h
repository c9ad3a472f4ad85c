#pragma once
// The process-wide shutting-down state: set once the program has begun to close, so that
// late work (posting commands, reports on cancel) can stand aside.
// Thread: any.

void SetShuttingDown(bool bShuttingDown);
bool IsShuttingDown();
