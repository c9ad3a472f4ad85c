#pragma once
// Forward declarations of system/window.

class CMonitorList;
