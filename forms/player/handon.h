#pragma once

#include <QEvent>
#include <QPointer>

class QInputEvent;

// Qt hands an ignored key or mouse event on to the parents of the widget it
// was meant for, and an application filter sees every hand-on. Remembers the
// delivery a shortcut acted on, so that its copies are recognised and each
// press acts once.
class HandOn
{
public:
    void remember(QObject *target, const QInputEvent *event);
    // True when event, delivered to watched, is a copy of the remembered one
    // handed on from a child of watched.
    bool isCopy(QObject *watched, const QInputEvent *event) const;

private:
    static int keyOf(const QInputEvent *event);

    QPointer<QObject> m_target;
    QEvent::Type m_type = QEvent::None;
    quint64 m_timestamp = 0;
    int m_key = 0;
};
