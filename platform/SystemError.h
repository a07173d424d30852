#pragma once

#include <QString>

// The reason of a failed system call as the user reads it: a Portuguese text for the errors a supplier
// meets when saving or opening a file (a full disk, no permission, a folder in the way, a read-only
// disk, a missing file or folder), the system's own text for any other.
QString systemErrorText(int errorNumber);
