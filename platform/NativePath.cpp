/*
 * Replaces slashes in a copy of the path; the one-argument form delegates with QDir's separator.
 */
#include "platform/NativePath.h"

#include <QDir>

QString nativePath(const QString& path)
{
    return nativePath(path, QDir::separator());
}

QString nativePath(const QString& path, QChar separator)
{
    if (separator == u'/')
        return path;
    QString shown = path;
    return shown.replace(u'/', separator);
}
