/*
 * Turns each request outcome into the offline flag, emitting offlineChanged only when the flag
 * flips.
 */
#include "core/connectivity.h"

void Connectivity::reached()
{
    setOffline(false);
}

void Connectivity::unreachable()
{
    setOffline(true);
}

void Connectivity::setOffline(bool offline)
{
    if (m_offline == offline)
        return;
    m_offline = offline;
    Q_EMIT offlineChanged(offline);
}
