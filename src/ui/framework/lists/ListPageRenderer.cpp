#include "ui/framework/lists/ListPageRenderer.h"

VXPageContext MakeDefaultPageContext(const CWString& strTitle)
{
    VXPageContext context;
    context.strTitle = strTitle;
    return context;
}

VXListPrinter::VXListPrinter(VXHeaderListCtrl* pList) : m_pList(pList)
{
}

VXListPrinter::~VXListPrinter()
{
    DeleteFonts();
}

void VXListPrinter::DeleteFonts()
{
}

int VXListPrinter::Paginate(const VXPageContext&, int& nHorizontalPages, int& nVerticalPages)
{
    nHorizontalPages = 1;
    nVerticalPages = 1;
    return 1;
}

int VXListPrinter::RenderPage(const VXPageContext&, int, int, HDC)
{
    return 0;
}

CWString VXListPrinter::FormatPageLabel(int, int)
{
    return CWString();
}

bool WriteListPdf(VXListPrinter&, const VXPageContext&, const CWString&)
{
    return false;
}

VXPrintSystem SetPrintSystem(VXPrintSystem system)
{
    return system;
}

int PrintList(VXHeaderListCtrl*, const CWString&)
{
    return 0;
}
