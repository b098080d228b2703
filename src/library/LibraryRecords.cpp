#include "LibraryRecords.h"

namespace LibraryRecords {

const QStringList &spectraInsertColumns()
{
    static const QStringList columns = {
        "peakshift",   "uuid",        "catenumber",    "name",          "iupacname",  "cateid",     "catename",
        "casno",       "inchikey",    "formula",       "weight",        "molecular",  "provider",   "hsnumber",
        "purity",      "properties",  "toxicology",    "purpose",       "storage",    "remark",     "upload",
        "username",    "imgs",        "gpsinfo",       "laserlength",   "laserlevel", "intgrtime",  "orglength",
        "orgwavelength", "orgintensity", "prelength",  "prewavelength", "preintensity", "peakrshitidx",
        "peakintensity", "feature",   "devicename",    "serrialnumber", "comment",    "modifydate", "createdate"};
    return columns;
}

const QStringList &arrayKeys()
{
    static const QStringList keys = {"peakshift",    "orgwavelength", "orgintensity", "prewavelength",
                                     "preintensity", "peakrshitidx",  "peakintensity"};
    return keys;
}

} // namespace LibraryRecords
