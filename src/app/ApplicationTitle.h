#pragma once
#include <QString>

// The title that names the program in the taskbar and on the exception display. It is formed
// from the program's file name: the folder is dropped, the name is cut at its first ".", and
// every character after the first is lower-cased (ABC.Tool gives Abc).
QString ApplicationTitleFromPath(const QString &programPath);
