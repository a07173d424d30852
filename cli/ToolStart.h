#pragma once

#include <QStringList>

// What velq-pacote and its report program do once their application object exists: name and version, and on Windows
// the console set to show our UTF-8 output. Returns the command-line arguments without the program's name (on
// Windows from the wide command line, which keeps every character of a path; argv holds the ANSI code page's bytes
// there).
QStringList startTool(int argc, char* argv[]);
