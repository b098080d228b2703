#pragma once

#include <QFont>

// The font of a table's cells the program draws in Tahoma. Where the system lacks Tahoma (Linux
// desktops), a condensed sans of about its width stands in, not the desktop's wider default: a
// table of six number columns then fits the side it was drawn for.
QFont tableCellFont(int pointSize);
