#pragma once

#include "app/UNT_VELQPropostas.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DBGrid;
class ModalResponder;
class QComboBox;
class QPushButton;
class QWidget;

// Drives the main window as a supplier does: mouse clicks and keys on its controls, found by their names, with
// the message dialogs and the open dialog answered by the ModalResponder given. The window tests and bench_app
// share it. A step that cannot be done (no such control, the focus never reached a field, a dialog never opened)
// is reported to the failure handler, with the caller's file and line, and the step stops there; by default it
// fails the running test.
class WindowDriver
{
public:
    // Where a step was asked for: the caller's file and line, taken as default arguments (std::source_location is
    // not in every compiler the project builds with).
    struct CallSite
    {
        CallSite(const char* file = __builtin_FILE(), int line = __builtin_LINE())
            : file(file)
            , line(line)
        {
        }
        const char* file;
        int line;
    };

    using Failure = std::function<void(const QString& what, const CallSite& where)>;

    explicit WindowDriver(ModalResponder& responder, Failure failure = failTheTest);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Destroys the window there was and makes a new one, shown and active; false when it never became active.
    [[nodiscard]] bool showNewWindow();
    TFRM_VELQPropostas* window() const { return m_window.get(); }
    ModalResponder& responder() const { return m_responder; }

    // The window's child of that name and class, or null.
    template<typename T>
    T* find(const char* name) const
    {
        return m_window ? m_window->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    QPushButton* button(const char* name) const;

    void click(QWidget* target, CallSite where = {});
    // Clicks the field, selects and deletes what it holds and types text key by key, non-ASCII letters too.
    void type(QWidget* target, const QString& text, CallSite where = {});
    // Moves the combo box's choice to index with the arrow keys, as the keyboard does.
    void choose(QComboBox* combo, int index, CallSite where = {});
    // Clicks a row's second cell, the row scrolled into view first as with the scroll bar.
    void clickRow(DBGrid* grid, int row, CallSite where = {});

    // Chooses the identification (0 CNPF, 1 CNPJ), types number and name and clicks "Confirmar".
    void confirmSupplier(int identification, const QString& number, const QString& name, CallSite where = {});
    // Clicks fileButton and answers the open dialog with path.
    void open(QPushButton* fileButton, const QString& path, CallSite where = {});
    // Chooses the purpose (0 "Cotação de Preços", 1 "Processo Licitatório"), confirms a CNPJ supplier and opens
    // the process file at path with "Abrir Cotação"/"Abrir Processo".
    void openProcess(int purpose, const QString& path, const QString& number, const QString& name, CallSite where = {});
    // Types brand, quantity (item mode only: empty leaves it) and price into the item's panel.
    void fillItem(const QString& brand, const QString& quantity, const QString& price, CallSite where = {});
    // fillItem, then "Gravar".
    void recordItem(const QString& brand, const QString& quantity, const QString& price, CallSite where = {});
    // Clicks "Encerrar" with an Ok waiting for each of the dialogs that follow (a question, the file written);
    // gives back what they showed (ModalResponder::takeLog()).
    QStringList close(int dialogs = 1, CallSite where = {});

    // Records a failure of the running test (QTest::qFail).
    static void failTheTest(const QString& what, const CallSite& where);

private:
    bool check(bool condition, const QString& what, const CallSite& where);

    ModalResponder& m_responder;
    Failure m_failure;
    std::unique_ptr<TFRM_VELQPropostas> m_window;
};
