// The entry points of the image objects and the font service.

#include "modules/tools/FontService.h"
#include "modules/tools/ImageObject.h"
#include "system/modules/ModuleLoader.h"

HALVORA_MODULE_ENTRY CVXImage* CreateVXImage(int nVersion)
{
    if (nVersion != CVXImage::c_nInterfaceVersion)
        return nullptr;
    return NewImageObject();
}

HALVORA_MODULE_ENTRY CFontHelper* CreateFontHelper(int nVersion)
{
    if (nVersion != CFontHelper::c_nInterfaceVersion)
        return nullptr;
    return NewFontService();
}
