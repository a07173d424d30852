#pragma once

// What the tests of the main window share: a fresh window in each test, driven by the WindowDriver, its dialogs
// answered by a ModalResponder that fails the test in cleanup() on a dialog nobody expected or one that never
// opened, a temporary folder, and the program's texts that more than one test expects.

#include "support/ModalResponder.h"
#include "support/ProcessFiles.h"
#include "support/WindowDriver.h"

#include "app/UNT_VELQPropostas.h"
#include "controls/MemoEdit.h"
#include "data/ClientDataSet.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"
#include "widgets/FontSetup.h"
#include "widgets/MaskedEdit.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline const QString CnpjValido = QStringLiteral("11222333000181");
inline const QString NomeFornecedor = QStringLiteral("Papelaria Sapucaí Ltda");

// How the responder's log begins for each kind of message and for the open dialog.
inline const QString Adv = QStringLiteral("Advertência . . . | ");
inline const QString Err = QStringLiteral("Erro . . . | ");
inline const QString Inf = QStringLiteral("Informação . . . | ");
inline const QString Con = QStringLiteral("Confirmação . . . | ");
inline const QString Dialogo = QStringLiteral("OPG_Arquivo | ");

inline const QString ZeroConfirma = QStringLiteral("O valor unitário deve ser maior que 0 ( zero )\n"
                                                   "Um valor igual a 0 anulará a proposta do item. Confirma?");
inline const QString Descartar = Con
    + QStringLiteral("As propostas registradas ainda não foram gravadas.\n"
                     "Para gravá-las, escolha Cancelar e use \"Encerrar\".\n"
                     "Deseja descartá-las?");
inline const QString SemPropostas = QStringLiteral("Atenção! Existem itens sem propostas. Confirma o encerramento?.");

QString gravado(const QString& nome);
QString lotesIncompletos(const QString& lotes, bool varios);

class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { preparaJanela(); }
    void cleanup() { encerraJanela(); }

protected:
    // A fresh window in a temporary folder, and at the end the check that every expected dialog opened and no
    // other did; a test with more to prepare calls them from its own init() and cleanup().
    void preparaJanela();
    void encerraJanela();
    TFRM_VELQPropostas* janela() const { return m_driver->window(); }
    template<typename T>
    T* controle(const char* nome) const
    {
        return m_driver->find<T>(nome);
    }
    QPushButton* botao(const char* nome) const { return controle<QPushButton>(nome); }
    QLabel* rotulo(const char* nome) const { return controle<QLabel>(nome); }
    TMemoEdit* memo(const char* nome) const { return controle<TMemoEdit>(nome); }
    DBGrid* grade(const char* nome) const { return controle<DBGrid>(nome); }
    ClientDataSet* dataSet(const char* nome) const { return controle<ClientDataSet>(nome); }

    void abreProcesso(int finalidade, const QString& caminho, const QString& numero = CnpjValido,
                      WindowDriver::CallSite onde = {})
    {
        m_driver->openProcess(finalidade, caminho, numero, NomeFornecedor, onde);
    }
    // The lots CDS_Lote lists, "number description" each.
    QStringList lotes();
    // The proposal file written in the test's folder holds exactly the typed proposals over the process file, stored
    // as loaded with each record replaced once by the supplier's pass in item order.
    void confereGravado(const QString& nome, const QString& processo,
                        const QHash<int, ProcessFiles::Proposal>& propostas);

    std::unique_ptr<ModalResponder> m_respostas;
    std::unique_ptr<WindowDriver> m_driver;
    std::unique_ptr<QTemporaryDir> m_pasta;
    QString m_pastaInicial;
};

// The main() of a window test: the application object first, with the program's fonts, and no quitting when a
// test closes the window.
#define VELQ_WINDOW_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        Application application(argc, argv);                                                                           \
        FontSetup::apply();                                                                                            \
        Application::setQuitOnLastWindowClosed(false);                                                                 \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
