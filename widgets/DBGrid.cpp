#include "widgets/DBGrid.h"

#include "data/ClientDataSet.h"
#include "widgets/Application.h"
#include "widgets/FocusEvents.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDBGrid, "propostas.dbgrid")

namespace {

// Text sits this far from the cell's left and right edges.
constexpr int TextMargin = 2;
// Width of a column whose field is unknown.
constexpr int FallbackColumnWidth = 64;
// Width of the frame that marks the grid with the keyboard focus.
constexpr int FocusFrameWidth = 2;

// The title row, as high as a title line needs and no higher, so that a short grid shows as many records as
// its height allows.
class TitleRow : public QHeaderView
{
public:
    explicit TitleRow(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.setHeight(fontMetrics().height() + 5);
        return size;
    }
};

} // namespace

class DBGrid::CellDelegate : public QAbstractItemDelegate
{
public:
    explicit CellDelegate(DBGrid* grid)
        : QAbstractItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid->paintCell(painter, option.rect, index, option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), m_grid->verticalHeader()->defaultSectionSize()};
    }

private:
    DBGrid* m_grid;
};

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DataSetModel(this))
    , m_delegate(new CellDelegate(this))
{
    setHorizontalHeader(new TitleRow(this));
    setModel(m_model);
    setItemDelegate(m_delegate);

    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setDragEnabled(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(false);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setMinimumSectionSize(1);

    // The current row keeps its highlight when the focus is elsewhere.
    QPalette pal = palette();
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, pal.brush(QPalette::Active, QPalette::Highlight));
    pal.setBrush(QPalette::Inactive, QPalette::HighlightedText, pal.brush(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    updateRowHeight();

    connect(m_model, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyColumnWidths);
    connect(titles, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_settingWidths)
            m_model->setColumnWidth(column, width);
    });
    connect(qApp, &QApplication::focusChanged, this, &DBGrid::onApplicationFocusChanged);
}

DBGrid::~DBGrid()
{
    // The base classes' destructors still move the focus and delete the model and the title row; none of that
    // may reach this part of the object any more.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(m_model, nullptr, this, nullptr);
    disconnect(horizontalHeader(), nullptr, this, nullptr);
}

void DBGrid::setDataSet(ClientDataSet* dataSet)
{
    m_model->setDataSet(dataSet);
}

ClientDataSet* DBGrid::dataSet() const
{
    return m_model->dataSet();
}

void DBGrid::setColumns(const std::vector<Column>& columns)
{
    m_currentColumn = 0;
    m_model->setColumns(columns);
}

const std::vector<DBGrid::Column>& DBGrid::columns() const
{
    return m_model->columns();
}

Field* DBGrid::columnField(int column) const
{
    return m_model->field(column);
}

DataSetModel* DBGrid::dataSetModel() const
{
    return m_model;
}

void DBGrid::defaultDrawColumnCell(const DrawCell& cell) const
{
    if (!cell.painter)
        return;
    const QModelIndex index = m_model->index(cell.recNo - 1, cell.column);
    if (!index.isValid())
        return;
    const QString text = m_model->data(index, Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const auto alignment = m_model->data(index, Qt::TextAlignmentRole).value<Qt::Alignment>();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;

    QPainter* painter = cell.painter;
    painter->save();
    painter->setClipRect(cell.rect, Qt::IntersectClip);
    painter->setFont(cell.font);
    painter->setPen(palette().color(group, cell.selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(cell.rect.adjusted(TextMargin, 0, -TextMargin, 0), int(alignment) | Qt::TextSingleLine, text);
    painter->restore();
}

void DBGrid::paintCell(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected)
{
    DrawCell cell;
    cell.painter = painter;
    cell.rect = rect;
    cell.column = index.column();
    cell.recNo = index.row() + 1;
    cell.selected = selected;
    cell.font = font();

    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter->fillRect(rect, palette().brush(group, selected ? QPalette::Highlight : QPalette::Base));
    defaultDrawColumnCell(cell);
    // A message box from inside a paint would be painted over and over; the cell keeps its default drawing.
    try {
        emit drawColumnCell(cell);
    } catch (const std::exception& error) {
        qCWarning(lcDBGrid) << "drawColumnCell:" << error.what();
    }
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    try {
        emit keyDown(key, event->modifiers());
    } catch (const std::exception& error) {
        // The handler failed: the grid does not act on the key either.
        event->accept();
        Application::showException(error);
        return;
    }
    if (key == 0) {
        event->accept();
        return;
    }
    if (key != event->key()) {
        QKeyEvent replaced(event->type(), key, event->modifiers());
        QTableView::keyPressEvent(&replaced);
        event->setAccepted(replaced.isAccepted());
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const QBrush brush = palette().brush(QPalette::Active, QPalette::Highlight);
    painter.fillRect(QRect(area.left(), area.top(), area.width(), FocusFrameWidth), brush);
    painter.fillRect(QRect(area.left(), area.bottom() - FocusFrameWidth + 1, area.width(), FocusFrameWidth), brush);
    painter.fillRect(QRect(area.left(), area.top(), FocusFrameWidth, area.height()), brush);
    painter.fillRect(QRect(area.right() - FocusFrameWidth + 1, area.top(), FocusFrameWidth, area.height()), brush);
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the painted rows, the focus frame with them: it is painted again in place.
    if (hasFocus())
        viewport()->update();
}

void DBGrid::focusInEvent(QFocusEvent* event)
{
    viewport()->update();
    QTableView::focusInEvent(event);
    // Coming back from a dialog or popup is no entering; but if the focus was given to the grid while the window
    // was inactive, this is the first the grid hears of it.
    if (!m_entered)
        setEntered(true);
}

void DBGrid::focusOutEvent(QFocusEvent* event)
{
    viewport()->update();
    QTableView::focusOutEvent(event);
    if (m_entered && !FocusEvents::isWindowReason(event->reason()))
        setEntered(false);
}

void DBGrid::onApplicationFocusChanged(QWidget*, QWidget* now)
{
    // The focus moved on inside this window while the window was inactive (say, behind a message box that has
    // just closed): the focus-out the grid got then was a window switch, so it has not left yet.
    if (m_entered && now && now != this && now->window() == window())
        setEntered(false);
}

void DBGrid::setEntered(bool entered)
{
    m_entered = entered;
    Application::guarded([this, entered] {
        if (entered)
            emit this->entered();
        else
            emit exited();
    })();
}

void DBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateRowHeight();
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    m_currentColumn = current.column();
    // The dataset's scroll handlers run here, inside the view's own frames.
    if (!m_followingDataSet)
        Application::guarded([this, row = current.row()] { m_model->moveToRow(row); })();
}

QModelIndex DBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // With whole rows selected, Home and End go to the first and last record, not along the row.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

QItemSelectionModel::SelectionFlags DBGrid::selectionCommand(const QModelIndex& index, const QEvent*) const
{
    // The current row is always the selected one: no Ctrl+click that deselects it, no selecting on release.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void DBGrid::keyboardSearch(const QString&)
{
    // Typing is not a way to move: the record moves only by navigation keys and the mouse.
}

void DBGrid::followDataSet(int row)
{
    QScopedValueRollback guard(m_followingDataSet, true);
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selectionModel()->clear();
        return;
    }
    const int column = qBound(0, m_currentColumn, m_model->columnCount() - 1);
    const QModelIndex index = m_model->index(row, column);
    // A pass over the records (a total, a check) moves the dataset once per record; scrolling the
    // view at each move would blit the viewport 100,000 times. The current row follows at once, the
    // view scrolls once, to wherever the dataset stands when the event loop runs again.
    const bool autoScrolling = hasAutoScroll();
    setAutoScroll(false);
    if (currentIndex() != index)
        setCurrentIndex(index);
    else
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(autoScrolling);
    if (!m_scrollPending) {
        m_scrollPending = true;
        QTimer::singleShot(0, this, [this] {
            m_scrollPending = false;
            if (currentIndex().isValid())
                scrollTo(currentIndex());
        });
    }
}

void DBGrid::applyColumnWidths()
{
    QScopedValueRollback guard(m_settingWidths, true);
    const auto& columns = m_model->columns();
    const QFontMetrics metrics = fontMetrics();
    for (int c = 0; c < int(columns.size()); ++c) {
        int width = columns[size_t(c)].width;
        if (width <= 0) {
            const Field* field = m_model->field(c);
            const int titleWidth = metrics.horizontalAdvance(columns[size_t(c)].title);
            width = field
                ? qMax(field->displayWidth() * metrics.horizontalAdvance(QLatin1Char('0')), titleWidth) + 2 * TextMargin
                : FallbackColumnWidth;
        }
        if (columnWidth(c) != width)
            setColumnWidth(c, width);
    }
}

void DBGrid::updateRowHeight()
{
    // One text line, its margins and the grid line below it.
    const int height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}
