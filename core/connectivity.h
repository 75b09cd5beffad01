#pragma once

#include <QObject>

// Whether the site and the catalogue answered the last time the program asked them. The movie
// store, the title lists and the browser read it to go straight to what is kept on this machine
// instead of waiting for a timeout, and the main window's bar shows it. Online until a request
// fails to reach them; the next request that gets through brings it back.
class Connectivity : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isOffline() const { return m_offline; }
    // A request got an answer from the site or the catalogue, whatever the answer was.
    void reached();
    // A request got no answer: the connection was refused, timed out or had no route.
    void unreachable();

Q_SIGNALS:
    void offlineChanged(bool offline);

private:
    void setOffline(bool offline);

    bool m_offline = false;
};
