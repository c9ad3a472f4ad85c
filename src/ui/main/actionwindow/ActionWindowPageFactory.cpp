/*
 * Makes action-window pages by name from a table of maker functions that other code fills. A
 * lookup first reduces the name to its key and then calls the maker found there. If there is no
 * maker, or it returns no page, a placeholder page with the requested name is made instead, so the
 * pane still has something to show.
 */
#include "ui/main/actionwindow/ActionWindowPageFactory.h"

#include <map>

#include "system/tools/Translation.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/actionwindow/ActionWindowPane.h"

namespace {

constexpr const char16_t* kHandheldPrefix = u"Handheld";
constexpr COLORREF kPlaceholderText = RGB(96, 96, 96);

std::map<CWString, FActionPageMaker>& PageMakers()
{
    // Being local to the function, the table is built on first use, so makers can be registered
    // during static initialisation too.
    static std::map<CWString, FActionPageMaker> s_mapMakers;
    return s_mapMakers;
}

// The key of a page name: "Handheld\<device>" pages share the "Handheld" maker.
CWString MakerKey(const CWString& strName)
{
    // The 8 is the length of the prefix and has to change with it. A name shorter than that is
    // compared whole and does not match.
    if (strName.View().substr(0, 8) == kHandheldPrefix)
        return kHandheldPrefix;
    return strName;
}

// A page this program does not have: it says so and can be closed.
class CUnavailableActionPage final : public CActionWindowPageBase {
public:
    CUnavailableActionPage(CActionWindowPane& pane, const CWString& strName)
        : CActionWindowPageBase(pane), m_strName(strName)
    {
    }
    const char* GetTypeName() const override { return "CUnavailableActionPage"; }
    int Update(int /*nReason*/) override { return 1; }
    int GetPreferredHeight() override { return 40; }
    void GetTitle(CWString& strTitle) override { strTitle = m_strName; }
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override
    {
        CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
        CWString strText;
        // The translated text is the format string, so each translation has to keep its %s.
        strText.Format(Translate(u"'%s' is not available.").GetString(), m_strName);
        DrawSkinText(dc.GetDC(), strText.View(), rcClient, kSkinTextCentreH | kSkinTextCentreV, nullptr,
                     kPlaceholderText);
        return true;
    }

private:
    CWString m_strName;
};

} // namespace

void SetActionWindowPageMaker(const CWString& strName, FActionPageMaker fnMaker)
{
    // The name is stored as given, while lookups go through MakerKey. A maker for device pages is
    // therefore found only if it is registered as exactly "Handheld".
    if (fnMaker)
        PageMakers()[strName] = std::move(fnMaker);
    else
        PageMakers().erase(strName);
}

bool HasActionWindowPageMaker(const CWString& strName)
{
    return PageMakers().count(MakerKey(strName)) != 0;
}

VXWndPtr<CActionWindowPageBase> MakeActionWindowPage(CActionWindowPane& pane, const CWString& strName,
                                                     const CWString& strParameter)
{
    const auto it = PageMakers().find(MakerKey(strName));
    if (it != PageMakers().end()) {
        // The maker receives the parameter but not the page name, so a device page has to learn
        // its device from the parameter.
        if (VXWndPtr<CActionWindowPageBase> spPage = it->second(pane, strParameter))
            return spPage;
    }
    return MakeVXWnd<CUnavailableActionPage>(pane, strName);
}
