#include "widgets/FocusEvents.h"

#include "widgets/Application.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

bool contains(const QWidget* container, const QWidget* widget)
{
    return container && widget && (container == widget || container->isAncestorOf(widget));
}

int depthOf(const QWidget* widget)
{
    int depth = 0;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        ++depth;
    return depth;
}

// Where the focus of window is: the application's focus widget, or, while a box or another
// window is active, the control the window will give the focus to when it is active again.
QWidget* focusOf(const QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window)
        return focus;
    return window ? window->focusWidget() : nullptr;
}

} // namespace

// One application-wide filter sees every focus event before its widget does, so that a
// panel and the controls inside it are told in the right order.
class FocusEventsDispatcher : public QObject
{
public:
    static FocusEventsDispatcher* instance()
    {
        if (!s_instance) {
            s_instance = new FocusEventsDispatcher(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(s_instance);
        }
        return s_instance;
    }

    // Null once the application object, its owner, is gone.
    static FocusEventsDispatcher* existing() { return s_instance; }

    void add(FocusEvents* watcher) { m_watchers.push_back(watcher); }
    void remove(FocusEvents* watcher) { std::erase(m_watchers, watcher); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!receiver->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            break;
        case QEvent::Show:
            noteModalShown(static_cast<QWidget*>(receiver));
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return takeStalePress();
        default:
            return false;
        }
        auto* widget = static_cast<QWidget*>(receiver);
        const auto* focusEvent = static_cast<QFocusEvent*>(event);
        std::optional<MousePressFocusChange> pressMove;
        if (focusEvent->reason() == Qt::MouseFocusReason)
            pressMove.emplace(*this);
        return dispatchFocus(widget, focusEvent);
    }

private:
    explicit FocusEventsDispatcher(QObject* parent)
        : QObject(parent)
    {
        m_disarm.setSingleShot(true);
        m_disarm.setInterval(0);
        connect(&m_disarm, &QTimer::timeout, this, [this] { m_dropPress = false; });
    }

    // Qt moves the focus for a mouse press before it delivers the press. When a handler shows a modal
    // box during that move, the user answers the box (and lets go of the button) before the press is
    // delivered: the press is stale, and a button getting it would stay held down with no release to
    // come, or be clicked by the next release. It is dropped, as the click was answered by the box.
    class MousePressFocusChange
    {
    public:
        explicit MousePressFocusChange(FocusEventsDispatcher& dispatcher)
            : m_dispatcher(dispatcher)
            , m_outerModalShown(std::exchange(dispatcher.m_modalShown, false))
        {
            ++m_dispatcher.m_mouseFocusDepth;
        }
        ~MousePressFocusChange()
        {
            --m_dispatcher.m_mouseFocusDepth;
            if (m_dispatcher.m_modalShown) {
                // Armed for the press being dispatched now; the timer runs only once it has been delivered.
                m_dispatcher.m_dropPress = true;
                m_dispatcher.m_disarm.start();
            }
            m_dispatcher.m_modalShown = m_dispatcher.m_modalShown || m_outerModalShown;
        }
        MousePressFocusChange(const MousePressFocusChange&) = delete;
        MousePressFocusChange& operator=(const MousePressFocusChange&) = delete;

    private:
        FocusEventsDispatcher& m_dispatcher;
        bool m_outerModalShown;
    };

    void noteModalShown(const QWidget* widget)
    {
        if (m_mouseFocusDepth > 0 && widget->isWindow() && widget->isModal())
            m_modalShown = true;
    }

    bool takeStalePress() { return std::exchange(m_dropPress, false); }

    bool dispatchFocus(QWidget* widget, const QFocusEvent* focusEvent)
    {
        if (focusEvent->type() == QEvent::FocusOut) {
            // A box or popup taking the focus leaves the window's state as it is; the focus
            // comes back to where it was.
            if (FocusEvents::isWindowReason(focusEvent->reason()))
                return false;
            leave(widget, QApplication::focusWidget());
            // An exit handler that took the focus back has already given the widget its focus-in;
            // this focus-out is stale, and a line edit would drop its selection and its cursor.
            return QApplication::focusWidget() == widget;
        }
        // Whatever the reason, the window's watchers now follow where the focus is: nothing fires
        // when a box closes and the focus returns, but a move the program made while the window
        // was inactive is delivered now.
        arrive(widget);
        return false;
    }

    template<typename Pick>
    std::vector<QPointer<FocusEvents>> pick(Pick wanted, bool innermostFirst)
    {
        std::vector<FocusEvents*> chosen;
        for (FocusEvents* w : m_watchers) {
            if (w->m_widget && wanted(w))
                chosen.push_back(w);
        }
        std::stable_sort(chosen.begin(), chosen.end(), [innermostFirst](FocusEvents* a, FocusEvents* b) {
            const int da = depthOf(a->m_widget);
            const int db = depthOf(b->m_widget);
            return innermostFirst ? da > db : da < db;
        });
        return {chosen.begin(), chosen.end()};
    }

    // Handlers may move the focus, show boxes or destroy widgets: work on a snapshot guarded
    // by QPointer, check each watcher again, and mark it before its handler runs.
    // An exit handler may refuse the move and take the focus back (an input control with a bad
    // value): the control has then not been left, so it is not entered again, and the panels
    // around it are not left either.
    void fireExits(const std::vector<QPointer<FocusEvents>>& watchers)
    {
        bool handlerRan = false;
        for (const QPointer<FocusEvents>& w : watchers) {
            if (!w || !w->m_inside || (handlerRan && focusReturnedTo(w)))
                continue;
            w->m_inside = false;
            m_exiting.push_back(w);
            if (w->m_onExit) {
                handlerRan = true;
                Application::guarded(w->m_onExit)();
            }
            std::erase(m_exiting, w);
            if (w && focusReturnedTo(w))
                w->m_inside = true;
        }
    }

    static bool focusReturnedTo(const FocusEvents* w)
    {
        return w->m_widget && contains(w->m_widget, focusOf(w->m_widget->window()));
    }

    void leave(const QWidget* losing, const QWidget* newFocus)
    {
        // While the exits run, the window may get its activation back from a box and hand the
        // focus to the control being moved to: that control is entered when the move completes,
        // and not at all when a handler takes the focus back.
        m_targets.push_back(newFocus);
        fireExits(pick(
            [&](FocusEvents* w) {
                return w->m_inside && contains(w->m_widget, losing) && !contains(w->m_widget, newFocus);
            },
            true));
        m_targets.pop_back();
    }

    bool isExiting(const FocusEvents* watcher) const
    {
        return std::find(m_exiting.begin(), m_exiting.end(), watcher) != m_exiting.end();
    }

    void arrive(const QWidget* focus)
    {
        if (std::find(m_targets.begin(), m_targets.end(), focus) != m_targets.end())
            return;
        const QWidget* window = focus->window();
        fireExits(pick(
            [&](FocusEvents* w) {
                return w->m_inside && w->m_widget->window() == window && !contains(w->m_widget, focus);
            },
            true));
        const auto entering = pick(
            [&](FocusEvents* w) {
                return !w->m_inside && w->m_widget->window() == window && contains(w->m_widget, focus);
            },
            false);
        for (const QPointer<FocusEvents>& w : entering) {
            // An earlier handler may have moved the focus elsewhere already.
            if (!w || w->m_inside || !contains(w->m_widget, QApplication::focusWidget()))
                continue;
            w->m_inside = true;
            if (w->m_onEnter && !isExiting(w))
                Application::guarded(w->m_onEnter)();
        }
    }

    std::vector<FocusEvents*> m_watchers;
    std::vector<QPointer<FocusEvents>> m_exiting;
    std::vector<const QWidget*> m_targets;
    int m_mouseFocusDepth = 0;
    bool m_modalShown = false;
    bool m_dropPress = false;
    QTimer m_disarm;
    static inline QPointer<FocusEventsDispatcher> s_instance;
};

FocusEvents::FocusEvents(QWidget* widget, Handler onEnter, Handler onExit)
    : QObject(widget)
    , m_widget(widget)
    , m_onEnter(std::move(onEnter))
    , m_onExit(std::move(onExit))
    , m_inside(contains(widget, QApplication::focusWidget()))
{
    FocusEventsDispatcher::instance()->add(this);
}

FocusEvents::~FocusEvents()
{
    if (FocusEventsDispatcher* dispatcher = FocusEventsDispatcher::existing())
        dispatcher->remove(this);
}

FocusEvents* FocusEvents::watch(QWidget* widget, Handler onEnter, Handler onExit)
{
    Q_ASSERT(widget);
    return new FocusEvents(widget, std::move(onEnter), std::move(onExit));
}

bool FocusEvents::isWindowReason(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

void FocusEvents::releaseFocusFrom(QWidget* container)
{
    QWidget* focus = QApplication::focusWidget();
    if (!container || !contains(container, focus))
        return;
    QWidget* window = container->window();
    if (window && window != container)
        window->setFocus(Qt::OtherFocusReason);
    else
        focus->clearFocus();
}
