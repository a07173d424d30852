// What a screen reader finds in the window, read through Qt's accessibility interfaces (the ones the AT-SPI
// bridge on Linux and UI Automation on Windows serve): each control's name, role and description, the names
// that follow the captions, the grids' rows, columns and cells, and the message box's kind and text.

#include "WindowTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

QAccessibleInterface* acessivel(QObject* objeto)
{
    return objeto ? QAccessible::queryAccessibleInterface(objeto) : nullptr;
}

QString nome(QObject* objeto)
{
    QAccessibleInterface* interface = acessivel(objeto);
    return interface ? interface->text(QAccessible::Name) : QStringLiteral("<sem interface>");
}

// The objects a control's accessible relations of the given kind point to.
QList<QObject*> relacionados(QObject* objeto, QAccessible::Relation relacao)
{
    QList<QObject*> objetos;
    for (const auto& [outro, tipo] : acessivel(objeto)->relations(relacao))
        objetos << outro->object();
    return objetos;
}

} // namespace

class TestWindowAccessibility : public WindowTest
{
    Q_OBJECT

private slots:
    void controlsAreNamedByTheirCaptions_data();
    void controlsAreNamedByTheirCaptions();
    void everyControlHasAName();
    void namesFollowTheCaptions();
    void gridsReportRowsColumnsAndCells();
    void messageBoxIsReadWithItsKindAndText();

private:
    template<typename T>
    T* componente(const QString& nomeObjeto) const
    {
        return janela()->findChild<T*>(nomeObjeto);
    }
    void escolhe(const QString& combo, int indice) { m_driver->choose(componente<QComboBox>(combo), indice); }
};

void TestWindowAccessibility::controlsAreNamedByTheirCaptions_data()
{
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("papel");
    QTest::addColumn<QString>("titulo"); // the label the reader relates to it; empty for none
    QTest::addColumn<bool>("descrito");

    struct Linha
    {
        const char* caso;
        const char* controle;
        const char* nome;
        QAccessible::Role papel;
        const char* titulo;
        bool descrito;
    };
    const auto combo = QAccessible::ComboBox;
    const auto texto = QAccessible::EditableText;
    const auto botao = QAccessible::Button;
    const auto tabela = QAccessible::Table;
    // The read-only texts sit in frames of their own, so their titles are no siblings a reader would relate.
    const Linha linhas[] = {
        {"purpose", "CMB_Finalidade", "Finalidade", combo, "STT_Finalidade", true},
        {"identification", "CMB_Identificacao", "Identificação", combo, "STT_Identificacao", true},
        {"supplier number", "MSK_CodigoNacional", "CNPJ", texto, "STT_CodigoNacional", true},
        {"supplier name", "EDT_NomeFornecedor", "Razão Social", texto, "STT_NomeFornecedor", true},
        {"confirm", "BBT_GravarFornecedor", "Confirmar", botao, "", true},
        {"object", "RCH_Objeto", "Objeto", texto, "", false},
        {"lots", "DBG_Lote", "Lotes", tabela, "", true},
        {"items", "DBG_Item", "Itens", tabela, "", true},
        {"especificacao", "RCH_Especificacao", "Especificação", texto, "", false},
        {"brand", "EDT_Marca", "Marca", texto, "STT_Marca", true},
        {"quantity", "MED_Quantidade", "Quantidade", texto, "STT_Quantidade", true},
        {"unit price", "MED_ValorUnitario", "Valor Unitário", texto, "STT_ValorUnitario", true},
        {"record", "BBT_Gravar", "Gravar", botao, "", true},
        {"total", "PNL_ValorTotal", "0,00", QAccessible::StaticText, "STT_ValorTotal", false},
        {"clear", "BBT_Limpar", "Limpar", botao, "", true},
        {"open process", "BBT_Arquivo", "Abrir Processo", botao, "", true},
        {"open proposals", "BBT_Proposta", "Abrir Propostas", botao, "", true},
        {"report", "BBT_Relatorio", "Relatorio", botao, "", true},
        {"close", "BBT_Encerrar", "Encerrar", botao, "", true},
        {"tutorial", "SPB_Tutorial", "F1 - Tutorial", botao, "", true},
    };
    for (const Linha& linha : linhas)
        QTest::newRow(linha.caso) << QString::fromUtf8(linha.controle) << QString::fromUtf8(linha.nome)
                                  << int(linha.papel) << QString::fromUtf8(linha.titulo) << linha.descrito;
}

void TestWindowAccessibility::controlsAreNamedByTheirCaptions()
{
    QFETCH(QString, controle);
    QFETCH(QString, nome);
    QFETCH(int, papel);
    QFETCH(QString, titulo);
    QFETCH(bool, descrito);

    auto* widget = this->componente<QWidget>(controle);
    QVERIFY(widget);
    QAccessibleInterface* interface = acessivel(widget);
    QVERIFY(interface);
#ifdef Q_OS_UNIX
    // On Linux Qt gives a combo box its value as name: Orca reads the caption through the label relation.
    if (papel == QAccessible::ComboBox)
        QCOMPARE(widget->accessibleName(), nome);
    else
#endif
        QCOMPARE(interface->text(QAccessible::Name).trimmed(), nome);
    QCOMPARE(int(interface->role()), papel);
    QCOMPARE(!interface->text(QAccessible::Description).isEmpty(), descrito);
    if (!titulo.isEmpty()) {
        auto* rotulo = this->componente<QLabel>(titulo);
        QCOMPARE(relacionados(widget, QAccessible::Label), QList<QObject*> {rotulo});
        QCOMPARE(relacionados(rotulo, QAccessible::Labelled), QList<QObject*> {widget});
    }
}

// A control the user can reach or read, added to the window later, is named too: every input, button, grid and
// text of the window, except the parts Qt makes of them (a grid's headers and scroll bars, a combo box's list).
void TestWindowAccessibility::everyControlHasAName()
{
    QStringList semNome;
    int controles = 0;
    const QList<QWidget*> widgets = janela()->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const bool controle = qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
            || qobject_cast<QAbstractButton*>(widget) || qobject_cast<DBGrid*>(widget)
            || qobject_cast<QTextEdit*>(widget);
        // The form's controls carry their component names; the parts Qt makes carry none, or a "qt_" one.
        if (!controle || widget->window() != janela() || widget->objectName().isEmpty()
            || widget->objectName().startsWith(u"qt_"))
            continue;
        ++controles;
        if (nome(widget).trimmed().isEmpty())
            semNome << widget->objectName();
    }
    QVERIFY2(semNome.isEmpty(), qPrintable(semNome.join(u' ')));
    QCOMPARE(controles, 19);
}

void TestWindowAccessibility::namesFollowTheCaptions()
{
    auto* numero = componente<QWidget>(QStringLiteral("MSK_CodigoNacional"));
    auto* fornecedor = componente<QWidget>(QStringLiteral("EDT_NomeFornecedor"));
    const QString cnpj = acessivel(numero)->text(QAccessible::Description);
    QVERIFY(cnpj.contains(u"14 dígitos"));

    escolhe(QStringLiteral("CMB_Identificacao"), 0);
    QCOMPARE(nome(numero), QStringLiteral("CNPF"));
    QCOMPARE(nome(fornecedor), QStringLiteral("Nome"));
    QVERIFY(acessivel(numero)->text(QAccessible::Description).contains(u"11 dígitos"));

    escolhe(QStringLiteral("CMB_Finalidade"), 0);
    QCOMPARE(nome(componente<QPushButton>(QStringLiteral("BBT_Arquivo"))), QStringLiteral("Abrir Cotação"));
    QCOMPARE(nome(componente<QLabel>(QStringLiteral("STT_NumeroProcesso"))).trimmed(), QStringLiteral("Cotação"));

    escolhe(QStringLiteral("CMB_Identificacao"), 1);
    QCOMPARE(nome(numero), QStringLiteral("CNPJ"));
    QCOMPARE(nome(fornecedor), QStringLiteral("Razão Social"));
    QCOMPARE(acessivel(numero)->text(QAccessible::Description), cnpj);
}

void TestWindowAccessibility::gridsReportRowsColumnsAndCells()
{
    abreProcesso(0, ProcessFiles::withLots(m_pasta->path(), {7, 8, 9}, QStringLiteral("CP_000321_2026.KRD")));
    QVERIFY(!m_respostas->pending());

    struct Esperado
    {
        const char* grade;
        int linhas;
        QStringList colunas;
        QStringList primeiraLinha;
    };
    const Esperado esperados[] = {
        {"DBG_Lote", 3, {"Número", "Descrição do Lote"}, {"0007", "LOTE 7"}},
        {"DBG_Item",
         2,
         {"Item", "Código", "Descrição", "Unid Med", "Quantidade", "Proposta", "Valor Unitário", "Valor Total"},
         {"0001", "001001", "PRODUTO 1", "RESMA", "10,0000", "0,0000", "0,0000", "0,00"}},
    };
    for (const Esperado& esperado : esperados) {
        QAccessibleTableInterface* tabela
            = acessivel(componente<DBGrid>(QLatin1String(esperado.grade)))->tableInterface();
        QVERIFY2(tabela, esperado.grade);
        QCOMPARE(tabela->rowCount(), esperado.linhas);
        QCOMPARE(tabela->columnCount(), int(esperado.colunas.size()));
        QStringList colunas;
        QStringList primeiraLinha;
        for (int coluna = 0; coluna < tabela->columnCount(); ++coluna) {
            colunas << tabela->columnDescription(coluna);
            QAccessibleInterface* celula = tabela->cellAt(0, coluna);
            QVERIFY(celula);
            primeiraLinha << celula->text(QAccessible::Name).trimmed();
        }
        QCOMPARE(colunas, esperado.colunas);
        QCOMPARE(primeiraLinha, esperado.primeiraLinha);
    }
}

void TestWindowAccessibility::messageBoxIsReadWithItsKindAndText()
{
    escolhe(QStringLiteral("CMB_Finalidade"), 1);
    QString nomeDaCaixa;
    QString descricao;
    QString textoLido;
    m_respostas->expect([&](QWidget* caixa) {
        QAccessibleInterface* interface = acessivel(caixa);
        nomeDaCaixa = interface->text(QAccessible::Name);
        descricao = interface->text(QAccessible::Description);
        // The text itself is a label of the box: a reader that walks the box finds it there too.
        auto* mensagem = caixa->findChild<QLabel*>(QStringLiteral("LBL_Mensagem"));
        textoLido = nome(mensagem);
        ModalResponder::ok()(caixa);
    });
    m_driver->click(m_driver->button("BBT_GravarFornecedor"));
    QVERIFY(!m_respostas->pending());
    QCOMPARE(nomeDaCaixa, QStringLiteral("Advertência"));
    QCOMPARE(descricao, QStringLiteral("O número do CNPJ deve ser informado."));
    QCOMPARE(textoLido, descricao);
}

VELQ_WINDOW_TEST_MAIN(TestWindowAccessibility)
#include "tst_windowaccessibility.moc"
