#pragma once
// The television place (kind 6) and its view. CHVTVViewInfo lists the library's television
// channel entries (records of "Media Type" "TV" with a "TV Channel" and a "TV Tuner Input
// Type"); CTVView shows the programme guide under the place's header.
// The programme guide belongs to the television tools, which come later: they install its
// maker (SetProgrammeGuideMaker); until then the view lists the channel entries in a file
// list in its place.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "ui/main/views/ViewContainerWnd.h"

class CViewHeaderWnd;

inline constexpr char16_t kTVViewGuidePane[] = u"TV View - EPG";
inline constexpr char16_t kTVViewHeaderPane[] = u"TV View - Header";

class CHVTVViewInfo : public CHVViewInfo {
public:
    CHVTVViewInfo() : CHVViewInfo(eViewKindTelevision) {}

    // Product text 4.
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override { return u"TVTuner"; }
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int GetStyleFlag() const override { return 0; }
};

// The programme guide window for the place, created under the view; empty when none.
using FProgrammeGuideMaker = std::function<VXWndPtr<VXWnd>(CHVViewInfo& viewInfo, const VXWndRef& refView)>;
void SetProgrammeGuideMaker(FProgrammeGuideMaker fnMaker);

class CTVView : public CHVViewContainerWnd {
public:
    ~CTVView() override;
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    VXWnd* GetGuide() const { return m_spGuide.get(); }
    CViewHeaderWnd* GetHeader() const { return m_spHeader.get(); }

private:
    std::unique_ptr<CViewHeaderWnd> m_spHeader;
    VXWndPtr<VXWnd> m_spGuide;
};
