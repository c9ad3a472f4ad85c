#pragma once
// CSourceWnd: the header strip above the navigation tree: the translated word "Source" over
// the skin item "MainFrame"::"SourceWindow". The main UI helper makes it through the maker
// InstallMainParts installs and lays it out above the tree column.
// Thread: the UI thread.

#include "ui/main/bars/SkinBarWnd.h"

class CSkinTextItem;

// Without the skin item the strip keeps the height of its text.
inline constexpr int kSourceWindowPlainHeight = 20;

class CSourceWnd final : public CSkinBarWnd {
public:
    CSourceWnd();

    const char* GetTypeName() const override { return "CSourceWnd"; }
    bool CreateSourceWindow(const VXWndRef& refParent);
    // The larger of the skin item's and the caption's sizes.
    VXSize GetIdealSize() override;
    CSkinTextItem* GetCaption() const { return m_pCaption; }

protected:
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;

private:
    CSkinTextItem* m_pCaption = nullptr;
};
