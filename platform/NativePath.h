#pragma once

#include <QString>

// A path as the user's system writes it, for every message that shows one: "\" between folders on Windows, "/"
// elsewhere. Paths are kept with "/" inside the program (Qt's form) and turned into this form only for the user.
QString nativePath(const QString& path);
// The same for a system whose separator is given: "\" turns every "/" into it, "/" leaves the path as it is.
QString nativePath(const QString& path, QChar separator);
