// The parents' window and its PIN prompt on test doubles and a real store: the way in from the
// main window, what the window shows and saves, the administrator's controls, and the PIN's
// first setting, wrong tries and lock. Each PIN check hashes for a fraction of a second, so the
// tests keep them few.
#include "formfixture.h"

#include "core/categorytree.h"
#include "core/familycontrols.h"
#include "core/parentpin.h"
#include "core/watchreport.h"
#include "forms/parents/pinprompt.h"
#include "forms/parents/tparentsform.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace Qt::StringLiterals;

class tst_ParentsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockButtonAndKeyDoNothingWithoutControls();
    void firstOpenSetsThePinTypedTwice();
    void keyOpensThePromptOverThePlayer();
    void wrongThriceLocksWithCountdownThenRightOpens();
    void showsAndSavesTheParentsChoice();
    void freshWindowSavesNothingChosen();
    void policyControlsAreGreyedAndKept();
    void addsTimeToday();
    void showsTheWeek();
    void savesTheReportAsCsv();
};

namespace {

// The main window and the player with the family's controls and PIN on the fixture's store.
struct Family
{
    // The fixture f is declared before controls and pin, so it is built first and its store and
    // clock already exist when they are handed over here. Moving f below them would give them a
    // fixture not yet constructed. The default policy sets nothing, so only the parents' own
    // choices apply.
    explicit Family(FamilySettings policy = {})
        : controls(*f.store, f.clock, std::move(policy))
        , pin(*f.store, f.clock)
    {
        // Without this call the lock button and Ctrl+Shift+P open nothing, as the first test
        // checks with a bare fixture.
        f.mainform->attachFamily(controls, pin);
    }

    FormFixture f;
    FamilyControls controls;
    ParentPin pin;
};

// Runs act on the modal dialog D as soon as it shows, inside its own loop, until owner goes; a
// dialog act leaves open is closed, so that a failed check cannot leave the test waiting.
template<typename D>
void whenShown(QObject *owner, bool *seen, std::function<void(D *)> act)
{
    // The timer is a child of owner, so it goes with owner if no dialog ever shows. It polls every
    // 10 ms because the call that opens a modal dialog blocks the test until that dialog closes.
    // Any whenShown must therefore be set up before that call.
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, act] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // It is stopped before act runs. Act may spin a nested loop (a QTRY macro, another modal
        // dialog), and there a second timeout would run act again on the same dialog.
        timer->stop();
        timer->deleteLater();
        if (seen)
            *seen = true;
        act(dialog);
        // A failed QVERIFY inside act returns early and leaves the dialog up. Rejecting it ends
        // its loop, so the blocked caller resumes and the failure is reported instead of hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

// Types into whatever has the keyboard focus, as a parent would.
void type(const QString &keys)
{
    // This needs a focused widget. The tests first wait until the window or prompt is active.
    QTest::keyClicks(QApplication::focusWidget(), keys);
}

void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

template<typename W>
W *child(QWidget *dialog, const char *name)
{
    // A missing child aborts the whole run with qFatal. The later calls on the widget never see
    // null.
    auto *widget = dialog->findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

QTreeWidgetItem *category(QTreeWidget *tree, const QString &caption)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    // value(0) gives nullptr when no item has exactly that caption.
    return found.value(0);
}

QStringList checkedCategories(QTreeWidget *tree)
{
    QStringList checked;
    // NoChildren visits only leaves, that is the categories. So a group item, whether checked or
    // partially checked, is never listed, and the order is the tree's order.
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NoChildren); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Checked)
            checked.append((*it)->text(0));
    }
    return checked;
}

void pressCtrlShiftP(QWidget *window)
{
    // The key is sent to the window's QWindow, as a platform key event would be. The shortcut is
    // then tested through the window and not through a chosen widget.
    QTest::keyClick(window->windowHandle(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

void tst_ParentsForm::lockButtonAndKeyDoNothingWithoutControls()
{
    FormFixture f;
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.mainform.get()));
    auto *lock = f.find<QToolButton>("parentsButton");
    QVERIFY(lock);
    QCOMPARE(lock->toolTip(), u"家长设置"_s);
    QVERIFY(!lock->icon().isNull());
    // Beside the about button, in the bar's free space.
    QCOMPARE(lock->parentWidget(), f.find<QWidget>("sPanel5"));
    QVERIFY(!lock->geometry().intersects(f.find<QWidget>("sSpeedButton1")->geometry()));
    QVERIFY(!lock->geometry().intersects(f.find<QWidget>("sLabel3")->geometry()));

    // The act does nothing. Only seen matters: it must stay false because no modal dialog may
    // appear.
    bool seen = false;
    whenShown<QDialog>(f.mainform.get(), &seen, [](QDialog *) {});
    lock->click();
    pressCtrlShiftP(f.mainform.get());
    // This gives the 10 ms poll about five chances to find a dialog opened by the click or the
    // key.
    QTest::qWait(50);
    QVERIFY(!seen);
    QVERIFY(f.errors.isEmpty());
}

void tst_ParentsForm::firstOpenSetsThePinTypedTwice()
{
    Family family;
    FormFixture &f = family.f;
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.mainform.get()));

    bool prompted = false;
    bool opened = false;
    // The prompt for a first PIN has two fields. A mismatch or a bad length clears both fields and
    // returns focus to the first, and it sets no PIN. Here "12ab34" leaves "1234", which does not
    // match "1243". Then "123" matches but has only three digits. Only the eight-digit pair is
    // accepted.
    whenShown<PinPrompt>(f.mainform.get(), &prompted, [&](PinPrompt *prompt) {
        QCOMPARE(prompt->windowTitle(), u"家长密码"_s);
        // QApplication learns of the activation after the window does.
        QTRY_VERIFY(prompt->isActiveWindow());
        auto *first = child<QLineEdit>(prompt, "pinEdit");
        auto *second = child<QLineEdit>(prompt, "pinRepeat");
        QCOMPARE(QApplication::focusWidget(), first);
        QCOMPARE(first->echoMode(), QLineEdit::Password);

        // Only digits go in, at most 8.
        type(u"12ab34"_s);
        QCOMPARE(first->text(), u"1234"_s);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
        type(u"1243"_s);
        press(Qt::Key_Return);
        QVERIFY(prompt->isVisible());
        QCOMPARE(child<QLabel>(prompt, "pinMessage")->text(), u"两次输入的密码不一样，请再输一次。"_s);
        QVERIFY(first->text().isEmpty() && second->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), first);

        type(u"123"_s);
        press(Qt::Key_Tab);
        type(u"123"_s);
        press(Qt::Key_Return);
        QCOMPARE(child<QLabel>(prompt, "pinMessage")->text(), u"密码要是4到8位数字。"_s);
        QVERIFY(!family.pin.isSet());

        // This is registered before the good PIN is typed. Accepting the prompt opens the parents'
        // window modally, and that blocks inside this act until the window closes. The empty act
        // leaves it open, so the helper rejects it.
        whenShown<Tparentsform>(f.mainform.get(), &opened, [](Tparentsform *form) {
            QCOMPARE(form->windowTitle(), u"家长设置"_s);
            QCOMPARE(form->objectName(), u"parentsform"_s);
        });
        type(u"20261213"_s);
        press(Qt::Key_Tab);
        type(u"20261213"_s);
        press(Qt::Key_Return);
        QVERIFY(!prompt->isVisible());
    });
    // The click returns only after the prompt and the nested parents' window have both closed.
    // That is why the flags set inside their acts can be checked here.
    f.find<QToolButton>("parentsButton")->click();
    QVERIFY(prompted);
    QVERIFY(opened);
    QVERIFY(family.pin.isSet());
    QVERIFY(f.errors.isEmpty());
}

void tst_ParentsForm::keyOpensThePromptOverThePlayer()
{
    Family family;
    FormFixture &f = family.f;
    f.mainform->show();
    f.showform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.showform));

    bool prompted = false;
    whenShown<PinPrompt>(f.mainform.get(), &prompted, [](PinPrompt *prompt) {
        // No PIN yet: it is set first.
        QVERIFY(prompt->findChild<QLineEdit *>(u"pinRepeat"_s));
    });
    // The key is pressed on the player while it is the active window. The poll is still owned by
    // the main window, which outlives the prompt.
    pressCtrlShiftP(f.showform);
    QVERIFY(prompted);
    QVERIFY(!family.pin.isSet());
}

void tst_ParentsForm::wrongThriceLocksWithCountdownThenRightOpens()
{
    Family family;
    FormFixture &f = family.f;
    // Setting a PIN beforehand makes the prompt ask for it once, with no repeat field.
    family.pin.set(u"2468"_s);
    f.mainform->show();
    QVERIFY(QTest::qWaitForWindowActive(f.mainform.get()));

    bool prompted = false;
    whenShown<PinPrompt>(f.mainform.get(), &prompted, [&](PinPrompt *prompt) {
        QVERIFY(!prompt->findChild<QLineEdit *>(u"pinRepeat"_s));
        auto *field = child<QLineEdit>(prompt, "pinEdit");
        auto *message = child<QLabel>(prompt, "pinMessage");
        // QApplication learns of the activation after the window does.
        QTRY_VERIFY(prompt->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), field);

        // Too short to be right: no try is spent on it.
        type(u"135"_s);
        press(Qt::Key_Return);
        QCOMPARE(message->text(), u"密码要是4到8位数字。"_s);
        // Each wrong four-digit try counts toward the lock, and the field is emptied after each
        // one. Every try but the last answers 密码不对. The last one locks the field and OK for 30
        // seconds.
        for (int i = 0; i < ParentPin::TriesBeforeLock; ++i) {
            QVERIFY(field->isEnabled());
            type(u"1357"_s);
            press(Qt::Key_Return);
            QVERIFY(prompt->isVisible());
            QVERIFY(field->text().isEmpty());
            if (i + 1 < ParentPin::TriesBeforeLock)
                QCOMPARE(message->text(), u"密码不对，请再试一次。"_s);
        }
        QVERIFY(!field->isEnabled());
        QVERIFY(!child<QPushButton>(prompt, "pinOk")->isEnabled());
        QCOMPARE(message->text(), u"输错太多次了，请 30 秒后再试。"_s);
        // Escape closes the locked prompt. The lock is kept in ParentPin against the fake clock,
        // not in the prompt.
        press(Qt::Key_Escape);
    });
    pressCtrlShiftP(f.mainform.get());
    QVERIFY(prompted);

    // The lock outlasts the prompt: the next one opens locked and counts down.
    prompted = false;
    bool opened = false;
    whenShown<PinPrompt>(f.mainform.get(), &prompted, [&](PinPrompt *prompt) {
        auto *field = child<QLineEdit>(prompt, "pinEdit");
        auto *ok = child<QPushButton>(prompt, "pinOk");
        auto *message = child<QLabel>(prompt, "pinMessage");
        QVERIFY(!field->isEnabled());
        QVERIFY(!ok->isEnabled());
        QCOMPARE(message->text(), u"输错太多次了，请 30 秒后再试。"_s);
        // After 10.5 of the 30 seconds, 19.5 remain and the label reads 20. QTRY waits for the
        // prompt's own refresh to pick up the moved clock.
        f.clock.wait(10'500);
        QTRY_COMPARE(message->text(), u"输错太多次了，请 20 秒后再试。"_s);
        QVERIFY(!field->isEnabled());
        // Another 19.5 seconds brings the total to exactly 30. The lock ends, the message clears
        // and focus returns to the field.
        f.clock.wait(19'500);
        QTRY_VERIFY(field->isEnabled());
        QVERIFY(ok->isEnabled());
        QVERIFY(message->text().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), field);

        whenShown<Tparentsform>(f.mainform.get(), &opened, [](Tparentsform *) {});
        type(u"2468"_s);
        press(Qt::Key_Return);
    });
    f.find<QToolButton>("parentsButton")->click();
    QVERIFY(prompted);
    QVERIFY(opened);
    // A right PIN after the lock leaves no lock time behind.
    QCOMPARE(family.pin.lockedForMs(), qint64(0));
}

void tst_ParentsForm::showsAndSavesTheParentsChoice()
{
    Family family;
    FamilySettings chosen;
    chosen.dailyMinutes = 45;
    // The bedtime runs from 21:00 to 06:30 the next morning. From after To means it crosses
    // midnight, and the window must show it as it was saved.
    chosen.bedtime = Bedtime{QTime(21, 0), QTime(6, 30)};
    chosen.approvedCategories = QStringList{u"中文儿歌"_s, u"童谣"_s};
    chosen.search = false;
    chosen.movieStoreMB = 500;
    family.controls.setParents(chosen);

    Tparentsform form(family.controls, family.pin);
    QCOMPARE(form.windowTitle(), u"家长设置"_s);
    auto *movieStore = child<QSpinBox>(&form, "movieStoreMB");
    QCOMPARE(movieStore->value(), 500);
    auto *dailyCheck = child<QCheckBox>(&form, "dailyCheck");
    auto *dailyMinutes = child<QSpinBox>(&form, "dailyMinutes");
    auto *bedtimeCheck = child<QCheckBox>(&form, "bedtimeCheck");
    auto *tree = child<QTreeWidget>(&form, "categoryTree");
    auto *searchCheck = child<QCheckBox>(&form, "searchCheck");
    QVERIFY(dailyCheck->isChecked());
    QCOMPARE(dailyMinutes->value(), 45);
    QVERIFY(bedtimeCheck->isChecked());
    QCOMPARE(child<QTimeEdit>(&form, "bedtimeFrom")->time(), QTime(21, 0));
    QCOMPARE(child<QTimeEdit>(&form, "bedtimeTo")->time(), QTime(6, 30));
    QCOMPARE(child<QTimeEdit>(&form, "bedtimeFrom")->displayFormat(), u"HH:mm"_s);
    QCOMPARE(checkedCategories(tree), (QStringList{u"中文儿歌"_s, u"童谣"_s}));
    // A group with some but not all of its categories ticked shows as partially checked. A group
    // with none ticked shows as unchecked.
    QCOMPARE(category(tree, u"听儿歌"_s)->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(category(tree, u"儿童故事"_s)->checkState(0), Qt::Unchecked);
    QVERIFY(!searchCheck->isChecked());
    for (const char *note : {"dailyPolicy", "bedtimePolicy", "searchPolicy", "categoriesPolicy", "movieStorePolicy"})
        QVERIFY(child<QLabel>(&form, note)->isHidden());

    // A group's box ticks its categories; all ticked is no restriction at all.
    dailyMinutes->setValue(30);
    bedtimeCheck->setChecked(false);
    QVERIFY(!child<QTimeEdit>(&form, "bedtimeFrom")->isEnabled());
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        tree->topLevelItem(g)->setCheckState(0, Qt::Checked);
    searchCheck->setChecked(true);
    movieStore->setValue(300);
    // The spy starts just before OK, so it counts only the save. The whole save must emit changed
    // once, not once for each control.
    QSignalSpy changed(&family.controls, &FamilyControls::changed);
    child<QPushButton>(&form, "parentsOk")->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));

    // Every category ticked and search on are saved as a fresh FamilySettings has them. Bedtime
    // off is saved as no bedtime. So only the two numbers differ from the defaults.
    FamilySettings expected;
    expected.dailyMinutes = 30;
    expected.movieStoreMB = 300;
    QCOMPARE(family.controls.parents(), expected);
    QCOMPARE(changed.count(), 1);
    // The megabytes become bytes by 1024 × 1024: 300 MB is 314,572,800 bytes.
    QCOMPARE(family.controls.movieStoreBytes(), 300LL * 1024 * 1024);

    // Cancel keeps what was there.
    Tparentsform again(family.controls, family.pin);
    child<QCheckBox>(&again, "dailyCheck")->setChecked(false);
    child<QPushButton>(&again, "parentsCancel")->click();
    QCOMPARE(family.controls.parents(), expected);
    QVERIFY(family.f.errors.isEmpty());
}

void tst_ParentsForm::freshWindowSavesNothingChosen()
{
    Family family;
    Tparentsform form(family.controls, family.pin);
    QVERIFY(!child<QCheckBox>(&form, "dailyCheck")->isChecked());
    QVERIFY(!child<QSpinBox>(&form, "dailyMinutes")->isEnabled());
    QCOMPARE(child<QSpinBox>(&form, "dailyMinutes")->minimum(), 1);
    // A daily limit ranges from 1 minute to 1440 minutes, a whole day. The spin box is disabled
    // while its box is unticked.
    QCOMPARE(child<QSpinBox>(&form, "dailyMinutes")->maximum(), 1440);
    QVERIFY(!child<QCheckBox>(&form, "bedtimeCheck")->isChecked());
    // The bedtime edits show 20:30 to 07:00 even when no bedtime is set. Ticking the box then
    // saves those times, as the policy test shows.
    QCOMPARE(child<QTimeEdit>(&form, "bedtimeFrom")->time(), QTime(20, 30));
    QCOMPARE(child<QTimeEdit>(&form, "bedtimeTo")->time(), QTime(7, 0));
    QVERIFY(child<QCheckBox>(&form, "searchCheck")->isChecked());
    auto *tree = child<QTreeWidget>(&form, "categoryTree");
    QCOMPARE(tree->topLevelItemCount(), int(CategoryTree::groups().size()));
    qsizetype categories = 0;
    for (const CategoryTree::Group &group : CategoryTree::groups())
        categories += group.categories.size();
    QCOMPARE(checkedCategories(tree).size(), categories);
    QCOMPARE(child<QLabel>(&form, "timeLeftLabel")->text(), u"今天的时间没有限制"_s);
    QCOMPARE(child<QSpinBox>(&form, "movieStoreMB")->value(), FamilySettings::DefaultMovieStoreMB);

    // No category at all is a choice too: nothing may play.
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        tree->topLevelItem(g)->setCheckState(0, Qt::Unchecked);
    child<QPushButton>(&form, "parentsOk")->click();
    FamilySettings expected;
    // Unticking every category saves an empty list. This differs from a fresh FamilySettings,
    // which the all-ticked case saves as.
    expected.approvedCategories = QStringList();
    QCOMPARE(family.controls.parents(), expected);
}

void tst_ParentsForm::policyControlsAreGreyedAndKept()
{
    FamilySettings policy;
    policy.dailyMinutes = 20;
    policy.approvedCategories = QStringList{u"英文儿歌"_s};
    policy.movieStoreMB = 100;
    // The administrator's policy fixes the daily minutes, the categories and the movie store.
    // Those controls show the policy's values greyed out, with their "由管理员设置" notes. Search and
    // bedtime stay the parents' to change.
    Family family(policy);
    FamilySettings parents;
    parents.dailyMinutes = 45;
    parents.search = false;
    family.controls.setParents(parents);

    Tparentsform form(family.controls, family.pin);
    auto *dailyMinutes = child<QSpinBox>(&form, "dailyMinutes");
    auto *tree = child<QTreeWidget>(&form, "categoryTree");
    QCOMPARE(dailyMinutes->value(), 20);
    QVERIFY(child<QCheckBox>(&form, "dailyCheck")->isChecked());
    QVERIFY(!child<QCheckBox>(&form, "dailyCheck")->isEnabled());
    QVERIFY(!dailyMinutes->isEnabled());
    QVERIFY(!tree->isEnabled());
    QCOMPARE(checkedCategories(tree), QStringList{u"英文儿歌"_s});
    QCOMPARE(child<QLabel>(&form, "dailyPolicy")->text(), u"由管理员设置"_s);
    QVERIFY(!child<QLabel>(&form, "dailyPolicy")->isHidden());
    QVERIFY(!child<QLabel>(&form, "categoriesPolicy")->isHidden());
    QVERIFY(!child<QLabel>(&form, "movieStorePolicy")->isHidden());
    QVERIFY(!child<QSpinBox>(&form, "movieStoreMB")->isEnabled());
    QCOMPARE(child<QSpinBox>(&form, "movieStoreMB")->value(), 100);
    QVERIFY(child<QLabel>(&form, "searchPolicy")->isHidden());
    QVERIFY(child<QLabel>(&form, "bedtimePolicy")->isHidden());
    QVERIFY(child<QCheckBox>(&form, "searchCheck")->isEnabled());
    QVERIFY(!child<QCheckBox>(&form, "searchCheck")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "bedtimeCheck")->isEnabled());

    child<QCheckBox>(&form, "searchCheck")->setChecked(true);
    child<QCheckBox>(&form, "bedtimeCheck")->setChecked(true);
    child<QPushButton>(&form, "parentsOk")->click();
    FamilySettings expected;
    expected.dailyMinutes = 45;
    expected.bedtime = Bedtime{QTime(20, 30), QTime(7, 0)};
    // Saving keeps the parents' own 45 minutes, which the greyed spin box never showed. The
    // policy's 20 is what is in force.
    QCOMPARE(family.controls.parents(), expected);
    QCOMPARE(family.controls.inForce().dailyMinutes, std::optional<int>(20));
}

void tst_ParentsForm::addsTimeToday()
{
    Family family;
    FamilySettings parents;
    parents.dailyMinutes = 10;
    family.controls.setParents(parents);
    // Ten minutes allowed, with 480 seconds already watched today, leaves 2 minutes. Adding 15
    // makes 17 minutes, that is 1020 seconds.
    family.f.store->addWatchedSeconds(u"两只老虎"_s, family.f.clock.today(), 8 * 60);

    Tparentsform form(family.controls, family.pin);
    auto *left = child<QLabel>(&form, "timeLeftLabel");
    QCOMPARE(left->text(), u"今天还可以看 2 分钟"_s);
    child<QSpinBox>(&form, "addMinutes")->setValue(15);
    child<QPushButton>(&form, "addTimeButton")->click();
    QCOMPARE(family.controls.secondsLeftToday(), std::optional<qint64>(17 * 60));
    QCOMPARE(left->text(), u"今天还可以看 17 分钟"_s);
    // The time added is no setting of the window.
    child<QPushButton>(&form, "parentsCancel")->click();
    QCOMPARE(family.controls.secondsLeftToday(), std::optional<qint64>(17 * 60));
    QCOMPARE(family.controls.parents(), parents);
}

void tst_ParentsForm::showsTheWeek()
{
    Family family;
    FakeWatchClock &clock = family.f.clock;
    LocalStore &store = *family.f.store;
    store.addWatchedSeconds(u"小燕子"_s, clock.today(), 300);
    clock.nextDay();
    clock.nextDay();
    // The week has seven rows ending with the clock's today in row 6. The 300 seconds from two
    // days earlier fall in row 4 and show as 5 minutes. Today's 1500 + 100 = 1600 seconds show as
    // 27, about 26.7 rounded.
    store.addWatchedSeconds(u"两只老虎"_s, clock.today(), 1500);
    store.addWatchedSeconds(u"小燕子"_s, clock.today(), 100);

    Tparentsform form(family.controls, family.pin);
    auto *days = child<QTableWidget>(&form, "reportDays");
    QCOMPARE(days->rowCount(), 7);
    QCOMPARE(days->item(6, 0)->text(), u"12月15日 周二"_s);
    QStringList minutes;
    for (int row = 0; row < days->rowCount(); ++row)
        minutes.append(days->item(row, 1)->text());
    QCOMPARE(minutes, (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"5"_s, u"0"_s, u"27"_s}));
    auto *titles = child<QTableWidget>(&form, "reportTitles");
    QCOMPARE(titles->rowCount(), 2);
    // Titles are listed by minutes, most first, over the week: 1500 s is 25 minutes. The 300 + 100
    // = 400 s of 小燕子 show as 7, about 6.7 rounded.
    QCOMPARE(titles->item(0, 0)->text(), u"两只老虎"_s);
    QCOMPARE(titles->item(0, 1)->text(), u"25"_s);
    QCOMPARE(titles->item(1, 0)->text(), u"小燕子"_s);
    QCOMPARE(titles->item(1, 1)->text(), u"7"_s);
}

void tst_ParentsForm::savesTheReportAsCsv()
{
    Family family;
    family.f.store->addWatchedSeconds(u"=两只老虎"_s, family.f.clock.today(), 600);
    Tparentsform form(family.controls, family.pin);
    const QString path = family.f.folder.filePath(u"记录.csv"_s);

    bool asked = false;
    // The poll is owned by the form, which is not shown modally here. The file dialog that the
    // save button opens is modal and blocks the click until it closes. Its proposed file name ends
    // with the fake clock's day.
    whenShown<QFileDialog>(&form, &asked, [&](QFileDialog *dialog) {
        QVERIFY(dialog->selectedFiles().value(0).endsWith(u"观看记录-2026-12-13.csv"_s));
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    child<QPushButton>(&form, "saveReportButton")->click();
    QVERIFY(asked);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    // The file must hold exactly the bytes of the report's CSV for that day.
    QCOMPARE(csv, WatchReport::read(*family.f.store, family.f.clock.today()).toCsv());
    // A title starting with '=' is written with a leading apostrophe. 600 seconds are written as
    // 10 minutes, and the row ends with CRLF.
    QVERIFY(csv.contains(u"'=两只老虎,10\r\n"_s.toUtf8()));
    QVERIFY(family.f.errors.isEmpty());
}

QTEST_MAIN(tst_ParentsForm)
#include "tst_parentsform.moc"
