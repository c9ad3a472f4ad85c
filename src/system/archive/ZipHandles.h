#pragma once
// Owners of libzip handles, for the archive .cpp files only (this header pulls in <zip.h>).

#include <zip.h>

#include <memory>
#include <string>

// An archive that was not closed on purpose is discarded: nothing is written.
struct CZipDiscard {
    void operator()(zip_t* p) const { ::zip_discard(p); }
};
using CZipPtr = std::unique_ptr<zip_t, CZipDiscard>;

struct CZipFileClose {
    void operator()(zip_file_t* p) const { ::zip_fclose(p); }
};
using CZipFilePtr = std::unique_ptr<zip_file_t, CZipFileClose>;

// libzip's text for an error code of zip_open.
inline std::string ZipOpenErrorText(int nError)
{
    zip_error_t error;
    ::zip_error_init_with_code(&error, nError);
    std::string strText = ::zip_error_strerror(&error);
    ::zip_error_fini(&error);
    return strText;
}
