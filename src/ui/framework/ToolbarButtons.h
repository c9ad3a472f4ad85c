#pragma once
// The buttons of a customisable toolbar: one record per button, stored in the settings as a
// line of counted tokens, and the list of one bar.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "ui/framework/Geometry.h"

struct ToolbarButtonRecord {
    ToolbarButtonRecord() = default;
    ToolbarButtonRecord(int nKind, int nValue, const CWString& strText, int nNumber, const CWString& strName,
                        const CWString& strLabel, int nExtra);

    // "(1:1)" then kind, name, value, text, number and extra as counted tokens.
    CWString ToText() const;
    // False (and nothing stored) unless the first token is the version 1.
    bool FromText(const CWString& strLine);

    int kind = 1;
    CWString name;
    int value = -1;
    CWString text;
    int number = 0;
    int extra = 0;
    VXRect rect;
    CWString label;
    void* object = nullptr;
};

// What a bar does for its button list.
class IToolbarButtonBar {
public:
    virtual ~IToolbarButtonBar() = default;
    virtual void UpdateBar(int nArgument) = 0;
    // Whether a record of kind 0 or 2 still belongs on the bar.
    virtual bool AcceptButton(int nKind, const ToolbarButtonRecord& record) = 0;
    virtual void UpdateButton(ToolbarButtonRecord& record) = 0;
    // 0 top, 1 bottom.
    virtual int GetPositionIndex() const = 0;
};

class ToolbarButtonList {
public:
    explicit ToolbarButtonList(IToolbarButtonBar* pBar = nullptr, const CWString& strName = CWString())
        : m_pBar(pBar), m_strName(strName)
    {
    }

    // The bar updates itself, drops the records it no longer accepts, then updates the rest.
    bool Refresh(int nArgument);

    std::vector<ToolbarButtonRecord> m_aRecords;

private:
    IToolbarButtonBar* m_pBar;
    CWString m_strName;
};

// "Top" or "Bottom".
CWString GetBarPositionName(const IToolbarButtonBar& bar);
