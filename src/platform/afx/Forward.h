#pragma once
// Forward declarations of the class library's classes, for headers that only name them.

class CDataExchange;
class CDialog;
class CWinApp;
class CWinThread;
class CWnd;
