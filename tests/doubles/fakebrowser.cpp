/*
 * Stands in for the browser control. Navigate, GoBack, GoForward and Refresh each add one line to
 * calls, and GoBack and GoForward then throw when historyFails is set, so a failed step is still
 * recorded. The simulate methods emit the control's own signals and hand back whatever the
 * connected handler wrote through the pointer argument.
 */
#include "fakebrowser.h"

#include "core/error.h"

#include <QScopedValueRollback>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

// The widget has no parent, so this object deletes it in the destructor.
FakeBrowser::FakeBrowser(QObject *parent) : BrowserControl(parent), m_widget(new QWidget)
{
}

FakeBrowser::~FakeBrowser()
{
    // m_widget is a QPointer, so if something else already destroyed the widget this deletes null,
    // which does nothing.
    delete m_widget;
}

QWidget *FakeBrowser::widget()
{
    return m_widget;
}

void FakeBrowser::Navigate(const QString &url)
{
    calls << u"Navigate "_s + url;
}

void FakeBrowser::GoBack()
{
    calls << u"GoBack"_s;
    if (historyFails)
        throw Error(u"fake browser: no page to go back to"_s);
}

void FakeBrowser::GoForward()
{
    calls << u"GoForward"_s;
    if (historyFails)
        throw Error(u"fake browser: no page to go forward to"_s);
}

void FakeBrowser::Refresh()
{
    calls << u"Refresh"_s;
}

bool FakeBrowser::simulateNavigation(const QString &url, bool frame)
{
    // m_navigatingFrame holds the given value only while the signal's handlers run; the rollback
    // restores the old value on return, or if a handler throws.
    const QScopedValueRollback framed(m_navigatingFrame, frame);
    bool cancel = false;
    Q_EMIT BeforeNavigate2(url, &cancel);
    return cancel;
}

BrowserControl *FakeBrowser::simulateNewWindow()
{
    BrowserControl *receiver = nullptr;
    Q_EMIT NewWindow2(&receiver);
    return receiver;
}

void FakeBrowser::simulateCommandState(int command, bool enable)
{
    Q_EMIT CommandStateChange(command, enable);
}
