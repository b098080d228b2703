#pragma once

#include "LibraryRecordsHost.h"
#include "LibrarySearchHost.h"
#include "LibraryViewHost.h"
#include "LibraryWindowHost.h"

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
