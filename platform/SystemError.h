#pragma once

#include <QString>

class QFileDevice;

// The reason of a failed system call as the user reads it, always in Portuguese: a text of its own for the
// errors a supplier meets when saving or opening a file (a full disk, no permission, a folder in the way, a
// read-only disk, a missing file or folder, a name too long, a loop of links…), the error's number for any other.
QString systemErrorText(int errorNumber);
// The same for the last error of a file opened or read through Qt, which keeps only the system's text of it:
// that text is matched against the system's texts of the errors above ("erro desconhecido" for Qt's "Unknown
// error").
QString systemErrorText(const QFileDevice& file);
