#pragma once

#include <QFile>
#include <QStandardPaths>
#include <QString>

// Points the user's data folder (recovery journals, locks) at folder, for this test and the programs it starts, so
// that tests running side by side never share it and never touch the user's. Windows has no variable for it: there
// Qt's test mode gives the tests a folder apart from the user's, one for all of them, and add_qtest's DATA_FOLDER
// runs them one at a time (the program a test drives takes the same folder: RoteiroDeTeste).
inline void useOwnDataFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    QStandardPaths::setTestModeEnabled(true);
#else
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
#endif
}
