#pragma once

#include "core/errorreport.h"
#include "forms/player/imagelist.h"

#include <QAbstractButton>
#include <QAction>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QRect>

#include <cstddef>
#include <initializer_list>


// What both windows build their controls from: the form font, the skinned
// panels, the centring, and the tables that declare a menu or a button bar
// once for both the layout and the event wiring.
namespace FormSupport {

QFont tahoma(int pixelSize);

// The program's icon, drawn at the build at the sizes window managers ask for.
QIcon applicationIcon();

// Puts the window's frame in the middle of the primary screen's working area.
void centreOnScreen(QWidget *window);

template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Tab moves through the widgets in this order; hidden and disabled ones are passed over.
void tabChain(std::initializer_list<QWidget *> widgets);

// Every statement runs on the one UI thread; the wait cursor tells the family
// the window is busy, not frozen.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A panel painted by the skin's panel rule.
QWidget *panel(QWidget *parent, const char *name);

// Runs the form's handler, with the signal's first arguments when it takes
// any, each time the sender emits the signal; whatever the handler throws is
// reported there and never crosses the event loop.
template<typename Sender, typename Signal, typename Form, typename... Args>
void connectGuarded(Sender *sender, Signal signal, Form *form, void (Form::*handler)(Args...))
{
    QObject::connect(sender, signal, form, [form, handler](Args... args) {
        ErrorReport::run([&] { (form->*handler)(args...); });
    });
}

// A constant table of rows, read in order.
template<typename Row>
class Table
{
public:
    template<std::size_t N>
    constexpr Table(const Row (&rows)[N])
        : m_begin(rows)
        , m_end(rows + N)
    {
    }
    const Row *begin() const { return m_begin; }
    const Row *end() const { return m_end; }

private:
    const Row *m_begin;
    const Row *m_end;
};

// One menu item; a row with neither caption nor handler is a separator.
template<typename Form>
struct MenuItem
{
    const char *name;
    const char *caption = nullptr; // marked for translation in the form's context
    void (Form::*handler)() = nullptr;
};

template<typename Form>
struct Menu
{
    const char *name;
    QMenu *Form::*menu;
    Table<MenuItem<Form>> items;
};

enum class ButtonKind {
    Push,       // a captioned or pictured push button
    Speed,      // a flat picture button that Tab reaches and a click leaves the focus where it was
    MenuButton, // a captioned button with a drop-down arrow for its menu
};

// What a screen reader calls a button whose picture says what it does, and its tooltip, which
// the reader gives as its description. Source texts for the window's tr().
struct Words
{
    const char *label = nullptr;
    const char *tip = nullptr;
};

// One button of a bar: the panel it sits on, where, what it shows, what it is
// called, and what a click runs. `member` names the window's pointer to it where
// a handler needs the button itself.
template<typename Form>
struct Button
{
    QWidget *Form::*bar;
    ButtonKind kind;
    const char *name;
    const char *caption; // nullptr for none; marked for translation in the form's context
    QRect geometry;
    int picture; // index in the image list; -1 for none
    Words words;
    void (Form::*handler)();
    QAbstractButton *Form::*member = nullptr;
};

QMenu *makeMenu(QWidget *owner, const char *name);
// A null caption makes a separator.
void addMenuItem(QMenu *menu, const char *name, const QString &caption);
QAbstractButton *makeButton(QWidget *bar, ButtonKind kind, const char *name, const QString &caption, QRect geometry,
                            bool pictured);
QAbstractButton *barButton(const QWidget *bar, const char *name);
QAction *menuAction(const QMenu *menu, const char *name);

template<typename Form>
void buildMenus(Form *form, Table<Menu<Form>> menus)
{
    for (const Menu<Form> &menu : menus) {
        QMenu *built = makeMenu(form, menu.name);
        for (const MenuItem<Form> &item : menu.items)
            addMenuItem(built, item.name, item.caption ? Form::tr(item.caption) : QString());
        form->*menu.menu = built;
    }
}

template<typename Form>
void connectMenus(Form *form, Table<Menu<Form>> menus)
{
    for (const Menu<Form> &menu : menus) {
        for (const MenuItem<Form> &item : menu.items) {
            if (item.handler)
                connectGuarded(menuAction(form->*menu.menu, item.name), &QAction::triggered, form, item.handler);
        }
    }
}

// Makes the buttons that sit on the given panel, in table order.
template<typename Form>
void buildButtons(Form *form, Table<Button<Form>> buttons, QWidget *bar)
{
    for (const Button<Form> &button : buttons) {
        if (form->*button.bar != bar)
            continue;
        QAbstractButton *built = makeButton(bar, button.kind, button.name,
                                            button.caption ? Form::tr(button.caption) : QString(), button.geometry,
                                            button.picture >= 0);
        if (button.words.label)
            built->setAccessibleName(Form::tr(button.words.label));
        if (button.words.tip)
            built->setToolTip(Form::tr(button.words.tip));
        if (button.member)
            form->*button.member = built;
    }
}

template<typename Form>
void connectButtons(Form *form, Table<Button<Form>> buttons)
{
    for (const Button<Form> &button : buttons)
        connectGuarded(barButton(form->*button.bar, button.name), &QAbstractButton::clicked, form, button.handler);
}

template<typename Form>
void setPictures(const Form *form, Table<Button<Form>> buttons, const ImageList &images)
{
    for (const Button<Form> &button : buttons) {
        if (button.picture >= 0)
            barButton(form->*button.bar, button.name)->setIcon(images.icon(button.picture));
    }
}

} // namespace FormSupport
