#pragma once

#include <QString>

class QFileDevice;

// Portuguese texts for the system errors a user meets with files: no space left, no permission, a folder where a
// file was meant, a read-only disk, a file or folder not found, and a few more. Messages that show the cause of a
// failed read or write take it from here, so that no English text of the system ends up inside a Portuguese
// message. An error without a text of its own keeps the system's.
QString systemErrorText(int errorCode); // an errno value
QString systemErrorText(const QFileDevice& file); // the last error of file, as Qt reported it
