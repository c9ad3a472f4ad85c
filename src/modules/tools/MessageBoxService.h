#pragma once
// Headless message boxes: the responder answers, else the box's default answer.
// Thread: the UI thread (as boxes are modal there).

#include "system/modules/IToolsMessageBox.h"

class CMessageBoxService final : public CVXMessageBoxHelper {
public:
    SMessageBoxAnswer Show(const SMessageBoxRequest& request) override;
    bool IsShowingBox() const override { return m_nShowing > 0; }
    void SetResponder(MessageBoxResponder fnResponder) override { m_fnResponder = std::move(fnResponder); }

private:
    MessageBoxResponder m_fnResponder;
    int m_nShowing = 0;
};
