#include "listkeys.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>

ListKeys *ListKeys::watch(QAbstractItemView *view)
{
    return new ListKeys(view);
}

ListKeys::ListKeys(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
}

void ListKeys::selectCurrent()
{
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && !m_view->selectionModel()->isSelected(current))
        m_view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

// The menu's owner opens it where a right-click at that point would.
void ListKeys::requestMenu()
{
    const QModelIndex current = m_view->currentIndex();
    Q_EMIT m_view->customContextMenuRequested(current.isValid() ? m_view->visualRect(current).bottomLeft()
                                                                 : QPoint(0, 0));
}

bool ListKeys::eventFilter(QObject *, QEvent *event)
{
    // The window system turns the Menu key into a context menu event of its own as well; the key
    // has opened the menu already.
    if (event->type() == QEvent::ContextMenu)
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const int code = key->key();

    if ((code == Qt::Key_Menu && modifiers == Qt::NoModifier) || (code == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        selectCurrent();
        requestMenu();
        return true;
    }
    // A list without the command keeps the view's own use of the key.
    const auto command = [this](void (ListKeys::*signal)(), bool selecting) {
        if (!isSignalConnected(QMetaMethod::fromSignal(signal)))
            return false;
        if (selecting)
            selectCurrent();
        Q_EMIT(this->*signal)();
        return true;
    };
    if ((code == Qt::Key_Return || code == Qt::Key_Enter) && modifiers == Qt::NoModifier)
        return key->isAutoRepeat() || command(&ListKeys::enterPressed, true);
    if (code == Qt::Key_Delete && modifiers == Qt::NoModifier)
        return command(&ListKeys::deletePressed, true);
    if (code == Qt::Key_Up && modifiers == Qt::ControlModifier)
        return command(&ListKeys::moveUpPressed, false);
    if (code == Qt::Key_Down && modifiers == Qt::ControlModifier)
        return command(&ListKeys::moveDownPressed, false);
    return false;
}
