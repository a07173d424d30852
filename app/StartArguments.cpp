#include "app/StartArguments.h"

#include "app/RoteiroDeTeste.h"
#include "app/UNT_VELQPropostas.h"
#include "widgets/Application.h"

#include <QDeadlineTimer>
#include <QFont>
#include <QFontInfo>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

namespace StartArguments {

namespace {

// How long the window may take to be shown on the screen (a loaded machine, a slow X server).
constexpr int ExposeTimeout = 10000;
constexpr int PollInterval = 20;

// What the self-test found wrong, one sentence each; empty when the start-up is whole.
QStringList startUpFaults(const QWidget& window)
{
    QStringList faults;
    if (!window.isVisible() || !window.windowHandle() || !window.windowHandle()->isExposed())
        faults << QStringLiteral("a janela não foi exibida.");
    const QString family = window.font().family();
    const QStringList substitutes = QFont::substitutes(family);
    const QString resolved = QFontInfo(window.font()).family();
    // The family itself where FontSetup renamed the forms' family to an installed one (Windows), else a substitute.
    if (resolved.compare(family, Qt::CaseInsensitive) != 0 && !substitutes.contains(resolved, Qt::CaseInsensitive))
        faults << QStringLiteral("a fonte %1 dos formulários resolve para %2, não para %3.")
                      .arg(family, resolved,
                           substitutes.isEmpty() ? QStringLiteral("uma fonte substituta")
                                                 : substitutes.join(QStringLiteral(" ou ")));
    // A text of Qt's own dialog buttons: in Portuguese only when Qt's pt_BR translation was installed.
    if (QCoreApplication::translate("QPlatformTheme", "Cancel") != u"Cancelar")
        faults << QStringLiteral("a tradução do Qt para o português não foi carregada.");
    return faults;
}

void selfTest(TFRM_VELQPropostas& window, QDeadlineTimer deadline)
{
    const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();
    if (!exposed && !deadline.hasExpired()) {
        QTimer::singleShot(PollInterval, &window, [&window, deadline] { selfTest(window, deadline); });
        return;
    }
    const QStringList faults = startUpFaults(window);
    QTextStream out(stdout);
    if (faults.isEmpty()) {
        out << "Autoteste: janela exibida, fonte " << QFontInfo(window.font()).family()
            << ", textos do Qt em português.\n";
    } else {
        for (const QString& fault : faults)
            out << "Autoteste falhou: " << fault << '\n';
    }
    out.flush();
    QCoreApplication::exit(faults.isEmpty() ? 0 : 1);
}

} // namespace

void apply(TFRM_VELQPropostas& window, const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        // Typed work waiting in recovery journals is told at once, with how to get it back.
        window.AvisaRecuperacao();
        return;
    }
    if (RoteiroDeTeste::inicia(arguments, window))
        return;
    if (arguments.constFirst() == u"--self-test") {
        QTimer::singleShot(0, &window, [&window] { selfTest(window, QDeadlineTimer(ExposeTimeout)); });
        return;
    }
    QTimer::singleShot(0, &window, Application::guarded([&window, arquivo = arguments.constFirst()] {
                           window.AbreArquivoInicial(arquivo);
                       }));
}

} // namespace StartArguments
