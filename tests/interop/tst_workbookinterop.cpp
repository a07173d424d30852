// Our workbook with the spreadsheet programs suppliers use: openpyxl sees the protection, locks,
// validations and formats of our export; filled and saved by openpyxl, then by LibreOffice Calc as
// .xlsx and through .ods, it reads back with exactly the brands and prices typed; a workbook
// openpyxl writes from nothing reads too.
#include "data/ClientDataSet.h"
#include "proposal/ProcessRecord.h"
#include "proposal/SpreadsheetFile.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Brands a spreadsheet program would take for numbers, dates or percentages, and prices to the last digit.
const QStringList filled {"0800=1234.56", "007=0.0001", "1E5=10.5", "12/10=99", "50%=0.35"};
// Pairs by position with filled: "0800=1234.56" must read back as "0800 1234,5600", with the
// brand's leading zero kept and the price given a decimal comma and four decimals.
const QStringList expected {"0800 1234,5600", "007 0,0001", "1E5 10,5000", "12/10 99,0000", "50% 0,3500"};

} // namespace

// initTestCase prepares the export and the filled copy once; the test slots read those files and
// write their own results elsewhere, so they do not depend on one another.
class TestWorkbookInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openpyxlSeesOurExport();
    void filledByOpenpyxl();
    void savedAgainByCalc_data();
    void savedAgainByCalc();
    void writtenByOpenpyxl();

private:
    // True when the program ends normally with exit code 0; on a timeout or a failed start, output
    // is left untouched.
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);
    QStringList readBack(const QString& fileName); // "brand price" of each row, in order
    // Returns the path of the converted file, or an empty string when the conversion fails.
    QString calc(const QString& input, const QString& format, const QString& folder);

    QTemporaryDir m_dir;
    ClientDataSet m_items;
    QString m_export;
    // Stays empty when m_openpyxl is false, so slots must test that flag before using it.
    QString m_filled;
    bool m_openpyxl = false;
};

bool TestWorkbookInterop::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    // With the channels merged, a Python traceback on standard error lands in the same text as the
    // normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(300000))
        return false;
    const QString text = QString::fromUtf8(process.readAll());
    // Handed over before the exit code is judged, so a caller can show what a failing script
    // printed.
    if (output)
        *output = text;
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << "\n" << text;
        return false;
    }
    return true;
}

void TestWorkbookInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_items.loadFromFile(fixturePath(QStringLiteral("processos/CP_000124_2026.KRD")));
    m_items.setIndexFieldNames(ProcessRecord::INDEX_PROCESSO);
    QCOMPARE(m_items.recordCount(), 5);
    m_export = m_dir.filePath(QStringLiteral("itens.xlsx"));
    QString error;
    QVERIFY2(SpreadsheetFile::exportItems(m_items, m_export, &error), qPrintable(error));
    // The path is checked before the interpreter is started; a Python that lacks openpyxl exits
    // with an error and leaves the flag false, which makes the dependent slots skip instead of
    // fail.
    m_openpyxl = QFileInfo(QStringLiteral(INTEROP_PYTHON)).isExecutable()
        && run(QStringLiteral(INTEROP_PYTHON), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (m_openpyxl) {
        m_filled = m_dir.filePath(QStringLiteral("preenchida.xlsx"));
        // fill.py gets the source, the target and then the five brand=price texts as separate
        // arguments, without a shell that could alter "50%" or "12/10".
        QVERIFY(run(QStringLiteral(INTEROP_PYTHON),
                    QStringList {QStringLiteral(INTEROP_SCRIPTS "/fill.py"), m_export, m_filled} + filled));
    }
}

QStringList TestWorkbookInterop::readBack(const QString& fileName)
{
    QList<ProposalSheet::Entry> entries;
    QList<ProposalSheet::Problem> problems;
    QString error;
    // A read failure comes back as a one-element list, so the comparison in the calling slot fails
    // and displays the error text.
    if (!SpreadsheetFile::read(fileName, m_items.recordCount(), entries, problems, &error))
        return {error};
    QStringList result;
    // Problems go ahead of the entries, so a single reported row is enough to make the list differ
    // from the expected one.
    for (const auto& problem : problems)
        result << QStringLiteral("linha %1: %2").arg(problem.line).arg(problem.reason);
    for (const auto& entry : entries)
        result << entry.brand + u' ' + entry.price.valueText;
    return result;
}

void TestWorkbookInterop::openpyxlSeesOurExport()
{
    if (!m_openpyxl)
        QSKIP("python3 com openpyxl não encontrado (apt-get install python3-openpyxl)");
    QString output;
    const bool ok
        = run(QStringLiteral(INTEROP_PYTHON), {QStringLiteral(INTEROP_SCRIPTS "/check_export.py"), m_export}, &output);
    // The script's exit code is the verdict, and its output becomes the failure message.
    QVERIFY2(ok, qPrintable(output));
}

void TestWorkbookInterop::filledByOpenpyxl()
{
    if (!m_openpyxl)
        QSKIP("python3 com openpyxl não encontrado (apt-get install python3-openpyxl)");
    QCOMPARE(readBack(m_filled), expected);
}

QString TestWorkbookInterop::calc(const QString& input, const QString& format, const QString& folder)
{
    // The output keeps the input's base name, so a separate folder prevents a conversion to xlsx
    // from overwriting m_filled or the result of the other data row.
    QDir(m_dir.path()).mkpath(folder);
    const QString outDir = m_dir.filePath(folder);
    // A profile of its own, so that no other Calc session or setting of the machine takes part.
    const QString profile = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("perfil"))).toString();
    if (!run(QStringLiteral(SOFFICE_PROGRAM),
             {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
              QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, input}))
        return {};
    // The part of the format before the colon is the extension: "xlsx:Calc MS Excel 2007 XML"
    // gives "preenchida.xlsx". The path is composed, not checked, so callers test that the file
    // exists.
    return QDir(outDir).filePath(QFileInfo(input).completeBaseName() + u'.' + format.section(u':', 0, 0));
}

void TestWorkbookInterop::savedAgainByCalc_data()
{
    QTest::addColumn<bool>("throughOds");
    QTest::newRow("xlsx") << false;
    QTest::newRow("ods, then xlsx") << true;
}

void TestWorkbookInterop::savedAgainByCalc()
{
    QFETCH(bool, throughOds);
    if (!m_openpyxl)
        QSKIP("python3 com openpyxl não encontrado (apt-get install python3-openpyxl)");
    if (!QFileInfo(QStringLiteral(SOFFICE_PROGRAM)).isExecutable())
        QSKIP("LibreOffice Calc não encontrado (apt-get install libreoffice-calc-nogui)");
    QString input = m_filled;
    // The ods file replaces the input of the final conversion, so both rows end in an xlsx and
    // share the same expected list.
    if (throughOds) {
        input = calc(input, QStringLiteral("ods"), QStringLiteral("ods"));
        QVERIFY(QFileInfo::exists(input));
    }
    const QString saved = calc(input, QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
                               throughOds ? QStringLiteral("calc-ods") : QStringLiteral("calc"));
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(readBack(saved), expected);
}

void TestWorkbookInterop::writtenByOpenpyxl()
{
    if (!m_openpyxl)
        QSKIP("python3 com openpyxl não encontrado (apt-get install python3-openpyxl)");
    const QString written = m_dir.filePath(QStringLiteral("nova.xlsx"));
    // The two rows are expected back in the order they are passed here, "0800" before "Acme",
    // although their prefixes run 1:2 and then 1:1.
    QVERIFY(run(QStringLiteral(INTEROP_PYTHON),
                {QStringLiteral(INTEROP_SCRIPTS "/write_new.py"), written, QStringLiteral("1:2:0800=1234.56"),
                 QStringLiteral("1:1:Acme=0.0001")}));
    QCOMPARE(readBack(written), (QStringList {"0800 1234,5600", "Acme 0,0001"}));
}

QTEST_GUILESS_MAIN(TestWorkbookInterop)
#include "tst_workbookinterop.moc"
