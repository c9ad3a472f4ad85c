#pragma once
// Message boxes and choosers: the responders answer (tests); without a responder a box is
// shown through the program's presenter (a real box on a desktop with a window), else it gives
// its default answer; a chooser without a responder is cancelled.
// Thread: the UI thread (as boxes are modal there).

#include "system/modules/IToolsMessageBox.h"

class CMessageBoxService final : public CVXMessageBoxHelper {
public:
    SMessageBoxAnswer Show(const SMessageBoxRequest& request) override;
    bool IsShowingBox() const override { return m_nShowing > 0; }
    void SetResponder(MessageBoxResponder fnResponder) override { m_fnResponder = std::move(fnResponder); }
    void SetPresenter(MessageBoxPresenter fnPresenter) override { m_fnPresenter = std::move(fnPresenter); }

    SFileDialogAnswer ChooseFile(const SFileDialogRequest& request) override;
    void SetFileDialogResponder(FileDialogResponder fnResponder) override
    {
        m_fnFileResponder = std::move(fnResponder);
    }
    void SetFileDialogPresenter(FileDialogPresenter fnPresenter) override
    {
        m_fnFilePresenter = std::move(fnPresenter);
    }

    std::unique_ptr<CBusyDisplay> CreateBusyDisplay(HWND hParent, std::u16string_view svText, int nDelayMs, int nFlags,
                                                    IBusyCancelListener* pListener) override;
    void SetBusyWindowPresenter(BusyWindowPresenter fnPresenter) override
    {
        m_fnBusyPresenter = std::move(fnPresenter);
    }

private:
    MessageBoxResponder m_fnResponder;
    MessageBoxPresenter m_fnPresenter;
    FileDialogResponder m_fnFileResponder;
    FileDialogPresenter m_fnFilePresenter;
    BusyWindowPresenter m_fnBusyPresenter;
    int m_nShowing = 0;
};
