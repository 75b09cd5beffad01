/*
 * Stores the delivery a shortcut acted on and compares later deliveries against it: the same type,
 * timestamp and key, arriving at an ancestor of the stored target.
 */
#include "handon.h"

#include <QKeyEvent>

int HandOn::keyOf(const QInputEvent *event)
{
    // Mouse events get key 0, so they match on type and timestamp alone.
    return event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent *>(event)->key() : 0;
}

void HandOn::remember(QObject *target, const QInputEvent *event)
{
    m_target = target;
    m_type = event->type();
    m_timestamp = event->timestamp();
    m_key = keyOf(event);
}

bool HandOn::isCopy(QObject *watched, const QInputEvent *event) const
{
    if (!m_target || m_type != event->type() || m_timestamp != event->timestamp() || m_key != keyOf(event))
        return false;
    for (QObject *o = m_target->parent(); o; o = o->parent()) {
        if (o == watched)
            return true;
    }
    return false;
}
