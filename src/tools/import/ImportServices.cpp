/*
 * Keeps one set of services, created on first use; the setter replaces it whole and the getter
 * lends it.
 */
#include "tools/import/ImportServices.h"

#include <utility>

namespace {

SImportServices& Services()
{
    static SImportServices s_services;
    return s_services;
}

} // namespace

void SetImportServices(SImportServices services)
{
    Services() = std::move(services);
}

const SImportServices& GetImportServices()
{
    return Services();
}
