// Start-up of the cover-art tools: the file lists' Cover Art menu runs them (the chooser window
// and the submission among them), and the side panel's Image and Format pages show the
// selection's picture and format.

#include "library/filelists/MediaInfoArray.h"
#include "tools/coverart/CoverArtDlg.h"
#include "tools/coverart/CoverArtSubmitter.h"
#include "tools/coverart/CoverArtTools.h"
#include "tools/coverart/SelectionImage.h"
#include "tools/library/LibraryBatch.h"
#include "ui/main/actionwindow/ActionWindowPageFormat.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"
#include "ui/main/mainmenus/ContextMenuServices.h"

namespace {

// The installed context-menu services with the cover-art tools; the rest goes on to the
// services that were there before.
class CCoverArtContextMenuServices final : public IContextMenuServices {
public:
    // The earlier services are kept by reference and not owned, so they have to outlive this
    // object. They must also be a different object: forwarding to itself would recurse without
    // end.
    explicit CCoverArtContextMenuServices(IContextMenuServices& next) : m_next(next) {}

    bool IsLibraryReadOnly() override { return m_next.IsLibraryReadOnly(); }
    int GetSetting(int nId) override { return m_next.GetSetting(nId); }
    void SetSetting(int nId, int nValue) override { m_next.SetSetting(nId, nValue); }
    bool HasLibraryTool(int nTool) override { return m_next.HasLibraryTool(nTool); }
    // Cover-art actions end here. This answer and RunCoverArtAction both come from the cover-art
    // tools and are not passed to m_next, so what the menu offers and what it runs share one
    // source.
    bool HasCoverArtAction(int nAction) override { return HasCoverArtTool(nAction); }
    bool CanManageLinks() override { return m_next.CanManageLinks(); }
    int RunLibraryTool(int nTool, CMediaInfoArray& files) override { return m_next.RunLibraryTool(nTool, files); }
    int RunCoverArtAction(int nAction, CMediaInfoArray& files) override { return RunCoverArtTool(nAction, files); }
    void LocateFile(int nParameter, CMediaInfoArray& files) override { m_next.LocateFile(nParameter, files); }
    void GetLinks(const CMediaInfoArray& files, std::vector<SMenuLink>& aLinks) override
    {
        m_next.GetLinks(files, aLinks);
    }
    bool RunLink(const SMenuLink& link, CMediaInfoArray& files) override { return m_next.RunLink(link, files); }
    void ManageLinks() override { m_next.ManageLinks(); }
    bool EditExpression(CWString& strName, CWString& strExpression) override
    {
        return m_next.EditExpression(strName, strExpression);
    }
    bool AskForText(CWString& strText, const CWString& strPrompt, const CWString& strCaption) override
    {
        return m_next.AskForText(strText, strPrompt, strCaption);
    }
    bool AskYesNo(const CWString& strText, const CWString& strCaption) override
    {
        return m_next.AskYesNo(strText, strCaption);
    }

private:
    IContextMenuServices& m_next;
};

SFileImage LoadSelectionImage(const CMediaInfoArray& files)
{
    // The context only borrows a pointer, so this copy has to stay in scope until
    // GetSelectionImage returns.
    CMediaInfoArray selection(files);
    CLibraryToolContext context;
    context.pFiles = &selection;
    // The tool's return value is dropped, so the caller learns of a selection without a picture
    // only from what these fields hold afterwards.
    SFileImage result;
    SSelectionImageExtra extra;
    extra.nDecodeBox = kImagePageDecodeBox;
    (void)GetSelectionImage(context, result.spImage, result.strPath, result.strDescription, &extra);
    return result;
}

bool DescribeSelectionFormat(const CMediaInfoArray& files, CWString& strTitle, CWString& strText)
{
    CMediaInfoArray selection(files);
    CLibraryToolContext context;
    context.pFiles = &selection;
    // The code is narrowed to yes or no: anything but 0 counts as success.
    return GetFormatSummary(context, strTitle, strText) != 0;
}

} // namespace

void InstallCoverArtTools()
{
    // GetContextMenuServices has to be read before the next line replaces it. Being static, the
    // wrapper is built on the first call only, so a second call would install the same object
    // again and not wrap it around itself; it also lives on after this function, as the stored
    // pointer requires.
    static CCoverArtContextMenuServices s_services(GetContextMenuServices());
    SetContextMenuServices(&s_services);
    // The current table is read, two entries are replaced and the whole is written back, so the
    // other entries keep their values.
    SCoverArtToolServices services = GetCoverArtToolServices();
    services.fnOpenChooser = [](const CMediaInfoArray& files) { (void)CCoverArtWindow::Open(files, VXWndRef()); };
    services.fnStartSubmitTask = [](const CMediaInfoArray& files, bool bAutomatic) {
        CSubmitCoverArtThread::Launch(files, bAutomatic);
    };
    SetCoverArtToolServices(std::move(services));
    SetFileImageLoader(&LoadSelectionImage);
    SetCoverArtSubmitter([](const CMediaInfoArray& files) {
        CMediaInfoArray selection(files);
        CLibraryToolContext context;
        context.pFiles = &selection;
        (void)SubmitCoverArt(context, true);
    });
    SetFileFormatService(&DescribeSelectionFormat);
}
