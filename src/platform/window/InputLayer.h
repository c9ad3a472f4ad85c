#pragma once
// CInputLayer: the input and focus layer as the window core sees it, through
// IWindowInputHooks. It is installed once at start-up:
//     CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
// Thread: as IWindowInputHooks (each call on the window's own thread, no lock held).

#include "platform/window/WindowManager.h"

class CInputLayer final : public IWindowInputHooks {
public:
    static CInputLayer& Get();

    void OnWindowShown(HWND hWnd, bool bActivate) override;
    void OnWindowHidden(HWND hWnd) override;
    void OnActivateRequested(HWND hWnd) override;
    void OnWindowDestroying(HWND hWnd) override;
    void OnWindowEnabled(HWND hWnd, bool bEnabled) override;
    void OnMessageRetrieved(const MSG& msg) override;
    HWND KeyTargetLocked(CThreadQueue& queue) override;
    bool DefWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;
    POINT GetCursorPos() override;
    WCHAR CharForKey(WPARAM nVirtualKey, LPARAM lKeyData) override;

private:
    CInputLayer() = default;
};
