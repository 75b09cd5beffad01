/*
 * Builds the widgets described by the header's table templates and offers small window helpers.
 * makeMenu and addMenuItem create named menus and actions, and makeButton creates a named button
 * of one of three kinds. barButton and menuAction find those widgets again by object name when the
 * tables are wired to handlers, so the names given at build time are what join the build pass to
 * the connect pass.
 */
#include "formsupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace FormSupport {

QFont tahoma(int pixelSize)
{
    QFont font;
    // Tahoma comes first, with a CJK family behind it for the characters Tahoma lacks.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icon/zirrabee-%1.png").arg(size), QSize(size, size));
    return icon;
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the window stays where it is.
    if (!screen)
        return;
    // Frame geometry includes the window decoration, so the whole frame is centred; move() then
    // takes the frame's top-left corner.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void tabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        // Each widget is linked to the one before it; a list of one widget sets no order.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

QWidget *panel(QWidget *parent, const char *name)
{
    auto *widget = named(new QWidget(parent), name);
    // WA_StyledBackground lets a plain QWidget paint the style sheet's background for its
    // skinSection.
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setProperty("skinSection", QStringLiteral("PANEL"));
    return widget;
}

QMenu *makeMenu(QWidget *owner, const char *name)
{
    return named(new QMenu(owner), name);
}

// Separators at either end of a menu, or in a row, are not drawn (QMenu's
// collapsible separators), so the items stay exactly as designed.
void addMenuItem(QMenu *menu, const char *name, const QString &caption)
{
    // A null caption makes a separator, while an empty one does not. The separator is named too,
    // so menuAction can find it.
    QAction *action = caption.isNull() ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
}

QAbstractButton *makeButton(QWidget *bar, ButtonKind kind, const char *name, const QString &caption, QRect geometry, bool pictured)
{
    QAbstractButton *button = nullptr;
    switch (kind) {
    case ButtonKind::Push:
        button = new QPushButton(bar);
        button->setProperty("skinSection", QStringLiteral("BUTTON"));
        break;
    case ButtonKind::Speed: {
        auto *speed = new QToolButton(bar);
        speed->setAutoRaise(true);
        speed->setFocusPolicy(Qt::TabFocus);
        speed->setProperty("skinSection", QStringLiteral("SPEEDBUTTON"));
        button = speed;
        break;
    }
    case ButtonKind::MenuButton: {
        auto *menuButton = new QToolButton(bar);
        // MenuButtonPopup splits the button: the main part clicks, and the arrow opens its menu.
        menuButton->setPopupMode(QToolButton::MenuButtonPopup);
        menuButton->setProperty("skinSection", QStringLiteral("BUTTON"));
        button = menuButton;
        break;
    }
    }
    named(button, name);
    // An empty caption leaves the text unset, for a button shown by its picture alone.
    if (!caption.isEmpty())
        button->setText(caption);
    button->setGeometry(geometry);
    // A pictured button gets the image list's draw size now; setPictures sets the icon itself
    // later.
    if (pictured)
        button->setIconSize(ImageList::drawSize());
    return button;
}

QAbstractButton *barButton(const QWidget *bar, const char *name)
{
    // The search covers direct children only, so a widget with the same name deeper in the bar is
    // never returned.
    auto *button = bar->findChild<QAbstractButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT(button);
    return button;
}

QAction *menuAction(const QMenu *menu, const char *name)
{
    auto *action = menu->findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    Q_ASSERT(action);
    return action;
}

} // namespace FormSupport
