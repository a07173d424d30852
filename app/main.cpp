/*
 * Starts the program: icon, font and Qt translation are set before the main window is created,
 * then the start arguments are applied to the window already shown and the event loop runs. All of
 * it happens inside runGuarded, whose result is the exit code.
 */
#include "app/StartArguments.h"
#include "app/UNT_VELQPropostas.h"
#include "widgets/Application.h"
#include "widgets/FontSetup.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    return Application::runGuarded([&application] {
        QIcon icone;
        for (int tamanho : {16, 32, 48, 64, 128, 256})
            icone.addFile(QStringLiteral(":/app/icons/VELQRegistraPropostas-%1.png").arg(tamanho));
        Application::setWindowIcon(icone);
        FontSetup::apply();

        // The file dialog and the preview speak Portuguese whatever the system's language.
        QTranslator traducaoQt;
        // If no translation is found, the Qt dialogs just keep their built-in texts.
        if (traducaoQt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            application.installTranslator(&traducaoQt);

        TFRM_VELQPropostas FRM_VELQPropostas;
        FRM_VELQPropostas.show();
        // mid(1) drops the program's own name.
        StartArguments::apply(FRM_VELQPropostas, Application::arguments().mid(1));
        return Application::exec();
    });
}
