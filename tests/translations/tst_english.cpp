// The interface in English, its language chosen as start-up chooses it from LANGUAGE and LANG
// (set to English by CTest): every window walked for a text of ours still in Chinese. The site's
// content (category and title names) stays as the site gives it and is not walked. And which of
// the user's languages wins.
#include "forms/formfixture.h"

#include "app/translations.h"
#include "core/familycontrols.h"
#include "core/parentpin.h"
#include "forms/parents/pinprompt.h"
#include "forms/parents/tparentsform.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Fails naming every finding of the list.
#define QVERIFY_NONE(findings)                                      \
    do {                                                            \
        const QStringList found = (findings);                       \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));   \
    } while (false)

namespace {

bool isChinese(const QString &text)
{
    static const QRegularExpression han(u"[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"_s);
    return text.contains(han);
}

// The texts of root and its children that a user can see or hear and that are in Chinese, each
// named by where it is.
QStringList chineseTexts(QWidget *root)
{
    QStringList found;
    const auto check = [&found](const QObject *where, const char *what, const QString &text) {
        if (isChinese(text))
            found.append(u"%1 %2: %3"_s.arg(where->objectName(), QLatin1String(what), text));
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        check(widget, "window title", widget->windowTitle());
        check(widget, "tooltip", widget->toolTip());
        check(widget, "accessible name", widget->accessibleName());
        check(widget, "accessible description", widget->accessibleDescription());
        if (auto *label = qobject_cast<QLabel *>(widget))
            check(label, "text", label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            check(button, "text", button->text());
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            check(edit, "placeholder", edit->placeholderText());
        if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            check(spin, "prefix", spin->prefix());
            check(spin, "suffix", spin->suffix());
        }
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
            check(spin, "special value", spin->specialValueText());
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            check(group, "title", group->title());
        if (auto *menu = qobject_cast<QMenu *>(widget))
            check(menu, "title", menu->title());
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                check(combo, "item", combo->itemText(i));
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                check(tabs, "tab", tabs->tabText(i));
                check(tabs, "tab tooltip", tabs->tabToolTip(i));
            }
        }
        if (auto *table = qobject_cast<QTableWidget *>(widget)) {
            for (int i = 0; i < table->columnCount(); ++i)
                check(table, "header", table->horizontalHeaderItem(i) ? table->horizontalHeaderItem(i)->text() : QString());
        }
    }
    const QList<QAction *> actions = root->findChildren<QAction *>();
    for (const QAction *action : actions) {
        check(action, "action", action->text());
        check(action, "action tooltip", action->toolTip());
    }
    return found;
}

// Where a text was placed by hand, outside any layout, it must fit its place in English as it
// did in Chinese; measured with the program's skin.
QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QLayout *layout = widget->parentWidget()->layout();
        if (layout && layout->indexOf(widget) >= 0)
            continue;
        QString text;
        int needed = 0;
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->wordWrap()) {
            text = label->text();
            needed = label->sizeHint().width();
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // A push button's size hint is never below the style's default width.
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const QSize content(button->fontMetrics().horizontalAdvance(text), button->fontMetrics().height());
            needed = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, button).width();
        } else if (auto *tool = qobject_cast<QToolButton *>(widget)) {
            text = tool->text();
            needed = tool->sizeHint().width();
        }
        if (!text.isEmpty() && needed > widget->width())
            clipped.append(u"%1 \"%2\": %3 wide, needs %4"_s.arg(widget->objectName(), text).arg(widget->width()).arg(needed));
    }
    return clipped;
}

// The main window and the player under the family's controls, all set by the administrator, so
// that every note and overlay of theirs is built.
struct FamilyFixture : FormFixture
{
    static FamilySettings everything()
    {
        FamilySettings policy;
        policy.dailyMinutes = 30;
        policy.bedtime = Bedtime{QTime(20, 30), QTime(7, 0)};
        policy.search = false;
        policy.movieStoreMB = 100;
        return policy;
    }

    FamilyFixture()
        : family(*store, clock, everything())
        , pin(*store, clock)
    {
        mainform->attachFamily(family, pin);
        showform->attachFamily(family);
    }

    FamilyControls family;
    ParentPin pin;
};

} // namespace

class tst_English : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mainWindow();
    void player();
    void parentsWindowAndPinPrompt();
    void messagesAreEnglish();
    void firstLanguageSpokenWins_data();
    void firstLanguageSpokenWins();
};

void tst_English::initTestCase()
{
    Translations::install(*qApp, QLocale::system().uiLanguages());
    QFile skin(u":/skin/neonnight.qss"_s);
    QVERIFY(skin.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void tst_English::cleanupTestCase()
{
    Translations::install(*qApp, {});
}

void tst_English::mainWindow()
{
    FamilyFixture f;
    QVERIFY_NONE(chineseTexts(f.mainform.get()));
    QVERIFY_NONE(clippedTexts(f.mainform.get()));
    QCOMPARE(f.find<QAbstractButton>("sButton2")->text(), u"Hide lists"_s);
    // The toggle's other caption.
    f.find<QAbstractButton>("sButton2")->click();
    QCOMPARE(f.find<QAbstractButton>("sButton2")->text(), u"Show lists"_s);
    QVERIFY_NONE(chineseTexts(f.mainform.get()));
}

// The player once its movie has told its timeline, and with each reason it cannot seek.
void tst_English::player()
{
    FamilyFixture f;
    f.showform->replaceMovieControl();
    f.showform->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.showform));
    QVERIFY_NONE(chineseTexts(f.showform));
    QVERIFY_NONE(clippedTexts(f.showform));
    auto *movie = f.movies.created.last().data();
    for (const MovieControl::Timeline timeline : {MovieControl::Timeline::Seekable, MovieControl::Timeline::OneFrame,
                                                  MovieControl::Timeline::ActionScript3}) {
        movie->tellTimeline(timeline, 480, 24.0);
        movie->showFrame(12);
        QVERIFY_NONE(chineseTexts(f.showform));
    }
}

void tst_English::parentsWindowAndPinPrompt()
{
    FamilyFixture f;
    f.store->addWatchedSeconds(u"Twinkle"_s, f.clock.today(), 300);
    Tparentsform parents(f.family, f.pin);
    QCOMPARE(parents.windowTitle(), u"Parents' settings"_s);
    QVERIFY_NONE(chineseTexts(&parents));
    // The week's days named in English too.
    auto *days = parents.findChild<QTableWidget *>(u"reportDays"_s);
    QCOMPARE(days->rowCount(), 7);
    for (int row = 0; row < days->rowCount(); ++row)
        QVERIFY2(!isChinese(days->item(row, 0)->text()), qPrintable(days->item(row, 0)->text()));
    QCOMPARE(days->item(6, 0)->text(), f.clock.today().toString(u"ddd d MMM"_s));

    for (const PinPrompt::Mode mode : {PinPrompt::Mode::Set, PinPrompt::Mode::Enter}) {
        PinPrompt prompt(f.pin, mode);
        QVERIFY_NONE(chineseTexts(&prompt));
    }
}

// Errors raised below the windows reach the family in English as well.
void tst_English::messagesAreEnglish()
{
    FamilyFixture f;
    f.find<QLineEdit>("sEdit1")->setText(u"Twinkle"_s);
    f.find<QAbstractButton>("sButton1")->click();
    QCOMPARE(f.errors, QStringList{u"Your parents have turned off search, so you cannot search right now."_s});
    QCOMPARE(f.errorTitles, QStringList{u"Zirrabee Kids' Songs"_s});
}

void tst_English::firstLanguageSpokenWins_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("qts");

    const QString english = u"Hide lists"_s;
    const QString chinese = u"关闭列表"_s;
    QTest::newRow("English") << QStringList{u"en"_s} << english << u"Cancel"_s;
    QTest::newRow("English, of the US") << QStringList{u"en-US"_s, u"en"_s} << english << u"Cancel"_s;
    QTest::newRow("English before Chinese") << QStringList{u"en-GB"_s, u"zh-CN"_s} << english << u"Cancel"_s;
    QTest::newRow("Chinese") << QStringList{u"zh-CN"_s} << chinese << u"取消"_s;
    QTest::newRow("Chinese before English") << QStringList{u"zh-CN"_s, u"en"_s} << chinese << u"取消"_s;
    QTest::newRow("untranslated, then English") << QStringList{u"fr-FR"_s, u"en"_s} << english << u"Cancel"_s;
    QTest::newRow("untranslated only") << QStringList{u"fr-FR"_s} << chinese << u"Cancel"_s;
    QTest::newRow("none") << QStringList() << chinese << u"Cancel"_s;
}

void tst_English::firstLanguageSpokenWins()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, ours);
    QFETCH(QString, qts);
    Translations::install(*qApp, languages);
    QCOMPARE(QCoreApplication::translate("Tmainform", "关闭列表"), ours);
    // The standard buttons of Qt's own dialogs.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), qts);
}

QTEST_MAIN(tst_English)
#include "tst_english.moc"
