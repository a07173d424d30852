// Writes the benchmark's process files: 200, 5,000 and 100,000 items in lots of 50, binary and XML.
//   bench_generate [PASTA]
#include "bench/ProcessGenerator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

// Six files come out, smallest first, each size as binary and then XML; bench_convert, given the
// same folder, finds the 100,000-item binary one by name instead of making it.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTextStream out(stdout);
    for (int items : {200, 5000, 100000}) {
        for (PacketFormat format : {PacketFormat::Binary, PacketFormat::Xml}) {
            QString error;
            // The first failure ends the run with status 2, leaving the files of earlier passes in
            // place.
            if (!ProcessGenerator::write(folder, items, format, &error)) {
                QTextStream(stderr) << error << '\n';
                return 2;
            }
            const QString name = ProcessGenerator::fileName(folder, items, format);
            out << name << ": " << QFileInfo(name).size() << " bytes\n";
        }
    }
    return 0;
}
