#pragma once

#include "data/DataSetModel.h"

#include <QFont>
#include <QRect>
#include <QTableView>

class ClientDataSet;
class Field;
class QPainter;

// A read-only data grid over a ClientDataSet: one row per visible record, columns from a column table,
// whole-row selection that is always shown. The current row and the dataset's current record follow each
// other both ways (a move in the grid scrolls the dataset, firing its afterScroll).
//
// Hooks, all emitted synchronously:
//  - drawColumnCell: after the default drawing of each data cell; may paint over it and call
//    defaultDrawColumnCell() to draw the cell's text again.
//  - keyDown: before the grid acts on a key; setting key to 0 swallows it.
//  - entered / exited: the focus came in from, or went to, another control of the same window. Focus lost to
//    a dialog or popup (and regained from it) fires neither.
// An exception from a handler (keyDown, entered, exited, or the dataset's afterScroll run by a move in the grid)
// is shown by the standard exception display at the grid's boundary; a key whose handler failed is not acted on.
// One from drawColumnCell is only logged: the cell keeps its default drawing.
// The grid that has the keyboard focus shows it with a frame in the highlight colour around its rows, since the
// current row is highlighted whether the grid has the focus or not.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    using Column = DataSetModel::Column;

    struct DrawCell
    {
        QPainter* painter = nullptr;
        QRect rect;
        int column = -1;
        int recNo = 0; // one-based record number of the row drawn, in the dataset's current order and filter
        bool selected = false;
        QFont font;
    };

    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const;

    // The column table; widths the user dragged are kept until the next call.
    void setColumns(const std::vector<Column>& columns);
    const std::vector<Column>& columns() const;
    Field* columnField(int column) const;
    DataSetModel* dataSetModel() const;

    // Draws the cell's display text over what is already in cell.rect, in cell.font and the field's alignment.
    void defaultDrawColumnCell(const DrawCell& cell) const;

signals:
    void drawColumnCell(const DBGrid::DrawCell& cell);
    void keyDown(int& key, Qt::KeyboardModifiers shift);
    void entered();
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyboardSearch(const QString& search) override;

private:
    class CellDelegate;

    void paintCell(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected);
    void followDataSet(int row);
    void applyColumnWidths();
    void updateRowHeight();
    void onApplicationFocusChanged(QWidget* old, QWidget* now);
    void setEntered(bool entered);

    DataSetModel* m_model;
    CellDelegate* m_delegate;
    std::vector<bool> m_userSized;
    int m_currentColumn = 0;
    bool m_followingDataSet = false;
    bool m_scrollPending = false;
    bool m_settingWidths = false;
    bool m_entered = false;
};
