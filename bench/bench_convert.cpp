// velq-pacote convert of the 100,000-item process file, and of a proposal file made from it with a change log,
// against a durable copy of the same bytes (dd bs=1M conv=fsync). The two run in pairs, one right after the other,
// so that both meet the same load on the machine; each starts after a sync, with no output file left from before.
// Prints the medians, the median of the pairs' ratios (copy time / convert time; goal at least 0.5) and the peak
// memory of the convert.
//   bench_convert [PASTA] [PARES]   PASTA: where the files are, or are made (default "."); PARES: default 15
// Linux only (fork, wait4); build with -DCMAKE_BUILD_TYPE=Release for figures worth quoting.
#include "bench/ProcessGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run
{
    double ms = 0;
    long peakKb = 0;
};

[[noreturn]] void fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    std::exit(2);
}

// Runs program with arguments, its output thrown away, and times it from the start to the end of the process.
Run timed(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> storage {QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        if (FILE* null = std::freopen("/dev/null", "w", stdout); !null)
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        fail(QStringLiteral("fork falhou"));
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 falhou (situação %2)").arg(program).arg(status));
    return {double(timer.nsecsElapsed()) / 1e6, usage.ru_maxrss};
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void compare(const QString& input, int pairs, const QString& tool, QTextStream& out)
{
    const QString output = QFileInfo(input).absolutePath() + QStringLiteral("/convert-saida.tmp");
    std::vector<double> copies;
    std::vector<double> converts;
    std::vector<double> ratios;
    long peakKb = 0;
    (void)timed(QStringLiteral("cat"), {input}); // into the page cache, as for every run after it
    for (int pair = 0; pair < pairs; ++pair) {
        QFile::remove(output);
        sync();
        const Run copy = timed(QStringLiteral("dd"),
                               {QStringLiteral("if=") + input, QStringLiteral("of=") + output, QStringLiteral("bs=1M"),
                                QStringLiteral("conv=fsync"), QStringLiteral("status=none")});
        QFile::remove(output);
        sync();
        const Run convert = timed(tool, {QStringLiteral("convert"), input, output});
        copies.push_back(copy.ms);
        converts.push_back(convert.ms);
        ratios.push_back(copy.ms / convert.ms);
        peakKb = std::max(peakKb, convert.peakKb);
    }
    QFile::remove(output);
    const double ratio = median(ratios);
    out << QStringLiteral("%1 (%2 MB): cópia durável %3 ms, convert %4 ms (medianas de %5 pares); razão %6 "
                          "(mín. %7, máx. %8; meta ≥ 0,5: %9); pico do convert %10 MB\n")
               .arg(QFileInfo(input).fileName())
               .arg(double(QFileInfo(input).size()) / 1e6, 0, 'f', 0)
               .arg(median(copies), 0, 'f', 0)
               .arg(median(converts), 0, 'f', 0)
               .arg(pairs)
               .arg(ratio, 0, 'f', 2)
               .arg(*std::min_element(ratios.begin(), ratios.end()), 0, 'f', 2)
               .arg(*std::max_element(ratios.begin(), ratios.end()), 0, 'f', 2)
               .arg(ratio >= 0.5 ? QStringLiteral("atingida") : QStringLiteral("NÃO atingida"))
               .arg(double(peakKb) / 1024.0, 0, 'f', 0);
    out.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString folder = QDir(arguments.value(0, QStringLiteral("."))).absolutePath();
    const int pairs = std::max(1, arguments.value(1, QStringLiteral("15")).toInt());
    const QString tool = QStringLiteral(VELQ_PACOTE);
    QTextStream out(stdout);

    const QString process = ProcessGenerator::fileName(folder, 100000, PacketFormat::Binary);
    QString error;
    if (!QFileInfo::exists(process) && !ProcessGenerator::write(folder, 100000, PacketFormat::Binary, &error))
        fail(error);
    // The proposal file the window writes for it: every record edited by the supplier, proposals on top.
    const QString withLog = folder + QStringLiteral("/comlog-100000.KRD");
    if (!QFileInfo::exists(withLog)
        && QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_packet"),
                             {QStringLiteral("--com-log"), process, withLog, QStringLiteral("3000")})
            != 0)
        fail(QStringLiteral("bench_packet --com-log falhou"));

    out << "Carga da máquina (1, 5, 15 min): " << loadAverage() << '\n';
    compare(process, pairs, tool, out);
    compare(withLog, pairs, tool, out);
    out << "Carga da máquina ao fim: " << loadAverage() << '\n';
    return 0;
}
