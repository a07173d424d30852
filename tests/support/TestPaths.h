#pragma once

#include <QDir>
#include <QString>
#include <QTest>

// Fixtures made for this project live in tests/fixtures. The conformance set, data packets written by other
// programs, is other people's data and stays outside the repository: CONFORMANCE_DIR names its folder, or is
// empty when it is absent, and the tests that need it skip with a reason.
inline QString fixturePath(const QString& relative)
{
    return QStringLiteral(TEST_FIXTURES_DIR "/") + relative;
}

inline bool haveConformance()
{
    const QString folder = QStringLiteral(CONFORMANCE_DIR);
    return !folder.isEmpty() && QDir(folder).exists();
}

inline QString conformancePath(const QString& relative)
{
    return QStringLiteral(CONFORMANCE_DIR "/") + relative;
}

#define SKIP_WITHOUT_CONFORMANCE()                                                                                     \
    do {                                                                                                               \
        if (!haveConformance())                                                                                        \
            QSKIP("the conformance set of other programs' packets is absent: configure with "                          \
                  "cmake -DVELQ_CONFORMANCE_DIR=FOLDER");                                                              \
    } while (false)
