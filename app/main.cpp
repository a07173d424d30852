#include "app/UNT_VELQPropostas.h"
#include "widgets/Application.h"
#include "widgets/FontSetup.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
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
        if (traducaoQt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            application.installTranslator(&traducaoQt);

        TFRM_VELQPropostas FRM_VELQPropostas;
        FRM_VELQPropostas.show();
        // A file given on the command line or opened from the file manager (.KRD, .PRO).
        const QStringList argumentos = Application::arguments();
        if (argumentos.size() > 1)
            QTimer::singleShot(0, &FRM_VELQPropostas,
                               Application::guarded([&FRM_VELQPropostas, arquivo = argumentos.at(1)] {
                                   FRM_VELQPropostas.AbreArquivoInicial(arquivo);
                               }));
        return Application::exec();
    });
}
