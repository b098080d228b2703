#pragma once

#include "ui/library/LibraryRecordsHost.h"
#include "ui/library/LibrarySearchHost.h"
#include "ui/library/LibraryViewHost.h"
#include "ui/library/LibraryWindowHost.h"

// The neighbours the library browser reaches, one interface each: the workbench's view and
// plot, the records, the search panel and the window. None is owned; all outlive the browser. A
// default-made interface stands for a neighbour that is not there.
struct LibraryBrowserHosts
{
    LibraryViewHost &view;
    LibraryRecordsHost &records;
    LibrarySearchHost &search;
    LibraryWindowHost &window;
};
