#include "ui/main/headers/ViewHeaderPlace.h"

CWString PlaceHeaderText(CHVViewInfo*)
{
    return CWString();
}

bool PlaceHasMenu(CHVViewInfo*)
{
    return false;
}

int PlaceFillMenu(CHVViewInfo*, CHVMenu&, const VXWndRef&)
{
    return 0;
}

CHVViewInfo* TabViewInfo(int)
{
    return nullptr;
}

bool PlaceSavedSelection(CHVViewInfo*, CMediaInfoArray&)
{
    return false;
}
