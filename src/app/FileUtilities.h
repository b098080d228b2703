#pragma once

#include <QString>

// Removes a folder with its files and sub-folders. An empty path, the file-system
// root and the home folder are refused (false); a folder that does not exist is
// already gone (true). Symbolic links are removed, never followed. Hidden entries
// are not listed, so a folder that still holds one stays and reports false.
bool removeDirectoryRecursively(const QString &path);

// False for an empty name or one holding \ / : * ? " < > 《 》 or |.
bool isValidFileName(const QString &name);

// Cuts path before its last "." (whole when there is none), then appends
// extension, with a "." first unless the extension already holds one.
void replaceFileExtension(QString &path, const QString &extension);

// The path with every ".csv" removed from its file name, the stem the acquisition's file names
// are made of; the folders keep their names, also one named with ".csv".
QString withoutCsv(const QString &path);
