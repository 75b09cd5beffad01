/*
 * Builds the parents' settings dialog: a left column of controls for daily minutes, bedtime,
 * search, approved categories, extra time today, PIN change and movie store size, and a right
 * column with the watch report. open() shows it only after PinPrompt::ask succeeds. FormCreate
 * fills the controls from FamilyControls::inForce(), then showPolicy disables and marks each
 * control whose value the policy sets. On OK, shownSettings turns the controls back into a
 * FamilySettings, and parentsOkClick copies only the fields the policy leaves free into the
 * parents' own settings before saving them.
 */
#include "tparentsform.h"

#include "core/categorytree.h"
#include "core/familycontrols.h"
#include "core/watchclock.h"
#include "core/watchreport.h"
#include "forms/formsupport.h"
#include "forms/parents/pinprompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using FormSupport::named;

namespace {

// A hidden note for one row of controls; showPolicy makes it visible when the policy fixes that
// row.
QLabel *policyNote(QWidget *parent, const char *name)
{
    auto *note = named(new QLabel(Tparentsform::tr("由管理员设置"), parent), name);
    note->hide();
    return note;
}

QTimeEdit *timeEdit(QWidget *parent, const char *name)
{
    auto *edit = named(new QTimeEdit(parent), name);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

// A read-only, unselectable two-column table of text and minutes; first names the text column, and
// rows are appended by addReportRow.
QTableWidget *reportTable(QWidget *parent, const char *name, const QString &first)
{
    auto *table = named(new QTableWidget(0, 2, parent), name);
    table->setHorizontalHeaderLabels({first, Tparentsform::tr("分钟")});
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setProperty("skinSection", QStringLiteral("EDIT"));
    return table;
}

// Appends at the end, so rows keep the order in which the report yields them; minutes come from
// WatchReport::minutes, with that function's rounding.
void addReportRow(QTableWidget *table, const QString &text, int seconds)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(text));
    auto *minutes = new QTableWidgetItem(QString::number(WatchReport::minutes(seconds)));
    minutes->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, 1, minutes);
}

} // namespace

QString Tparentsform::windowCaption()
{
    return tr("家长设置");
}

Tparentsform::Tparentsform(FamilyControls &family, ParentPin &pin, QWidget *parent)
    : QDialog(parent)
    , m_family(family)
    , m_pin(pin)
{
    setObjectName(QStringLiteral("parentsform"));
    setWindowTitle(windowCaption());
    setFont(FormSupport::tahoma(14));
    resize(760, 620);

    auto *root = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    root->addLayout(columns, 1);
    columns->addWidget(buildSettings(), 1);
    columns->addWidget(buildReport(), 1);

    auto *buttons = new QDialogButtonBox(this);
    parentsOk = named(buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole), "parentsOk");
    named(buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole), "parentsCancel");
    parentsOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);

    connectEvents();
    // Runs after connectEvents, so the toggled connections fire while showSettings ticks the
    // boxes; showPolicy then runs last and can still disable what they enabled.
    FormCreate();
}

void Tparentsform::open(FamilyControls &family, ParentPin &pin, QWidget *owner)
{
    // A cancelled PIN prompt opens nothing.
    if (!PinPrompt::ask(pin, owner))
        return;
    // Built on the stack and shown modally; it is destroyed when exec returns.
    Tparentsform form(family, pin, owner);
    form.exec();
}

QWidget *Tparentsform::buildSettings()
{
    auto *area = new QWidget(this);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);

    dailyCheck = named(new QCheckBox(tr("每天可以看"), area), "dailyCheck");
    dailyMinutes = named(new QSpinBox(area), "dailyMinutes");
    // The minimum of 1 means a ticked daily limit can never be 0 minutes.
    dailyMinutes->setRange(1, FamilySettings::MaxMinutes);
    dailyMinutes->setSuffix(tr(" 分钟"));
    dailyPolicy = policyNote(area, "dailyPolicy");
    grid->addWidget(dailyCheck, 0, 0);
    // Spans columns 1 to 3 so it lines up with the bedtime row's from, label and to.
    grid->addWidget(dailyMinutes, 0, 1, 1, 3);
    grid->addWidget(dailyPolicy, 0, 4);

    bedtimeCheck = named(new QCheckBox(tr("休息时间"), area), "bedtimeCheck");
    bedtimeFrom = timeEdit(area, "bedtimeFrom");
    bedtimeTo = timeEdit(area, "bedtimeTo");
    bedtimePolicy = policyNote(area, "bedtimePolicy");
    grid->addWidget(bedtimeCheck, 1, 0);
    grid->addWidget(bedtimeFrom, 1, 1);
    grid->addWidget(new QLabel(tr("到"), area), 1, 2);
    grid->addWidget(bedtimeTo, 1, 3);
    grid->addWidget(bedtimePolicy, 1, 4);

    searchCheck = named(new QCheckBox(tr("可以搜索"), area), "searchCheck");
    searchPolicy = policyNote(area, "searchPolicy");
    grid->addWidget(searchCheck, 2, 0, 1, 4);
    grid->addWidget(searchPolicy, 2, 4);

    grid->addWidget(new QLabel(tr("可以看的类别"), area), 3, 0, 1, 4);
    categoriesPolicy = policyNote(area, "categoriesPolicy");
    grid->addWidget(categoriesPolicy, 3, 4);
    categoryTree = named(new QTreeWidget(area), "categoryTree");
    categoryTree->setHeaderHidden(true);
    categoryTree->setProperty("skinSection", QStringLiteral("EDIT"));
    for (const CategoryTree::Group &group : CategoryTree::groups()) {
        auto *groupItem = new QTreeWidgetItem(categoryTree, {group.caption});
        // The group has no stored state of its own: auto-tristate sets or clears all its
        // categories when ticked and shows partly ticked when they differ.
        groupItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const QString &category : group.categories) {
            auto *item = new QTreeWidgetItem(groupItem, {category});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // Categories start ticked; showSettings then sets each one from the settings.
            item->setCheckState(0, Qt::Checked);
        }
    }
    categoryTree->expandAll();
    grid->addWidget(categoryTree, 4, 0, 1, 5);
    grid->setRowStretch(4, 1);

    addMinutes = named(new QSpinBox(area), "addMinutes");
    addMinutes->setRange(1, FamilySettings::MaxMinutes);
    addMinutes->setValue(15);
    addMinutes->setSuffix(tr(" 分钟"));
    addTimeButton = named(new QPushButton(tr("今天加时间"), area), "addTimeButton");
    // Without auto-default these buttons would take Enter while focused, instead of the dialog's
    // OK button.
    addTimeButton->setAutoDefault(false);
    timeLeftLabel = named(new QLabel(area), "timeLeftLabel");
    grid->addWidget(addMinutes, 5, 0);
    grid->addWidget(addTimeButton, 5, 1, 1, 3);
    grid->addWidget(timeLeftLabel, 6, 0, 1, 5);

    changePinButton = named(new QPushButton(tr("修改密码"), area), "changePinButton");
    changePinButton->setAutoDefault(false);
    grid->addWidget(changePinButton, 7, 0);

    grid->addWidget(new QLabel(tr("存在本机的动画最多占"), area), 8, 0);
    movieStoreMB = named(new QSpinBox(area), "movieStoreMB");
    movieStoreMB->setRange(0, FamilySettings::MaxMovieStoreMB);
    movieStoreMB->setSuffix(QStringLiteral(" MB"));
    movieStorePolicy = policyNote(area, "movieStorePolicy");
    grid->addWidget(movieStoreMB, 8, 1, 1, 3);
    grid->addWidget(movieStorePolicy, 8, 4);
    return area;
}

QWidget *Tparentsform::buildReport()
{
    auto *area = new QWidget(this);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("最近%n天每天看了多久", nullptr, WatchReport::Days), area));
    reportDays = reportTable(area, "reportDays", tr("日期"));
    layout->addWidget(reportDays);
    layout->addWidget(new QLabel(tr("看得最多的动画"), area));
    reportTitles = reportTable(area, "reportTitles", tr("动画"));
    layout->addWidget(reportTitles, 1);
    saveReportButton = named(new QPushButton(tr("保存为CSV文件"), area), "saveReportButton");
    saveReportButton->setAutoDefault(false);
    layout->addWidget(saveReportButton, 0, Qt::AlignRight);
    return area;
}

void Tparentsform::connectEvents()
{
    using FormSupport::connectGuarded;
    // Keeps each value control enabled only while its box is ticked.
    connect(dailyCheck, &QCheckBox::toggled, dailyMinutes, &QWidget::setEnabled);
    connect(bedtimeCheck, &QCheckBox::toggled, bedtimeFrom, &QWidget::setEnabled);
    connect(bedtimeCheck, &QCheckBox::toggled, bedtimeTo, &QWidget::setEnabled);
    connectGuarded(parentsOk, &QPushButton::clicked, this, &Tparentsform::parentsOkClick);
    connectGuarded(addTimeButton, &QPushButton::clicked, this, &Tparentsform::addTimeButtonClick);
    connectGuarded(changePinButton, &QPushButton::clicked, this, &Tparentsform::changePinButtonClick);
    connectGuarded(saveReportButton, &QPushButton::clicked, this, &Tparentsform::saveReportButtonClick);
}

void Tparentsform::FormCreate()
{
    // Order matters: setChecked in showSettings fires toggled and re-enables value controls, so
    // showPolicy must come after to disable the ones the policy fixes.
    showSettings(m_family.inForce());
    showPolicy();
    showTimeLeft();
    showReport();
}

void Tparentsform::showSettings(const FamilySettings &settings)
{
    dailyCheck->setChecked(settings.dailyMinutes.has_value());
    // With no limit set, the box is unticked but 60 stays ready for when it is ticked.
    dailyMinutes->setValue(settings.dailyMinutes.value_or(60));
    dailyMinutes->setEnabled(dailyCheck->isChecked());

    // The default bedtime runs across midnight, 20:30 to 7:00.
    const Bedtime bedtime = settings.bedtime.value_or(Bedtime{QTime(20, 30), QTime(7, 0)});
    bedtimeCheck->setChecked(settings.bedtime.has_value());
    bedtimeFrom->setTime(bedtime.from);
    bedtimeTo->setTime(bedtime.to);
    bedtimeFrom->setEnabled(bedtimeCheck->isChecked());
    bedtimeTo->setEnabled(bedtimeCheck->isChecked());

    // An unset search means searching is allowed.
    searchCheck->setChecked(settings.search.value_or(true));
    movieStoreMB->setValue(settings.movieStoreMB.value_or(FamilySettings::DefaultMovieStoreMB));

    // Only the categories, the second level, are set; each group's check follows from its
    // children.
    for (int g = 0; g < categoryTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = categoryTree->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem *item = group->child(c);
            item->setCheckState(0, settings.isApproved(item->text(0)) ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// The policy's controls stay as showSettings() showed them, from inForce(), and take no input.
void Tparentsform::showPolicy()
{
    const FamilySettings &policy = m_family.policy();
    // lock only ever disables, so a control the policy leaves free keeps the enabled state
    // showSettings gave it.
    const auto lock = [](bool set, QLabel *note, std::initializer_list<QWidget *> controls) {
        note->setVisible(set);
        if (set) {
            for (QWidget *control : controls)
                control->setEnabled(false);
        }
    };
    lock(policy.dailyMinutes.has_value(), dailyPolicy, {dailyCheck, dailyMinutes});
    lock(policy.bedtime.has_value(), bedtimePolicy, {bedtimeCheck, bedtimeFrom, bedtimeTo});
    lock(policy.search.has_value(), searchPolicy, {searchCheck});
    lock(policy.approvedCategories.has_value(), categoriesPolicy, {categoryTree});
    lock(policy.movieStoreMB.has_value(), movieStorePolicy, {movieStoreMB});
}

void Tparentsform::showTimeLeft()
{
    const std::optional<qint64> left = m_family.secondsLeftToday();
    // Rounds partial minutes up: 61 seconds shows 2 minutes, 0 shows 0. An empty value means today
    // has no limit.
    timeLeftLabel->setText(left ? tr("今天还可以看 %n 分钟", nullptr, int((*left + 59) / 60))
                                : tr("今天的时间没有限制"));
}

void Tparentsform::showReport()
{
    const WatchReport report = WatchReport::read(m_family.store(), m_family.clock().today());
    // The days are named in the interface's language.
    const QLocale language(tr("zh_CN", "locale that names the report's days"));
    for (const WatchReport::Day &day : report.days())
        addReportRow(reportDays, language.toString(day.date, tr("M月d日 ddd")), day.seconds);
    // Every day in view, with no scrolling.
    reportDays->setFixedHeight(reportDays->horizontalHeader()->sizeHint().height()
                               + reportDays->verticalHeader()->length() + 2 * reportDays->frameWidth());
    for (const LocalStore::TitleSeconds &title : report.titles())
        addReportRow(reportTitles, title.title, title.seconds);
}

// Every category ticked approves them all, as if no choice was made.
FamilySettings Tparentsform::shownSettings() const
{
    // Each field left unset stands for no limit or the default.
    FamilySettings shown;
    if (dailyCheck->isChecked())
        shown.dailyMinutes = dailyMinutes->value();
    // Both ends the same would be no bedtime at all.
    if (bedtimeCheck->isChecked() && bedtimeFrom->time() != bedtimeTo->time())
        shown.bedtime = Bedtime{bedtimeFrom->time(), bedtimeTo->time()};
    // Search is stored only when it is off; ticked leaves it unset, which showSettings reads as
    // allowed.
    shown.search = searchCheck->isChecked() ? std::nullopt : std::optional<bool>(false);
    QStringList approved;
    int categories = 0;
    // NoChildren visits only leaf items, the categories, never the groups. With 10 categories,
    // ticking all 10 leaves approvedCategories unset, 9 ticked stores those 9, and none ticked
    // stores an empty list.
    for (QTreeWidgetItemIterator it(categoryTree, QTreeWidgetItemIterator::NoChildren); *it; ++it) {
        ++categories;
        if ((*it)->checkState(0) == Qt::Checked)
            approved.append((*it)->text(0));
    }
    if (approved.size() < categories)
        shown.approvedCategories = approved;
    // The default size is left unset, so the stored value follows DefaultMovieStoreMB.
    if (movieStoreMB->value() != FamilySettings::DefaultMovieStoreMB)
        shown.movieStoreMB = movieStoreMB->value();
    return shown;
}

void Tparentsform::parentsOkClick()
{
    const FamilySettings shown = shownSettings();
    const FamilySettings &policy = m_family.policy();
    // What the policy sets is the parents' own value still, for when the policy goes.
    FamilySettings kept = m_family.parents();
    // Each free field takes the shown value even when unset, which clears the parents' earlier
    // choice.
    if (!policy.dailyMinutes)
        kept.dailyMinutes = shown.dailyMinutes;
    if (!policy.bedtime)
        kept.bedtime = shown.bedtime;
    if (!policy.search)
        kept.search = shown.search;
    if (!policy.approvedCategories)
        kept.approvedCategories = shown.approvedCategories;
    if (!policy.movieStoreMB)
        kept.movieStoreMB = shown.movieStoreMB;
    m_family.setParents(kept);
    accept();
}

void Tparentsform::addTimeButtonClick()
{
    // The minutes go to FamilyControls at once, even if the dialog is later cancelled.
    m_family.addMinutesToday(addMinutes->value());
    showTimeLeft();
}

void Tparentsform::changePinButtonClick()
{
    // Always Set mode, so the new PIN is typed twice; the current one was already checked when the
    // window opened, and cancelling keeps it.
    PinPrompt prompt(m_pin, PinPrompt::Mode::Set, this);
    prompt.exec();
}

void Tparentsform::saveReportButtonClick()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested file sits in the documents folder and carries today's date in ISO form.
    const QString suggested = QDir(folder).filePath(
        tr("观看记录-%1.csv").arg(m_family.clock().today().toString(Qt::ISODate)));
    const QString path = QFileDialog::getSaveFileName(this, tr("保存观看记录"), suggested,
                                                      tr("CSV 文件 (*.csv)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // The report is read again at save time rather than taken from the tables on screen.
    WatchReport::read(m_family.store(), m_family.clock().today()).saveCsv(path);
}
